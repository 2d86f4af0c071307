/*
 * Builds schemas and reads client tables for the loaders. The client variant only derives the path
 * and the error context from a bare file name, then hands over to read_table, which does the
 * reading and parsing.
 */
#include "quarnel_formats/table_rows.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::rows {

engine::Result<RecordSet> read_table(const chain::Chain& chain, std::string_view path, Schema schema,
                                     std::string_view parse_name, std::string_view read_context) {
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(std::string(read_context)));
    return dbc::parse(*bytes, std::move(schema), parse_name);
}

engine::Result<RecordSet> read_client_table(const chain::Chain& chain, std::string_view file, Schema schema,
                                            std::string_view parse_name) {
    // "TaxiPath.dbc" is read from the DBFilesClient folder, and a failure says "reading
    // TaxiPath.dbc".
    return read_table(chain, fmt::format("DBFilesClient\\{}", file), std::move(schema), parse_name,
                      fmt::format("reading {}", file));
}

Schema schema_of(std::string_view table, std::initializer_list<Column> columns) {
    Schema s{std::string(table)};
    // List order becomes column order, so it must match the file; an entry with only a name is
    // U32.
    for (const auto& c : columns) s.add_field(std::string(c.name), c.type);
    return s;
}

void add_run(Schema& schema, std::string_view word, size_t count, FieldType type) {
    for (size_t i = 0; i < count; ++i) schema.add_field(fmt::format("{}{}", word, i), type);
}

}  // namespace quarnel_formats::rows
