/*
 * Reads and parses a table for the catalogs and appends numbered columns to their schemas.
 */
#include "quarnel_formats/table.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::table {

// The end is exclusive and the number is the one counted, not restarted: from 2 to 14 appends F2
// to F13, twelve columns.
void add_placeholders(Schema& schema, size_t from, size_t to, FieldType kind, char letter) {
    for (size_t i = from; i < to; ++i) schema.add_field(fmt::format("{}{}", letter, i), kind);
}

// Numbering starts at 0 whatever the schema already holds.
void add_run(Schema& schema, std::string_view word, size_t count, FieldType kind) {
    for (size_t i = 0; i < count; ++i) schema.add_field(fmt::format("{}{}", word, i), kind);
}

engine::Result<RecordSet> load(const chain::Chain& chain, std::string_view archive_path, std::string read_context,
                               Schema schema, std::string_view parse_name) {
    auto bytes = chain.read(archive_path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(std::move(read_context)));
    return dbc::parse(*bytes, std::move(schema), parse_name);
}

}  // namespace quarnel_formats::table
