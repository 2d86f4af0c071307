// SpellRange.dbc and the range rule the casting and targeting code applies: a spell's minimum and
// maximum range between two units, with melee reach and the leeway for units moving together.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "quarnel_formats/spells/display.hpp"
#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::ranges {

struct SpellRange {
    float min = 0.0f;
    float max = 0.0f;
    uint32_t flags = 0;  // bit 0: a melee range
    bool operator==(const SpellRange&) const = default;
};

class SpellRangeCatalog {
public:
    static SpellRangeCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const SpellRange* get(uint32_t id) const { return rows_.get(id); }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    void insert(uint32_t id, SpellRange row) { rows_.insert(id, row); }

private:
    table::IdMap<SpellRange> rows_;
};

// One unit's part in the range rule.
struct RangeBody {
    float combat_reach = 0.0f;
    uint32_t move_flags = 0;  // tested with 0x200D
    float first_speed = 0.0f;
    float second_speed = 0.0f;
    bool flag = false;
};

// The target's body and the fallback body melee ranges use when the target's is absent.
struct RangeTargets {
    std::optional<RangeBody> target;
    std::optional<RangeBody> fallback;
};

std::optional<std::pair<float, float>> min_max_range(const SpellDisplay& spell, const SpellRange* range,
                                                     const RangeBody& caster, const RangeTargets& targets);

table::Schema spell_range_schema();
engine::Result<SpellRangeCatalog> load_spell_ranges(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::ranges
