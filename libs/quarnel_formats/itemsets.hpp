// ItemSet.dbc: each item set's name, member items, bonus spells with the members each needs, and
// the skill the set requires.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::itemsets {

struct ItemSetInfo {
    std::string name;
    std::vector<uint32_t> items;                          // non-zero Item0..Item16 in column order
    std::vector<std::pair<uint32_t, uint32_t>> bonuses;   // (threshold, spell) for non-zero spells
    uint32_t required_skill = 0;
    uint32_t required_skill_rank = 0;
    bool operator==(const ItemSetInfo&) const = default;
};

class ItemSetCatalog {
public:
    static ItemSetCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const ItemSetInfo* set(uint32_t id) const { return sets_.get(id); }
    [[nodiscard]] size_t size() const { return sets_.size(); }

private:
    table::IdMap<ItemSetInfo> sets_;
};

table::Schema item_set_schema();
engine::Result<ItemSetCatalog> load_item_sets(const chain::Chain& chain);

}  // namespace quarnel_formats::itemsets
