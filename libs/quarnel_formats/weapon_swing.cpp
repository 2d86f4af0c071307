/*
 * Reads WeaponSwingSounds2.dbc into a fixed grid of sound ids, indexed directly by swing type and
 * critical flag.
 */
#include "quarnel_formats/weapon_swing.hpp"

namespace quarnel_formats::weapon_swing {

table::Schema weapon_swing_sounds_schema() {
    table::Schema s("WeaponSwingSounds2");
    for (const char* name : {"ID", "SwingType", "Critical", "SoundEntriesID"}) s.add_field(name, table::FieldType::U32);
    return s;
}

WeaponSwingCatalog WeaponSwingCatalog::from_records(const table::RecordSet& set) {
    WeaponSwingCatalog c;
    for (const auto r : set.records()) {
        if (!table::id_of(r)) continue;
        const uint32_t type = table::u32(r, 1);
        const uint32_t critical = table::u32(r, 2);
        // Both values index the 3 x 2 grid below, so a row outside it has to be dropped before the
        // write.
        if (type > 2 || critical > 1) continue;
        // A later row for the same pair overwrites the earlier one; pairs without a row keep 0.
        c.sounds[type][critical] = table::u32(r, 3);
    }
    return c;
}

engine::Result<WeaponSwingCatalog> load_weapon_swing_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\WeaponSwingSounds2.dbc", "reading WeaponSwingSounds2.dbc",
                           weapon_swing_sounds_schema(), "WeaponSwingSounds2");
    if (!set) return std::unexpected(std::move(set.error()));
    return WeaponSwingCatalog::from_records(*set);
}

}  // namespace quarnel_formats::weapon_swing
