// The one view of a spell that the whole program reads: one Spell.dbc row with its names, texts,
// icons, flags, costs, timing ids and three effects, and the small decisions several subsystems
// share (harmful, ranked name, level scaling, tracking, form checks).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells {

// Why a spell may not be cast in the caster's current shapeshift form.
enum class FormRefusal : uint8_t {
    NotShapeshift,  // cast failure 61: the form forbids it
    OnlyShapeshift, // cast failure 86: a form, or another form, is required
};

struct OpenLock {
    uint32_t effect = 0;  // effect index 0..2
    uint32_t lock_kind = 0;
    bool operator==(const OpenLock&) const = default;
};

struct Reagent {
    uint32_t item = 0;
    uint32_t count = 0;
    bool operator==(const Reagent&) const = default;
};

struct SpellDisplay {
    uint32_t id = 0;
    uint32_t school = 0;
    uint32_t category = 0;
    bool category_flag = false;
    uint32_t raw_f3 = 0;
    uint32_t dispel_type = 0;
    uint32_t mechanic = 0;
    uint32_t attributes = 0;
    bool passive = false;
    uint32_t attributes_ex = 0;
    uint32_t attributes_ex2 = 0;
    uint32_t attributes_ex3 = 0;
    uint32_t attributes_ex4 = 0;
    uint32_t form_mask = 0;
    uint32_t excluded_form_mask = 0;
    uint32_t target_flags = 0;
    uint32_t target_creature_type = 0;
    uint32_t spell_focus = 0;
    uint32_t caster_aura_state = 0;
    uint32_t target_aura_state = 0;
    uint32_t cast_time_id = 0;
    uint32_t recovery_ms = 0;
    uint32_t category_recovery_ms = 0;
    uint32_t interrupt_flags = 0;
    uint32_t aura_interrupt_flags = 0;
    uint32_t channel_interrupt_flags = 0;
    uint32_t proc_flags = 0;
    uint32_t proc_chance = 0;
    uint32_t proc_charges = 0;
    uint32_t max_level = 0;
    uint32_t base_level = 0;
    uint32_t spell_level = 0;
    uint32_t duration_id = 0;
    uint32_t power_type = 0;
    uint32_t mana_cost = 0;
    uint32_t mana_cost_per_level = 0;
    uint32_t mana_per_second = 0;
    uint32_t range_id = 0;
    float speed = 0.0f;
    uint32_t raw_f38 = 0;
    uint32_t stack_amount = 0;
    std::array<uint32_t, 2> totems{};
    std::array<Reagent, 8> reagents{};
    uint32_t equipped_item_class = 0;
    uint32_t equipped_item_subclass_mask = 0;
    uint32_t equipped_inventory_type_mask = 0;
    std::array<uint32_t, 3> effect_kinds{};
    std::array<int32_t, 3> effect_die_sides{};
    std::array<int32_t, 3> effect_base_dice{};
    std::array<int32_t, 3> effect_dice_per_level{};
    std::array<float, 3> effect_points_per_level{};
    std::array<int32_t, 3> effect_base_points{};
    std::array<uint32_t, 3> effect_mechanics{};
    std::array<uint32_t, 3> effect_targets_a{};
    std::array<uint32_t, 3> effect_targets_b{};
    uint32_t primary_target = 0;
    std::array<uint32_t, 3> effect_radius_ids{};
    std::array<uint32_t, 3> effect_aura_kinds{};
    std::array<int32_t, 3> effect_amplitudes{};
    std::array<float, 3> effect_multiple_values{};
    std::array<int32_t, 3> effect_chain_targets{};
    std::array<uint32_t, 3> effect_item_types{};
    std::array<int32_t, 3> effect_misc_values{};
    std::array<uint32_t, 3> effect_trigger_spells{};
    std::array<float, 3> effect_combo_points{};
    uint32_t visual = 0;
    std::optional<std::string> icon;
    uint32_t active_icon_id = 0;
    std::optional<std::string> active_icon;
    std::string name;
    std::optional<std::string> rank;
    std::optional<std::string> description;
    std::optional<std::string> aura_description;
    uint32_t mana_cost_percent = 0;
    uint32_t start_recovery_category = 0;
    uint32_t start_recovery_ms = 0;
    uint32_t max_target_level = 0;
    uint32_t family = 0;
    uint64_t family_flags = 0;
    uint32_t max_affected_targets = 0;
    uint32_t prevention_type = 0;
    uint32_t raw_f166 = 0;
    std::array<float, 3> damage_multipliers{};
    std::optional<OpenLock> open_lock;
    std::optional<uint32_t> shapeshift_form;

    [[nodiscard]] bool is_harmful() const;
    // "Name (Rank 2)", or the plain name when the rank is absent or empty.
    [[nodiscard]] std::string ranked_name() const;
    // The caster value (level × 5, or a skill) capped by max_level × 5, then divided by 5.
    [[nodiscard]] uint32_t skill_level(uint32_t value) const;
    [[nodiscard]] bool tracking_aura() const;
    // `form_flag` is bit 0x1 of the form's own flags (the form counts as no form).
    [[nodiscard]] bool usable_in_form(uint8_t form, bool form_flag) const;
    [[nodiscard]] std::optional<FormRefusal> form_refusal(uint8_t form, bool form_counts_as_none) const;
    // The lock-opening value of the spell for a skill, or none without an open-lock effect.
    [[nodiscard]] std::optional<int32_t> open_lock_skill(uint32_t skill) const;

    // Attribute bits named by the rules over this row.
    static constexpr uint32_t kAttrPassive = 0x40;
    static constexpr uint32_t kAttrNotShapeshifted = 0x10000;   // attributes
    static constexpr uint32_t kAttrEx2CastWithoutForm = 0x80000; // attributes_ex2
    static constexpr uint32_t kAttrRangeExempt = 0x0404;        // attributes: next-swing spells
};

using IconMap = std::unordered_map<uint32_t, std::string>;

// The Spell.dbc schema: 173 scalar columns.
table::Schema spell_schema();
inline constexpr size_t kSpellColumns = 173;

using CategorySet = std::unordered_set<uint32_t>;

// One row to its display; none for a row without an integer id. `flagged_categories` are the
// SpellCategory ids whose flags have bit 0x2.
std::optional<SpellDisplay> spell_display(const table::RecordSet& set, const table::Record& r, const IconMap& icons,
                                          const CategorySet& flagged_categories);

// The next-swing bits of the first attribute word (column 6): such a spell has no range limit.
inline uint32_t range_exempt_bits(const SpellDisplay& s) { return s.attributes & SpellDisplay::kAttrRangeExempt; }

}  // namespace quarnel_formats::spells
