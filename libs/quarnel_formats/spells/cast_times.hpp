// SpellCastTimes.dbc: a spell's cast time by its cast-time id, resolved for the caster's level.
#pragma once

#include <cstdint>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::cast_times {

struct SpellCastTime {
    int32_t base_ms = 0;
    int32_t per_level_ms = 0;
    int32_t minimum_ms = 0;

    // (level − spell_level) × per_level + base in wrapping 32-bit arithmetic, at least the minimum.
    [[nodiscard]] int32_t resolved_ms(int32_t level, int32_t spell_level) const;
    bool operator==(const SpellCastTime&) const = default;
};

class SpellCastTimeCatalog {
public:
    static SpellCastTimeCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const SpellCastTime* get(uint32_t id) const { return rows_.get(id); }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    void insert(uint32_t id, SpellCastTime row) { rows_.insert(id, row); }

private:
    table::IdMap<SpellCastTime> rows_;
};

table::Schema spell_cast_times_schema();
engine::Result<SpellCastTimeCatalog> load_spell_cast_times(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::cast_times
