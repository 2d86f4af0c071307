// SpellRadius.dbc: the radius of an effect's radius id.
#pragma once

#include <cstdint>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::radius {

struct SpellRadius {
    float radius = 0.0f;  // yards
    float per_level = 0.0f;
    float max = 0.0f;
    bool operator==(const SpellRadius&) const = default;
};

class SpellRadiusCatalog {
public:
    static SpellRadiusCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const SpellRadius* get(uint32_t id) const { return rows_.get(id); }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    // For tests and tools that build a catalog without a table.
    void insert(uint32_t id, SpellRadius row) { rows_.insert(id, row); }

private:
    table::IdMap<SpellRadius> rows_;
};

table::Schema spell_radius_schema();
engine::Result<SpellRadiusCatalog> load_spell_radii(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::radius
