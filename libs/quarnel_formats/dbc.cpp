#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::dbc {

engine::Result<RecordSet> parse(std::span<const uint8_t> bytes, Schema schema, std::string_view name) {
    using quarnel_dbc::DbcParser;
    auto header = DbcParser::parse(bytes);
    if (!header) return engine::failf("parsing {} header: {}", name, header.error().message());
    auto schemed = DbcParser::with_schema(std::move(*header), std::move(schema));
    if (!schemed) {
        return engine::failf("applying {} schema (field-count mismatch?): {}", name, schemed.error().message());
    }
    auto records = DbcParser::parse_records(*schemed);
    if (!records) return engine::failf("parsing {} records: {}", name, records.error().message());
    return std::move(*records);
}

std::optional<std::string> str_at(const RecordSet& set, const Record& record, size_t column) {
    if (column >= record.size()) return std::nullopt;
    const Value v = record[column];
    if (v.kind != FieldType::String) return std::nullopt;
    auto text = set.get_string(v.raw);
    if (!text || text->empty()) return std::nullopt;
    return std::move(*text);
}

}  // namespace quarnel_formats::dbc
