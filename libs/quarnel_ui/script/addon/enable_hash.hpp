// The per-character addon enable flags: one (name, flag) row per addon in the order first stored,
// found by the name under ASCII case folding, with a dirty mark for the rows that need saving.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_ui::script::addon {

class EnableHash {
public:
    using Row = std::pair<std::string, bool>;

    EnableHash() = default;

    // An empty table, then `put` of each row in order; not dirty.
    [[nodiscard]] static EnableHash from_rows(std::vector<Row> rows);

    // The flag stored under the name (any letter case), or nothing.
    [[nodiscard]] std::optional<bool> get(std::string_view name) const;
    // Overwrites the flag of a stored name (keeping the letter case it was first stored with) or
    // appends a new row. Never touches the dirty mark.
    void put(std::string name, bool enabled);
    // `put` and mark dirty, unless the same flag is stored already.
    void set(std::string_view name, bool enabled);
    // When dirty: clears the mark and returns a copy of every row; otherwise nothing.
    [[nodiscard]] std::optional<std::vector<Row>> take_dirty();

    [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
    [[nodiscard]] bool dirty() const { return dirty_; }

    bool operator==(const EnableHash& other) const { return rows_ == other.rows_ && dirty_ == other.dirty_; }

private:
    std::vector<Row> rows_;
    std::unordered_map<std::string, size_t> positions_;  // ASCII-lower-cased name -> row
    bool dirty_ = false;
};

// ASCII case folding of addon names: A-Z to a-z, every other byte as it is.
using quarnel_bytes::ascii_iequals;
using quarnel_bytes::ascii_lower;

}  // namespace quarnel_ui::script::addon
