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
    return read_table(chain, fmt::format("DBFilesClient\\{}", file), std::move(schema), parse_name,
                      fmt::format("reading {}", file));
}

Schema schema_of(std::string_view table, std::initializer_list<Column> columns) {
    Schema s{std::string(table)};
    for (const auto& c : columns) s.add_field(std::string(c.name), c.type);
    return s;
}

void add_run(Schema& schema, std::string_view word, size_t count, FieldType type) {
    for (size_t i = 0; i < count; ++i) schema.add_field(fmt::format("{}{}", word, i), type);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace quarnel_formats::rows
