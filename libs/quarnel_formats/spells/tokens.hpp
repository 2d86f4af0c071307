// Spell description templates to the text the player reads: "$" tokens stand for numbers of the
// spell or of another spell (damage ranges, durations, ranges, radii, chances...) and for word
// forms that agree with the number before them. Everything outside the spell tables comes in
// through one context; the caster's spell modifiers through SpellMods.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_formats/spells/display.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "quarnel_formats/spells/radius.hpp"
#include "quarnel_formats/spells/ranges.hpp"

namespace quarnel_formats::spells::tokens {

// An argument of a number template: Int or Float.
using TokenNumber = std::variant<int64_t, double>;

// The caster's spell modifiers, by the served game's modifier kind (op).
class SpellMods {
public:
    virtual ~SpellMods() = default;
    virtual int32_t apply_int(const SpellDisplay& spell, uint8_t op, int32_t value) const = 0;
    virtual float apply_float(const SpellDisplay& spell, uint8_t op, float value) const = 0;
    // With the truncating arithmetic of soft_float.
    virtual float apply_soft(const SpellDisplay& spell, uint8_t op, float value) const = 0;
};

struct TokenContext {
    const duration::SpellDurationCatalog* durations = nullptr;
    const radius::SpellRadiusCatalog* radii = nullptr;
    // The caster's level × 5, or the caster's skill in the spell's line.
    std::function<uint32_t(uint32_t spell)> caster_value;
    std::function<const SpellDisplay*(uint32_t spell)> spell_lookup;
    std::function<std::optional<std::string>()> home_text;
    std::function<std::optional<std::string>(std::string_view key)> global_string;
    std::function<std::string(std::string_view format, std::span<const TokenNumber> args)> printf;
    const ranges::SpellRangeCatalog* ranges = nullptr;
    const SpellMods* mods = nullptr;
    // No modifiers on point values and durations.
    bool suppress_mods = false;
};

// The template's text with every token it can resolve replaced; never fails.
std::string substitute(std::string_view tmpl, const SpellDisplay& spell, const TokenContext& ctx);

// global_string(key) filled by printf, or none when the key has no template.
std::optional<std::string> keyed(const TokenContext& ctx, std::string_view key, std::span<const TokenNumber> args);

}  // namespace quarnel_formats::spells::tokens
