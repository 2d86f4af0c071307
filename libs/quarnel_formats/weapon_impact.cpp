/*
 * Turns WeaponImpactSounds.dbc into a lookup from weapon subclass and metal flag to twenty sound
 * ids: the loader reads the table with the schema, and from_records keys each usable row for get
 * to find.
 */
#include "quarnel_formats/weapon_impact.hpp"

namespace quarnel_formats::weapon_impact {

table::Schema weapon_impact_sounds_schema() {
    table::Schema s("WeaponImpactSounds");
    table::add_placeholders(s, 0, 23, table::FieldType::U32, 'f');
    return s;
}

WeaponImpactCatalog WeaponImpactCatalog::from_records(const table::RecordSet& set) {
    WeaponImpactCatalog c;
    for (const auto r : set.records()) {
        if (r.size() < 3) continue;
        auto subclass = table::integer(r, 1);
        auto flag = table::integer(r, 2);
        if (!subclass || !flag) continue;
        WeaponImpactRow row{};
        for (size_t i = 0; i < row.size(); ++i) row[i] = table::u32(r, 3 + i);
        // Any nonzero flag becomes true, so rows (4, 1) and (4, 2) share one key and the later one
        // wins.
        c.rows_.insert_or_assign({*subclass, *flag != 0}, row);
    }
    return c;
}

const WeaponImpactRow* WeaponImpactCatalog::get(uint32_t subclass, bool flag) const {
    if (auto it = rows_.find({subclass, flag}); it != rows_.end()) return &it->second;
    // With no exact match, the same subclass under the opposite flag still gives sounds; null
    // means neither row exists.
    if (auto it = rows_.find({subclass, !flag}); it != rows_.end()) return &it->second;
    return nullptr;
}

engine::Result<WeaponImpactCatalog> load_weapon_impact_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\WeaponImpactSounds.dbc", "reading WeaponImpactSounds.dbc",
                           weapon_impact_sounds_schema(), "WeaponImpactSounds");
    if (!set) return std::unexpected(std::move(set.error()));
    return WeaponImpactCatalog::from_records(*set);
}

}  // namespace quarnel_formats::weapon_impact
