/*
 * Loads the two talent tables and joins them by tab id. The tabs stay in a list in file order,
 * while the talents are grouped into one list per tab, which the lookups by tab and by talent id
 * then search. Lookups hand out pointers and spans into the catalog, so it must outlive them.
 */
#include "quarnel_formats/talents.hpp"

namespace quarnel_formats::talents {

// The first zero ends the count, even with spells after it: 10, 11, 0, 13, 0 gives 2.
uint32_t Talent::max_rank() const {
    uint32_t n = 0;
    while (n < rank_spells.size() && rank_spells[n] != 0) ++n;
    return n;
}

table::Schema talent_tab_schema() {
    table::Schema s("TalentTab");
    s.add_field("F0", table::FieldType::U32).add_field("NameEnUs", table::FieldType::String);
    // F2 to F13 fill the gap so that BackgroundFile lands at index 14, where from_tables reads it.
    table::add_placeholders(s, 2, 14);
    s.add_field("BackgroundFile", table::FieldType::String);
    return s;
}

table::Schema talent_schema() {
    table::Schema s("Talent");
    table::add_placeholders(s, 0, 21);
    return s;
}

TalentCatalog TalentCatalog::from_tables(const table::RecordSet& tabs, const table::RecordSet& talents) {
    TalentCatalog c;
    c.tabs_.reserve(tabs.size());
    for (const auto r : tabs.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // Missing masks become 0, so such a tab is kept but matches no race or class.
        c.tabs_.push_back({*id, dbc::str_at(tabs, r, 1).value_or(std::string()),
                           dbc::str_at(tabs, r, 14).value_or(std::string()), table::u32(r, 11), table::u32(r, 12)});
    }
    for (const auto r : talents.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        Talent t;
        t.id = *id;
        t.tab = table::u32(r, 1);
        t.row = table::u32(r, 2);
        t.column = table::u32(r, 3);
        for (size_t k = 0; k < 5; ++k) t.rank_spells[k] = table::u32(r, 4 + k);
        t.prereq_talent = table::u32(r, 13);
        t.prereq_rank = table::u32(r, 16);
        // Only the lowest bit counts: 3 sets the flag, 2 does not.
        t.flag = (table::u32(r, 19) & 1u) != 0;
        t.required_spell = table::u32(r, 20);
        // The first talent of a tab creates its list and later ones append to it, in file order.
        // The tab need not exist in tabs_.
        c.by_tab_.insert_if_absent(t.tab, {}).push_back(t);
    }
    return c;
}

std::vector<const TalentTabInfo*> TalentCatalog::tabs_for_class(uint32_t race, uint32_t cls) const {
    std::vector<const TalentTabInfo*> out;
    // Ids are range-checked as given rather than narrowed to a byte first, so 257 is no alias of 1.
    if (race == 0 || race > 32 || cls == 0 || cls > 32) return out;
    // The range check above keeps the shift within 0 to 31; a shift by 32 or more would be
    // undefined. Race 1 is bit 0, race 32 is bit 31.
    const uint32_t race_bit = 1u << (race - 1);
    const uint32_t class_bit = 1u << (cls - 1);
    for (const auto& tab : tabs_) {
        if ((tab.class_mask & class_bit) && (tab.race_mask & race_bit)) out.push_back(&tab);
    }
    return out;
}

// An unknown tab gives an empty span, so talent() needs no check of its own.
std::span<const Talent> TalentCatalog::talents_in_tab(uint32_t tab) const {
    const auto* list = by_tab_.get(tab);
    if (list == nullptr) return {};
    return *list;
}

size_t TalentCatalog::len() const {
    size_t n = 0;
    for (const auto& [tab, list] : by_tab_) n += list.size();
    return n;
}

const Talent* TalentCatalog::talent(uint32_t tab, uint32_t id) const {
    // The search stays within the given tab, and the first of two equal ids wins.
    for (const auto& t : talents_in_tab(tab)) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

engine::Result<TalentCatalog> load_talent_catalog(const chain::Chain& chain) {
    auto tabs = table::load(chain, "DBFilesClient\\TalentTab.dbc", "reading TalentTab.dbc", talent_tab_schema(),
                            "TalentTab.dbc");
    if (!tabs) return std::unexpected(std::move(tabs.error()));
    auto talents = table::load(chain, "DBFilesClient\\Talent.dbc", "reading Talent.dbc", talent_schema(), "Talent.dbc");
    if (!talents) return std::unexpected(std::move(talents.error()));
    return TalentCatalog::from_tables(*tabs, *talents);
}

}  // namespace quarnel_formats::talents
