// The player's flat and percentage spell modifiers: talents and auras that shorten cooldowns,
// lengthen ranges or change tooltip numbers of the player's own spells. The server sends the total
// for one family-mask bit and one modifier operation at a time; applying sums the rows of every bit
// set in a spell's family mask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_formats/spells/ranges.hpp"
#include "quarnel_formats/spells/tokens.hpp"

namespace quarnel_app::spell::mods {

using quarnel_formats::spells::SpellDisplay;

inline constexpr uint8_t kMaskBits = 64;
inline constexpr uint8_t kOperations = 29;
// The operations this program applies itself; tooltips use any of them.
inline constexpr uint8_t kOpRange = 5;
inline constexpr uint8_t kOpCastTime = 10;
inline constexpr uint8_t kOpCooldown = 11;
inline constexpr uint8_t kOpGlobalCooldown = 21;

// The fourth attribute word's bit: the spell ignores the caster's modifiers.
inline constexpr uint32_t kIgnoresCasterMods = 0x20000000;
// First attribute word: next-swing spells keep their catalog range.
inline constexpr uint32_t kKeepsRange = 0x4 | 0x400;
// The single-precision value nearest 0.01, widened: the float rule multiplies by it, not by 0.01.
inline constexpr double kHundredth = 0.009999999776482582;

using Table = std::array<std::array<int32_t, kOperations>, kMaskBits>;

// The flat and percentage sums of one operation over a spell's mask bits.
struct Sums {
    int32_t flat = 0;
    int32_t pct = 0;
    // max(pct + 100, 0), the addition wrapping.
    [[nodiscard]] int32_t factor() const;
    [[nodiscard]] bool any() const { return flat != 0 || pct != 0; }
};

class SpellModifiers : public quarnel_formats::spells::tokens::SpellMods {
public:
    Table flat{};
    Table pct{};
    uint32_t class_family = 0;  // 0: not known yet, nothing applies

    // Stores the server's total for (bit, operation); out-of-range addresses are dropped with a
    // warning.
    void set(bool is_flat, uint8_t bit, uint8_t operation, int32_t value);

    // Whether the modifiers touch the spell at all (its family is the player's and it does not
    // ignore them); the operation forms also need an operation below 29.
    [[nodiscard]] bool applies(const SpellDisplay& spell) const;
    [[nodiscard]] Sums sums(const SpellDisplay& spell, uint8_t operation) const;

    // (value + flat) × factor / 100 in 64 bits, truncating, clamped to the signed 32-bit range.
    [[nodiscard]] int32_t apply(const SpellDisplay& spell, uint8_t operation, int32_t value) const;
    int32_t apply_int(const SpellDisplay& spell, uint8_t op, int32_t value) const override {
        return apply(spell, op, value);
    }
    float apply_float(const SpellDisplay& spell, uint8_t op, float value) const override;
    float apply_soft(const SpellDisplay& spell, uint8_t op, float value) const override;

    // (own recovery ms, category recovery ms) after the cooldown modifiers, each floored at 0.
    [[nodiscard]] std::pair<uint32_t, uint32_t> spell_cooldowns(const SpellDisplay& spell,
                                                                uint32_t extra_category_ms) const;
    // The spell's range with the range modifiers on its maximum (never on its minimum).
    [[nodiscard]] std::optional<std::pair<float, float>> min_max_range(
        const SpellDisplay& spell, const quarnel_formats::spells::ranges::SpellRange* range,
        const quarnel_formats::spells::ranges::RangeBody& caster,
        const quarnel_formats::spells::ranges::RangeTargets& targets) const;

    // Bit i: row i of `flat` or `pct` differs; the bool: the class family differs.
    [[nodiscard]] std::pair<uint64_t, bool> diff(const SpellModifiers& other) const;

    void reset() { *this = SpellModifiers{}; }
    bool operator==(const SpellModifiers& o) const {
        return flat == o.flat && pct == o.pct && class_family == o.class_family;
    }
};

// The float rule on its own: single-precision rounding of factor × (flat + value) × kHundredth,
// all in double precision.
float float_rule(float value, const Sums& sums);
// The integer rule on its own.
int32_t int_rule(int32_t value, const Sums& sums);

// Follows the local player's class into `class_family` (every frame; touches the resource only
// when the value changes).
void track_class_family(
    engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> classes,
    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> player, engine::ResMut<SpellModifiers> mods);
// Entering the world starts from zero, the class family included.
void clear_on_world_enter(engine::ResMut<SpellModifiers> mods);

}  // namespace quarnel_app::spell::mods
