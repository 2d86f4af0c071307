/*
 * Parses raw table bytes into records and builds id-to-name maps from them. Control passes through
 * parse in three stages, and the first failing stage ends the work with a message naming the
 * table. The text helpers then turn string columns into optional values, and the map builder uses
 * them to decide which rows to keep. Both public loaders follow the same path: read from the
 * chain, describe the columns, parse, collect names.
 */
#include "quarnel_formats/dbc.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::dbc {

engine::Result<RecordSet> parse(std::span<const uint8_t> bytes, Schema schema, std::string_view name) {
    using quarnel_dbc::DbcParser;
    auto header = DbcParser::parse(bytes);
    if (!header) return engine::failf("parsing {} header: {}", name, header.error().message());
    // The header result is consumed here, and the schema with it, so neither may be used after
    // this call.
    auto schemed = DbcParser::with_schema(std::move(*header), std::move(schema));
    if (!schemed) {
        return engine::failf("applying {} schema (field-count mismatch?): {}", name, schemed.error().message());
    }
    auto records = DbcParser::parse_records(*schemed);
    if (!records) return engine::failf("parsing {} records: {}", name, records.error().message());
    return std::move(*records);
}

std::optional<std::string> text_at(const RecordSet& set, const Record& record, size_t column) {
    if (column >= record.size()) return std::nullopt;
    const Value v = record[column];
    if (v.kind != FieldType::String) return std::nullopt;
    // A string column holds a reference that only its own set can resolve, so the record must come
    // from the set passed in.
    auto text = set.get_string(v.raw);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> str_at(const RecordSet& set, const Record& record, size_t column) {
    auto text = text_at(set, record, column);
    // Only the empty text is turned into none; a text of spaces is kept.
    if (text && text->empty()) return std::nullopt;
    return text;
}

namespace {

// Rows with an integer id in column 0 and a non-empty text in `name_column`, later rows winning.
IdNameMap id_name_map(const RecordSet& set, size_t name_column) {
    IdNameMap out;
    // The row count is an upper bound, as skipped and duplicate rows take no entry.
    out.reserve(set.size());
    for (const Record r : set.records()) {
        // The size test must come first, since r[0] is read right after it.
        if (r.size() == 0 || !r[0].is_integer()) continue;
        auto name = str_at(set, r, name_column);
        if (!name) continue;
        out.insert_or_assign(r[0].raw, std::move(*name));
    }
    return out;
}

}  // namespace

engine::Result<IdNameMap> load_id_name_table(const chain::Chain& chain, std::string_view archive_path,
                                             size_t name_column, size_t field_count, std::string_view table_name) {
    auto bytes = chain.read(archive_path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", archive_path)));
    Schema schema{std::string(table_name)};
    // Every column gets a field so that the field count matches the table. With field_count 4 and
    // name_column 2, the fields are c0, c1, Name, c3.
    for (size_t i = 0; i < field_count; ++i) {
        if (i == name_column) {
            schema.add_field("Name", FieldType::String);
        } else {
            schema.add_field(fmt::format("c{}", i), FieldType::U32);
        }
    }
    auto set = parse(*bytes, std::move(schema), table_name);
    // Passed on unchanged because parse has already put the table name in the message; the read
    // error above needed its context added.
    if (!set) return std::unexpected(std::move(set.error()));
    return id_name_map(*set, name_column);
}

// The fixed two-column case: the id is column 0 and the texture text column 1, which is the index
// handed to id_name_map. Icons with an empty texture name are therefore absent from the map.
engine::Result<IdNameMap> load_spell_icon_map(const chain::Chain& chain) {
    auto bytes = chain.read("DBFilesClient\\SpellIcon.dbc");
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context("reading SpellIcon.dbc"));
    Schema schema("SpellIcon");
    schema.add_field("ID", FieldType::U32).add_field("TextureFilename", FieldType::String);
    auto set = parse(*bytes, std::move(schema), "SpellIcon.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return id_name_map(*set, 1);
}

}  // namespace quarnel_formats::dbc
