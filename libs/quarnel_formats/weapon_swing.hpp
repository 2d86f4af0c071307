// WeaponSwingSounds2.dbc: the swing sound of each weapon swing size, plain and critical.
#pragma once

#include <array>
#include <cstdint>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::weapon_swing {

struct WeaponSwingCatalog {
    // [swing type 0..2][critical 0..1]; 0 means no sound.
    std::array<std::array<uint32_t, 2>, 3> sounds{};

    static WeaponSwingCatalog from_records(const table::RecordSet& set);
    bool operator==(const WeaponSwingCatalog&) const = default;
};

table::Schema weapon_swing_sounds_schema();
engine::Result<WeaponSwingCatalog> load_weapon_swing_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::weapon_swing
