/*
 * Builds item sets from ItemSet.dbc, folding its fixed runs of item, spell and threshold columns
 * into compact lists. The loader reads the table through the schema and gives the rows to
 * from_records, which addresses them by column number. A row without an id or a name yields no
 * set.
 */
#include "quarnel_formats/itemsets.hpp"

namespace quarnel_formats::itemsets {

table::Schema item_set_schema() {
    using FT = table::FieldType;
    table::Schema s("ItemSet");
    s.add_field("ID", FT::U32);
    table::add_run(s, "Name", 8, FT::String);
    s.add_field("NameFlags", FT::U32);
    table::add_run(s, "Item", 17, FT::U32);
    table::add_run(s, "Spell", 8, FT::U32);
    table::add_run(s, "Threshold", 8, FT::U32);
    s.add_field("RequiredSkill", FT::U32).add_field("RequiredSkillRank", FT::U32);
    return s;
}

ItemSetCatalog ItemSetCatalog::from_records(const table::RecordSet& set) {
    ItemSetCatalog c;
    c.sets_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        auto name = dbc::str_at(set, r, 1);
        if (!name) continue;
        ItemSetInfo info;
        info.name = std::move(*name);
        // Columns 10 to 26 are the 17 item slots. A zero marks an unused one, so slots 5, 0, 7
        // become the list 5, 7.
        for (size_t c10 = 10; c10 <= 26; ++c10) {
            if (uint32_t item = table::u32(r, c10)) info.items.push_back(item);
        }
        for (size_t k = 0; k < 8; ++k) {
            // Spell and threshold are paired by k: k = 2 joins spell column 29 with threshold
            // column 37. A zero spell drops its threshold too.
            if (uint32_t spell = table::u32(r, 27 + k)) info.bonuses.emplace_back(table::u32(r, 35 + k), spell);
        }
        info.required_skill = table::u32(r, 43);
        info.required_skill_rank = table::u32(r, 44);
        c.sets_.insert(*id, std::move(info));
    }
    return c;
}

engine::Result<ItemSetCatalog> load_item_sets(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemSet.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), item_set_schema(), "ItemSet");
    if (!set) return std::unexpected(std::move(set.error()));
    return ItemSetCatalog::from_records(*set);
}

}  // namespace quarnel_formats::itemsets
