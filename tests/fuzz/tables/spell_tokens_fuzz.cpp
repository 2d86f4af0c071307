// Spell description templates come from Spell.dbc: any text, with any numbers in the spell's
// fields. The first bytes fill the spell's numeric fields, the rest is the template.
#include <cstdint>
#include <cstring>
#include <string>

#include "quarnel_formats/spells/soft_float.hpp"
#include "quarnel_formats/spells/tokens.hpp"

using namespace quarnel_formats::spells;

namespace {

// Supplies modifiers for the token substitution, which the entry point below runs with a spell,
// small catalogs and callbacks built from the input. Bytes are consumed strictly in order by take,
// and what remains becomes the template. Integer and plain float values are scaled by fixed
// factors, while the soft variant passes the operation it is given on to soft_float::modify.
struct Mods : tokens::SpellMods {
    int32_t apply_int(const SpellDisplay&, uint8_t, int32_t v) const override {
        // Multiplying as unsigned makes overflow wrap, where the signed product would be
        // undefined. For example, 2147483647 becomes 2147483645.
        return static_cast<int32_t>(static_cast<uint32_t>(v) * 3u);
    }
    float apply_float(const SpellDisplay&, uint8_t, float v) const override { return v * 1.5f; }
    float apply_soft(const SpellDisplay&, uint8_t op, float v) const override {
        return soft_float::modify(v, op, 250);
    }
};

// Reads the next value and advances the caller's pointer and size. When fewer bytes remain than T
// needs, it returns zero and consumes nothing, so a later, smaller read can still succeed: with 3
// bytes left, a uint32_t gives 0 and a following uint8_t reads one of them. Floats can have any
// bit pattern, including NaN and infinity.
template <class T>
T take(const uint8_t*& data, size_t& size) {
    T v{};
    if (size >= sizeof(T)) {
        std::memcpy(&v, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return v;
}

}  // namespace

// The order and types of the reads define the input layout, so changing one shifts the meaning of
// every byte after it. The numeric part takes 129 bytes: 10 for the spell, 34 for each of three
// effects and 17 for the rest. In a longer input the template starts at offset 129.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SpellDisplay s;
    s.id = 1;
    s.max_level = take<uint32_t>(data, size);
    s.base_level = take<uint32_t>(data, size);
    s.duration_id = 1;
    // Gives 0, 1 or 2, while only row 1 is inserted below, so range ids without a row occur too.
    // The duration and radius ids are fixed at 1 and do have a row.
    s.range_id = take<uint8_t>(data, size) % 3;
    s.proc_flags = take<uint8_t>(data, size);
    for (size_t i = 0; i < 3; ++i) {
        s.effect_kinds[i] = take<uint8_t>(data, size);
        s.effect_aura_kinds[i] = take<uint8_t>(data, size);
        s.effect_base_points[i] = take<int32_t>(data, size);
        s.effect_base_dice[i] = take<int32_t>(data, size);
        s.effect_die_sides[i] = take<int32_t>(data, size);
        s.effect_dice_per_level[i] = take<int32_t>(data, size);
        s.effect_points_per_level[i] = take<float>(data, size);
        s.effect_amplitudes[i] = take<int32_t>(data, size);
        s.effect_combo_points[i] = take<float>(data, size);
        s.damage_multipliers[i] = take<float>(data, size);
        s.effect_radius_ids[i] = 1;
    }
    const uint32_t caster = take<uint32_t>(data, size);
    const int32_t base = take<int32_t>(data, size);
    const int32_t per_level = take<int32_t>(data, size);
    const int32_t max = take<int32_t>(data, size);
    const bool with_mods = take<uint8_t>(data, size) & 1;

    duration::SpellDurationCatalog durations;
    durations.insert(1, {base, per_level, max});
    radius::SpellRadiusCatalog radii;
    // The radius and range rows reuse floats already read for the effects and so take no further
    // input bytes.
    radii.insert(1, {s.effect_points_per_level[0], 0, 0});
    ranges::SpellRangeCatalog range_rows;
    range_rows.insert(1, {0, s.effect_combo_points[1], 0});
    Mods mods;
    tokens::TokenContext ctx;
    // The context keeps pointers to these locals, which must outlive the substitute call.
    ctx.durations = &durations;
    ctx.radii = &radii;
    ctx.ranges = &range_rows;
    ctx.mods = with_mods ? &mods : nullptr;
    ctx.caster_value = [caster](uint32_t) { return caster; };
    // Odd ids resolve to this same spell and even ids to none, so a template that refers to
    // another spell can lead back to itself or find nothing.
    ctx.spell_lookup = [&s](uint32_t id) -> const SpellDisplay* { return id % 2 ? &s : nullptr; };
    ctx.home_text = []() -> std::optional<std::string> { return "home"; };
    ctx.global_string = [](std::string_view key) -> std::optional<std::string> {
        // Keys whose length is a multiple of three, the empty key included, count as missing;
        // others return their own text.
        if (key.size() % 3 == 0) return std::nullopt;
        return std::string(key);
    };
    // Never interprets the format, which comes from arbitrary text. It appends the argument count
    // instead, so "%d" with one argument gives "%d1".
    ctx.printf = [](std::string_view format, std::span<const tokens::TokenNumber> args) {
        return std::string(format) + std::to_string(args.size());
    };
    // A view into the input buffer: it has no terminating zero, may contain zero bytes, and is
    // empty once the numeric fields have used everything.
    const std::string_view tmpl(reinterpret_cast<const char*>(data), size);
    (void)tokens::substitute(tmpl, s, ctx);
    return 0;
}
