// What every table loader does the same way: read a file of the patch chain with the loader's
// context, parse it against its schema, and read typed cells that fall back to a default when a
// record is short or holds another kind of value there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::rows {

using dbc::FieldType;
using dbc::Record;
using dbc::RecordSet;
using dbc::Schema;

// Reads `path` and parses it; a read failure gets `read_context`, a parse failure (named by
// `parse_name`) is returned as it is.
engine::Result<RecordSet> read_table(const chain::Chain& chain, std::string_view path, Schema schema,
                                     std::string_view parse_name, std::string_view read_context);

// "DBFilesClient\<file>": the context "reading <file>" and the parse name `table`.
engine::Result<RecordSet> read_client_table(const chain::Chain& chain, std::string_view file, Schema schema,
                                            std::string_view parse_name);

// A schema of scalar columns given as (name, type) in file order.
struct Column {
    std::string_view name;
    FieldType type = FieldType::U32;
};
Schema schema_of(std::string_view table, std::initializer_list<Column> columns);
// Appends `count` scalar columns named word0, word1, ...
void add_run(Schema& schema, std::string_view word, size_t count, FieldType type);

[[nodiscard]] inline bool is_int(const Record& r, size_t c) { return c < r.size() && r[c].is_integer(); }
[[nodiscard]] inline bool is_float(const Record& r, size_t c) { return c < r.size() && r[c].kind == FieldType::F32; }

[[nodiscard]] inline std::optional<uint32_t> opt_u32(const Record& r, size_t c) {
    if (!is_int(r, c)) return std::nullopt;
    return r[c].raw;
}
[[nodiscard]] inline uint32_t u32_or(const Record& r, size_t c, uint32_t fallback = 0) {
    return is_int(r, c) ? r[c].raw : fallback;
}
[[nodiscard]] inline int32_t i32_or(const Record& r, size_t c, int32_t fallback = 0) {
    return is_int(r, c) ? r[c].as_i32() : fallback;
}
[[nodiscard]] inline std::optional<float> opt_f32(const Record& r, size_t c) {
    if (!is_float(r, c)) return std::nullopt;
    return r[c].as_f32();
}
[[nodiscard]] inline float f32_or(const Record& r, size_t c, float fallback = 0.0f) {
    return is_float(r, c) ? r[c].as_f32() : fallback;
}
// A text cell; empty when absent.
[[nodiscard]] inline std::string text_or_empty(const RecordSet& set, const Record& r, size_t c) {
    auto t = dbc::str_at(set, r, c);
    return t ? std::move(*t) : std::string();
}

// ASCII lower case (table texts match and sort on ASCII letters only).
using quarnel_bytes::ascii_lower;
[[nodiscard]] constexpr bool iequals(std::string_view a, std::string_view b) noexcept {
    return quarnel_bytes::ascii_iequals(a, b);
}

}  // namespace quarnel_formats::rows
