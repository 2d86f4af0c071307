/*
 * Loads the SpellRange table into a catalog keyed by id and works out how near and how far a spell
 * reaches between two units. The loader reads rows by cell position under the schema. The range
 * rule itself takes one row and the two bodies, holds no state, and gives no value when there is
 * no range to measure.
 */
#include "quarnel_formats/spells/ranges.hpp"

#include <algorithm>

namespace quarnel_formats::spells::ranges {

table::Schema spell_range_schema() {
    table::Schema s("SpellRange");
    s.add_field("F0", table::FieldType::U32)
        .add_field("MinRange", table::FieldType::F32)
        .add_field("MaxRange", table::FieldType::F32);
    // The first placeholder is cell 3, which from_records reads as the flags.
    table::add_placeholders(s, 3, 22);
    return s;
}

SpellRangeCatalog SpellRangeCatalog::from_records(const table::RecordSet& set) {
    SpellRangeCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        c.rows_.insert(*id, {table::f32(r, 1), table::f32(r, 2), table::u32(r, 3)});
    }
    return c;
}

engine::Result<SpellRangeCatalog> load_spell_ranges(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellRange.dbc", "reading SpellRange.dbc", spell_range_schema(),
                           "SpellRange.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellRangeCatalog::from_records(*set);
}

namespace {

// The speed test is strict: 7.0 against 3.0 passes as 6.0 < 7.0, but 7.0 against 3.5 fails.
bool moving_fast(const RangeBody& b) { return (b.move_flags & 0x200D) != 0 && b.second_speed * 2.0f < b.first_speed; }

}  // namespace

std::optional<std::pair<float, float>> min_max_range(const SpellDisplay& spell, const SpellRange* range,
                                                     const RangeBody& caster, const RangeTargets& targets) {
    // Tested before the null check, so an exempt spell needs no range row.
    if (range_exempt_bits(spell) != 0) return std::pair{0.0f, 100.0f};
    if (range == nullptr) return std::nullopt;
    const bool melee = (range->flags & 1u) != 0;
    const RangeBody* t = nullptr;
    float lo = 0.0f;
    float hi = 0.0f;
    if (melee) {
        if (targets.target) {
            t = &*targets.target;
        } else if (targets.fallback) {
            t = &*targets.fallback;
        }
        // With neither body present the caster's reach counts twice: 1.5 + 1.5 + 1.33 is 4.33,
        // which the floor lifts to 5.
        const double other = t ? t->combat_reach : caster.combat_reach;
        const double reach = static_cast<double>(caster.combat_reach) + other + 1.3333333730697632;
        hi = static_cast<float>(std::max(reach, 5.0));
        if (t == nullptr) return std::pair{0.0f, hi};
    } else {
        lo = range->min;
        hi = range->max;
        if (lo == 0.0f && hi == 0.0f) return std::nullopt;
        if (!targets.target) return std::pair{lo, hi};
        t = &*targets.target;
        const double reach = static_cast<double>(t->combat_reach) + static_cast<double>(caster.combat_reach);
        hi = static_cast<float>(static_cast<double>(hi) + reach);
        // A zero minimum stays zero: with reaches of 1.5 each, 8 to 25 becomes 11 to 28, but 0 to
        // 30 becomes 0 to 33.
        if (lo != 0.0f) lo = static_cast<float>(static_cast<double>(lo) + reach);
    }
    if (moving_fast(caster) && moving_fast(*t) && (melee || t->flag)) hi = hi + 2.6666667f;
    return std::pair{lo, hi};
}

}  // namespace quarnel_formats::spells::ranges
