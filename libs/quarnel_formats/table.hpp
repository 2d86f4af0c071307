// What every catalog's row conversion shares: reading one column of a record by the loaders' rule
// (an integer only from an unsigned or signed value, a float only from a float value, anything else
// the default), reading a whole table from the patch chain, and the id-keyed map the catalogs keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::table {

using dbc::FieldType;
using dbc::Record;
using dbc::RecordSet;
using dbc::Schema;
using dbc::Value;

// The column's value when the record has it and it is an integer; none otherwise.
inline std::optional<uint32_t> integer(const Record& r, size_t column) {
    if (column >= r.size() || !r[column].is_integer()) return std::nullopt;
    return r[column].raw;
}
inline uint32_t u32(const Record& r, size_t column, uint32_t fallback = 0) {
    return integer(r, column).value_or(fallback);
}
inline int32_t i32(const Record& r, size_t column, int32_t fallback = 0) {
    auto v = integer(r, column);
    return v ? static_cast<int32_t>(*v) : fallback;
}
inline std::optional<float> floating(const Record& r, size_t column) {
    if (column >= r.size() || r[column].kind != FieldType::F32) return std::nullopt;
    return r[column].as_f32();
}
inline float f32(const Record& r, size_t column, float fallback = 0.0f) {
    return floating(r, column).value_or(fallback);
}
// A record the loaders use at all: it has an integer id in column 0.
inline std::optional<uint32_t> id_of(const Record& r) { return integer(r, 0); }

// Columns "F0".."F{n-1}" (or another letter) of one kind, appended to a schema.
void add_placeholders(Schema& schema, size_t from, size_t to, FieldType kind = FieldType::U32, char letter = 'F');
// Columns "{word}{0}".."{word}{n-1}" of one kind.
void add_run(Schema& schema, std::string_view word, size_t count, FieldType kind);

// Reads "DBFilesClient\..." through the chain (a failure gets `read_context`) and parses it against
// the schema under `parse_name`; the parse error is returned as the container words it.
engine::Result<RecordSet> load(const chain::Chain& chain, std::string_view archive_path, std::string read_context,
                               Schema schema, std::string_view parse_name);

// A map keyed by table id that also remembers the order in which ids first appeared in the file,
// so that whatever walks the whole catalog does so in file order on every run. A later row with
// the same id replaces the earlier one in place.
template <class V>
class IdMap {
public:
    using Entry = std::pair<uint32_t, V>;

    void reserve(size_t n) {
        rows_.reserve(n);
        index_.reserve(n);
    }
    void insert(uint32_t id, V value) {
        auto [it, fresh] = index_.try_emplace(id, rows_.size());
        if (fresh) {
            rows_.emplace_back(id, std::move(value));
        } else {
            rows_[it->second].second = std::move(value);
        }
    }
    // Inserts only when the id has no row yet; answers the row that the id holds.
    V& insert_if_absent(uint32_t id, V value) {
        auto [it, fresh] = index_.try_emplace(id, rows_.size());
        if (fresh) rows_.emplace_back(id, std::move(value));
        return rows_[it->second].second;
    }
    [[nodiscard]] const V* get(uint32_t id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &rows_[it->second].second;
    }
    [[nodiscard]] V* get(uint32_t id) {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &rows_[it->second].second;
    }
    [[nodiscard]] bool contains(uint32_t id) const { return index_.contains(id); }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    [[nodiscard]] bool empty() const { return rows_.empty(); }
    // (id, row) in the order the ids first appeared.
    [[nodiscard]] auto begin() const { return rows_.begin(); }
    [[nodiscard]] auto end() const { return rows_.end(); }
    [[nodiscard]] const std::vector<Entry>& entries() const { return rows_; }

private:
    std::vector<Entry> rows_;
    std::unordered_map<uint32_t, size_t> index_;
};

}  // namespace quarnel_formats::table
