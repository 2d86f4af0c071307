// WeaponImpactSounds.dbc: for a weapon subclass and whether the weapon is metal, twenty impact
// sound ids (two groups of ten).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::weapon_impact {

// Index g × 10 + s is sound s of group g.
using WeaponImpactRow = std::array<uint32_t, 20>;

class WeaponImpactCatalog {
public:
    static WeaponImpactCatalog from_records(const table::RecordSet& set);
    // The row for (subclass, flag), else the row for (subclass, !flag).
    [[nodiscard]] const WeaponImpactRow* get(uint32_t subclass, bool flag) const;
    [[nodiscard]] size_t size() const { return rows_.size(); }

private:
    std::map<std::pair<uint32_t, bool>, WeaponImpactRow> rows_;
};

table::Schema weapon_impact_sounds_schema();
engine::Result<WeaponImpactCatalog> load_weapon_impact_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::weapon_impact
