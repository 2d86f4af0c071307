/*
 * Defines the column layout of the spell table, turns a row into a SpellDisplay and answers shared
 * questions about the result. spell_schema fixes the type of each column, and spell_display then
 * reads the columns by number, so the two must agree. The methods work only on the fields of the
 * finished display: whether it is harmful, how its level scales, which forms allow it and how
 * strongly it opens locks. They change nothing and need no table.
 */
#include "quarnel_formats/spells/display.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace quarnel_formats::spells {

using table::f32;
using table::i32;
using table::u32;

// Fields are added in column order, one per index, so the position of a field is its column
// number. Column 74 becomes EffectRealPointsPerLevel1 as a float, and column 5, which has no name
// here, becomes F5 as a U32. Signed columns are also declared U32; spell_display picks the signed
// reading with i32.
table::Schema spell_schema() {
    table::Schema s("Spell");
    auto name_of = [](size_t c) -> std::optional<std::pair<std::string, table::FieldType>> {
        using FT = table::FieldType;
        if (c == 37) return std::pair{std::string("Speed"), FT::F32};
        if (c >= 73 && c <= 75) return std::pair{fmt::format("EffectRealPointsPerLevel{}", c - 73), FT::F32};
        if (c >= 97 && c <= 99) return std::pair{fmt::format("EffectMultipleValue{}", c - 97), FT::F32};
        if (c >= 112 && c <= 114) return std::pair{fmt::format("EffectPointsPerComboPoint{}", c - 112), FT::F32};
        if (c == 120) return std::pair{std::string("NameEnUs"), FT::String};
        if (c == 129) return std::pair{std::string("NameSubtextEnUs"), FT::String};
        if (c == 138) return std::pair{std::string("DescriptionEnUs"), FT::String};
        if (c == 147) return std::pair{std::string("AuraDescriptionEnUs"), FT::String};
        if (c >= 167 && c <= 169) return std::pair{fmt::format("DmgMultiplier{}", c - 167), FT::F32};
        return std::nullopt;
    };
    for (size_t c = 0; c < kSpellColumns; ++c) {
        if (auto named = name_of(c)) {
            s.add_field(named->first, named->second);
        } else {
            s.add_field(fmt::format("F{}", c), table::FieldType::U32);
        }
    }
    return s;
}

namespace {

// Gathers one value per effect from neighbouring columns: a first column of 61 reads 61, 62 and
// 63.
template <class T, class Read>
std::array<T, 3> three(const table::Record& r, size_t first, Read read) {
    return {read(r, first), read(r, first + 1), read(r, first + 2)};
}

// Id 0 and an id missing from the map both mean no icon, so an unknown icon does not reject the
// spell.
std::optional<std::string> icon_of(const IconMap& icons, uint32_t id) {
    if (id == 0) return std::nullopt;
    auto it = icons.find(id);
    if (it == icons.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<SpellDisplay> spell_display(const table::RecordSet& set, const table::Record& r, const IconMap& icons,
                                          const CategorySet& flagged_categories) {
    auto id = table::id_of(r);
    if (!id) return std::nullopt;
    auto U = [&](size_t c) { return u32(r, c); };
    auto I = [](const table::Record& rec, size_t c) { return i32(rec, c); };
    auto Uc = [](const table::Record& rec, size_t c) { return u32(rec, c); };
    auto F = [](const table::Record& rec, size_t c) { return f32(rec, c); };

    SpellDisplay s;
    s.id = *id;
    s.school = U(1);
    s.category = U(2);
    s.category_flag = flagged_categories.contains(s.category);
    s.raw_f3 = U(3);
    s.dispel_type = U(4);
    s.mechanic = U(5);
    s.attributes = U(6);
    s.passive = (s.attributes & SpellDisplay::kAttrPassive) != 0;
    s.attributes_ex = U(7);
    s.attributes_ex2 = U(8);
    s.attributes_ex3 = U(9);
    s.attributes_ex4 = U(10);
    s.form_mask = U(11);
    s.excluded_form_mask = U(12);
    s.target_flags = U(13);
    s.target_creature_type = U(14);
    s.spell_focus = U(15);
    s.caster_aura_state = U(16);
    s.target_aura_state = U(17);
    s.cast_time_id = U(18);
    s.recovery_ms = U(19);
    s.category_recovery_ms = U(20);
    s.interrupt_flags = U(21);
    s.aura_interrupt_flags = U(22);
    s.channel_interrupt_flags = U(23);
    s.proc_flags = U(24);
    s.proc_chance = U(25);
    s.proc_charges = U(26);
    s.max_level = U(27);
    s.base_level = U(28);
    s.spell_level = U(29);
    s.duration_id = U(30);
    s.power_type = U(31);
    s.mana_cost = U(32);
    s.mana_cost_per_level = U(33);
    s.mana_per_second = U(34);
    s.range_id = U(36);
    s.speed = f32(r, 37);
    s.raw_f38 = U(38);
    s.stack_amount = U(39);
    s.totems = {U(40), U(41)};
    // Items and counts lie in two separate runs of eight: reagent 0 pairs columns 42 and 50,
    // reagent 7 pairs 49 and 57.
    for (size_t k = 0; k < 8; ++k) s.reagents[k] = {U(42 + k), U(50 + k)};
    s.equipped_item_class = U(58);
    s.equipped_item_subclass_mask = U(59);
    s.equipped_inventory_type_mask = U(60);
    s.effect_kinds = three<uint32_t>(r, 61, Uc);
    s.effect_die_sides = three<int32_t>(r, 64, I);
    s.effect_base_dice = three<int32_t>(r, 67, I);
    s.effect_dice_per_level = three<int32_t>(r, 70, I);
    s.effect_points_per_level = three<float>(r, 73, F);
    s.effect_base_points = three<int32_t>(r, 76, I);
    s.effect_mechanics = three<uint32_t>(r, 79, Uc);
    s.effect_targets_a = three<uint32_t>(r, 82, Uc);
    s.effect_targets_b = three<uint32_t>(r, 85, Uc);
    // Repeats effect_targets_a[0], which comes from the same column.
    s.primary_target = U(82);
    s.effect_radius_ids = three<uint32_t>(r, 88, Uc);
    s.effect_aura_kinds = three<uint32_t>(r, 91, Uc);
    s.effect_amplitudes = three<int32_t>(r, 94, I);
    s.effect_multiple_values = three<float>(r, 97, F);
    s.effect_chain_targets = three<int32_t>(r, 100, I);
    s.effect_item_types = three<uint32_t>(r, 103, Uc);
    s.effect_misc_values = three<int32_t>(r, 106, I);
    s.effect_trigger_spells = three<uint32_t>(r, 109, Uc);
    s.effect_combo_points = three<float>(r, 112, F);
    s.visual = U(115);
    s.icon = icon_of(icons, U(117));
    s.active_icon_id = U(118);
    s.active_icon = icon_of(icons, s.active_icon_id);
    // A name that cannot be read becomes an empty string, while the rank and both descriptions
    // stay absent.
    s.name = dbc::str_at(set, r, 120).value_or(std::string());
    s.rank = dbc::str_at(set, r, 129);
    s.description = dbc::str_at(set, r, 138);
    s.aura_description = dbc::str_at(set, r, 147);
    s.mana_cost_percent = U(156);
    s.start_recovery_category = U(157);
    s.start_recovery_ms = U(158);
    s.max_target_level = U(159);
    s.family = U(160);
    // Both halves are widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Words 1 and 1 give 0x100000001.
    s.family_flags = uint64_t{U(161)} | (uint64_t{U(162)} << 32);
    s.max_affected_targets = U(163);
    s.prevention_type = U(165);
    s.raw_f166 = U(166);
    s.damage_multipliers = three<float>(r, 167, F);
    // The first effect of kind 33 wins. Its index is kept so that open_lock_skill can use the
    // points of that same effect.
    for (uint32_t e = 0; e < 3; ++e) {
        if (s.effect_kinds[e] == 33) {
            s.open_lock = OpenLock{e, static_cast<uint32_t>(s.effect_misc_values[e])};
            break;
        }
    }
    // Compares aura kinds, not effect kinds; the 36 here is unrelated to the effect kind 36 that
    // marks a taught spell in the catalog.
    for (uint32_t e = 0; e < 3; ++e) {
        if (s.effect_aura_kinds[e] == 36) {
            s.shapeshift_form = static_cast<uint32_t>(s.effect_misc_values[e]);
            break;
        }
    }
    return s;
}

// The order of the tests matters: target flag 0x100 overrules everything after it, so flags of
// 0x180 are not harmful although 0x80 is set. With neither flag, one hostile target in either
// target column of any effect is enough.
bool SpellDisplay::is_harmful() const {
    if (target_flags & 0x100) return false;
    if (target_flags & 0x80) return true;
    auto hostile = [](uint32_t kind) {
        switch (kind) {
            case 2: case 6: case 15: case 16: case 24: case 28: case 53: case 54: return true;
            default: return false;
        }
    };
    for (size_t e = 0; e < 3; ++e) {
        if (hostile(effect_targets_a[e]) || hostile(effect_targets_b[e])) return true;
    }
    return false;
}

std::string SpellDisplay::ranked_name() const {
    if (rank && !rank->empty()) return fmt::format("{} ({})", name, *rank);
    return name;
}

namespace {
// A max_level of 0 means no cap. With max_level 10, a value of 73 becomes 50 and a value of 40
// stays 40. The product is taken in 64 bits so that a large max_level cannot wrap to a small cap.
uint32_t capped_by_max_level(uint32_t value, uint32_t max_level) {
    if (max_level == 0) return value;
    // max_level × 5 saturates at the largest u32.
    const uint64_t cap = std::min<uint64_t>(uint64_t{max_level} * 5, std::numeric_limits<uint32_t>::max());
    return static_cast<uint32_t>(std::min<uint64_t>(value, cap));
}
}  // namespace

// A value of 73 gives 10 with max_level 10, and 14 with no cap, as the division drops the
// remainder.
uint32_t SpellDisplay::skill_level(uint32_t value) const { return capped_by_max_level(value, max_level) / 5; }

bool SpellDisplay::tracking_aura() const {
    for (uint32_t a : effect_aura_kinds) {
        if (a == 44 || a == 45 || a == 151) return true;
    }
    return false;
}

namespace {
// Form n owns bit n - 1, so form 5 gives 0x10, and form 33 wraps round to bit 0. Form 0 gives an
// empty mask, which makes both mask tests in the callers fail.
uint32_t form_bit(uint8_t form) { return form == 0 ? 0u : (1u << ((form - 1u) % 32u)); }
}  // namespace

// An excluded form loses even if form_mask also lists it, and a listed form wins over the
// attribute bits below. For form_mask 0x10, form 5 may cast, form 3 may not, and form 0 needs
// kAttrEx2CastWithoutForm. A flagged form that is in neither mask is handled like form 0.
bool SpellDisplay::usable_in_form(uint8_t form, bool form_flag) const {
    const uint32_t bit = form_bit(form);
    if (excluded_form_mask & bit) return false;
    if (form_mask & bit) return true;
    if (form != 0 && !form_flag) return form_mask == 0 && (attributes & kAttrNotShapeshifted) == 0;
    if (form_mask == 0) return true;
    return (attributes_ex2 & kAttrEx2CastWithoutForm) != 0;
}

// Makes the same decision as usable_in_form but gives the reason: it returns none exactly where
// that method returns true. A change to the rules belongs in both.
std::optional<FormRefusal> SpellDisplay::form_refusal(uint8_t form, bool form_counts_as_none) const {
    const uint32_t bit = form_bit(form);
    if (excluded_form_mask & bit) return FormRefusal::NotShapeshift;
    if (form_mask & bit) return std::nullopt;
    if (form != 0 && !form_counts_as_none) {
        // Tested before form_mask, so a spell with both restrictions reports NotShapeshift.
        if (attributes & kAttrNotShapeshifted) return FormRefusal::NotShapeshift;
        if (form_mask == 0) return std::nullopt;
        return FormRefusal::OnlyShapeshift;
    }
    if (form_mask != 0) {
        if (attributes_ex2 & kAttrEx2CastWithoutForm) return std::nullopt;
        return FormRefusal::OnlyShapeshift;
    }
    return std::nullopt;
}

// Adds base points, base dice and growth per level, then rounds through doubled values. Base
// points 4, base dice 1, 5.0 points per level, no dice per level, base level 0 and no cap, at
// skill 25: level 5, v = 30, 59.5 rounds to 60, and half of that is 30.
std::optional<int32_t> SpellDisplay::open_lock_skill(uint32_t skill) const {
    if (!open_lock) return std::nullopt;
    const size_t i = open_lock->effect;
    skill = capped_by_max_level(skill, max_level);
    const uint32_t steps = skill / 5;
    // Stops at zero, since the unsigned difference would wrap: 3 steps against base level 10 give
    // level 0.
    const uint32_t level = steps > base_level ? steps - base_level : 0;
    const float l = static_cast<float>(level);
    // Single precision throughout, in the order the client sums it.
    float v = static_cast<float>(effect_base_points[i]) + static_cast<float>(effect_base_dice[i]);
    v = v + static_cast<float>(effect_dice_per_level[i]) * l;
    v = v + effect_points_per_level[i] * l;
    // 2v is exact; the half is taken off (or added) in single precision and the result rounded to
    // nearest with ties to even, as the client's conversion does.
    const float r = v >= 0.0f ? std::nearbyintf(v * 2.0f - 0.5f) : std::nearbyintf(v * 2.0f + 0.5f);
    int32_t ri;
    // NaN needs its own branch because it fails both comparisons below and would reach the cast,
    // which is undefined for NaN and for values outside int32_t. The upper bound, 2147483520, is
    // the largest float below 2^31.
    if (std::isnan(r)) {
        ri = 0;
    } else if (r > 2147483520.0f) {
        ri = std::numeric_limits<int32_t>::max();
    } else if (r < -2147483648.0f) {
        ri = std::numeric_limits<int32_t>::min();
    } else {
        ri = static_cast<int32_t>(r);
    }
    return ri >> 1;  // arithmetic: floor of r / 2
}

}  // namespace quarnel_formats::spells
