/*
 * Keeps the rows in a vector for order and a map from lower-cased name to row position for lookup.
 * Rows are never removed or reordered, which is what keeps the stored positions valid.
 */
#include "quarnel_ui/script/addon/enable_hash.hpp"

namespace quarnel_ui::script::addon {

EnableHash EnableHash::from_rows(std::vector<Row> rows) {
    EnableHash out;
    for (Row& row : rows) out.put(std::move(row.first), row.second);
    return out;
}

std::optional<bool> EnableHash::get(std::string_view name) const {
    const auto it = positions_.find(ascii_lower(name));
    if (it == positions_.end()) return std::nullopt;
    return rows_[it->second].second;
}

void EnableHash::put(std::string name, bool enabled) {
    std::string key = ascii_lower(name);
    if (const auto it = positions_.find(key); it != positions_.end()) {
        rows_[it->second].second = enabled;
        return;
    }
    // The size before the append is the new row's position, so this must come before emplace_back.
    positions_.emplace(std::move(key), rows_.size());
    rows_.emplace_back(std::move(name), enabled);
}

void EnableHash::set(std::string_view name, bool enabled) {
    // An unknown name yields no value, which differs from false too, so disabling it still adds a
    // row.
    if (get(name) == enabled) return;
    put(std::string(name), enabled);
    dirty_ = true;
}

std::optional<std::vector<EnableHash::Row>> EnableHash::take_dirty() {
    if (!dirty_) return std::nullopt;
    dirty_ = false;
    return rows_;
}

}  // namespace quarnel_ui::script::addon
