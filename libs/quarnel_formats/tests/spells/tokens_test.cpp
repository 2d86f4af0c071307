/*
 * Checks how substitute replaces the dollar tokens in spell descriptions with numbers, durations
 * and names. Fixture owns the lookup tables and hands them to the code through a TokenContext of
 * pointers and callbacks; run builds a fresh context for each call. Templates for durations and
 * spreads come from the strings map and are filled in by test_printf. The last test keeps one
 * context in order to add modifiers and switch them off again.
 */
#include "quarnel_formats/spells/tokens.hpp"

#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_formats/spells/soft_float.hpp"

namespace quarnel_formats::spells::tokens {
namespace {

// A printf for the tests: %d takes an Int, %.1f and %g a Float, in order.
std::string test_printf(std::string_view format, std::span<const TokenNumber> args) {
    std::string out;
    // Counts the arguments already used. Only a recognised conversion moves it on, so the order of
    // the arguments must match the order in the format.
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // std::get throws if the argument holds the other type, so a whole-number template given a
        // float fails the test. A percent sign followed by anything not listed here is dropped.
        if (format.substr(i, 2) == "%d") {
            out += fmt::format("{}", std::get<int64_t>(args[next++]));
            i += 1;
        } else if (format.substr(i, 4) == "%.1f") {
            out += fmt::format("{:.1f}", std::get<double>(args[next++]));
            i += 3;
        } else if (format.substr(i, 2) == "%g") {
            out += fmt::format("{}", std::get<double>(args[next++]));
            i += 1;
        }
    }
    return out;
}

// The context points into this object and its callbacks capture this, so a Fixture must outlive
// each context made from it. In return, rows inserted later are seen by a context that already
// exists.
struct Fixture {
    duration::SpellDurationCatalog durations;
    radius::SpellRadiusCatalog radii;
    ranges::SpellRangeCatalog range_rows;
    std::map<uint32_t, SpellDisplay> spells;
    // The transparent comparator lets global_string search with a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> strings = {
        {"INT_SPELL_DURATION_SEC", "%d sec"},
        {"SPELL_DURATION_SEC", "%.1f sec"},
        {"INT_SPELL_DURATION_MIN", "%d min"},
        {"SPELL_DURATION_UNTIL_CANCELLED", "until cancelled"},
        {"INT_SPELL_POINTS_SPREAD_TEMPLATE", "%d to %d"},
        {"SPELL_POINTS_SPREAD_TEMPLATE", "%.1f to %.1f"},
    };
    // Five points make a level, so 300 stands for level 60.
    uint32_t caster = 60 * 5;
    bool with_ranges = true;

    TokenContext context() {
        TokenContext c;
        c.durations = &durations;
        c.radii = &radii;
        c.caster_value = [this](uint32_t) { return caster; };
        c.spell_lookup = [this](uint32_t id) -> const SpellDisplay* {
            auto it = spells.find(id);
            return it == spells.end() ? nullptr : &it->second;
        };
        c.home_text = []() -> std::optional<std::string> { return "Goldshire"; };
        c.global_string = [this](std::string_view key) -> std::optional<std::string> {
            auto it = strings.find(key);
            if (it == strings.end()) return std::nullopt;
            return it->second;
        };
        c.printf = test_printf;
        // The pointer is chosen when the context is built, so changing with_ranges affects later
        // run calls but not a context already held.
        c.ranges = with_ranges ? &range_rows : nullptr;
        return c;
    }
    std::string run(std::string_view tmpl, const SpellDisplay& spell) { return substitute(tmpl, spell, context()); }
};

SpellDisplay points_spell(int32_t base, int32_t dice, int32_t sides) {
    SpellDisplay s;
    s.id = 1;
    s.effect_base_points[0] = base;
    s.effect_base_dice[0] = dice;
    s.effect_die_sides[0] = sides;
    return s;
}

TEST(SpellTokens, PointValuesAndSpreads) {
    Fixture f;
    EXPECT_EQ(f.run("Deals $s1 damage.", points_spell(9, 1, 1)), "Deals 10 damage.");
    // The low end is 9 + 1 = 10 and the high end 9 + 11 = 20. When both ends are equal, as in the
    // case above, a single number is printed instead of the spread template.
    EXPECT_EQ(f.run("$s1", points_spell(9, 1, 11)), "10 to 20");
    EXPECT_EQ(f.run("$m1-$M1", points_spell(9, 1, 11)), "10-20");
    EXPECT_EQ(f.run("$/10;s1", points_spell(99, 1, 1)), "10");
    // 105 / 10 is 10.5: lowercase s prints only the whole part, uppercase S keeps the fraction.
    EXPECT_EQ(f.run("$/10;s1", points_spell(104, 1, 1)), "10");
    EXPECT_EQ(f.run("$/10;S1", points_spell(104, 1, 1)), "10.5");
    EXPECT_EQ(f.run("$*2;s1", points_spell(4, 1, 1)), "10");
    // A damage effect whose values quantize to 0.4 and 0.6 rounds to 0 and 1.
    SpellDisplay dmg;
    dmg.effect_kinds[0] = 2;
    dmg.effect_base_points[0] = 0;
    dmg.effect_points_per_level[0] = 0.4f;
    dmg.effect_die_sides[0] = 0;
    dmg.effect_base_dice[0] = 0;
    // The points grow by 0.4 per level, so the fixture's usual level 60 would give 24 and hide the
    // rounding.
    f.caster = 5;  // level 1
    EXPECT_EQ(f.run("$s1", dmg), "0 to 1");
}

TEST(SpellTokens, Durations) {
    Fixture f;
    SpellDisplay s;
    s.duration_id = 5;
    f.durations.insert(5, {30000, 0, 30000});
    // The _P1 key has no template: the plain one is used.
    EXPECT_EQ(f.run("$d", s), "30 sec");
    f.durations.insert(5, {1500, 0, 1500});
    // 1500 ms is not a whole number of seconds, so the template with one decimal is used in place
    // of the integer one.
    EXPECT_EQ(f.run("$d", s), "1.5 sec");
    f.durations.insert(5, {60000, 0, 60000});
    EXPECT_EQ(f.run("$d", s), "1 min");
    f.durations.insert(5, {-1, 0, 0});
    EXPECT_EQ(f.run("$d", s), "until cancelled");
    s.duration_id = 6;  // no row: endless
    EXPECT_EQ(f.run("$d", s), "until cancelled");
    // A level below base_level shortens it; the per-level arithmetic wraps instead of overflowing.
    s.duration_id = 7;
    s.base_level = 70;
    f.durations.insert(7, {30000, 1000, 60000});
    // Level 60 is 10 below base_level, and the difference stays negative: 30000 - 10 × 1000 =
    // 20000 ms.
    EXPECT_EQ(f.run("$d", s), "20 sec");
    f.durations.insert(7, {30000, INT32_MAX, INT32_MAX});
    // Ten times INT32_MAX does not fit, and the resulting text is not checked, only that the call
    // gets through.
    EXPECT_NO_FATAL_FAILURE(f.run("$d", s));
}

TEST(SpellTokens, WordFormsFollowTheLastNumber) {
    Fixture f;
    SpellDisplay s;
    s.duration_id = 1;
    f.durations.insert(1, {1000, 0, 1000});
    // The duration printed just before leaves 1 as the last number, which picks the singular; the
    // 2 below picks the plural.
    EXPECT_EQ(f.run("$d $lsecond:seconds;", s), "1 sec second");
    f.durations.insert(1, {2000, 0, 2000});
    EXPECT_EQ(f.run("$d $lsecond:seconds;", s), "2 sec seconds");
    // With no number printed yet, the plural form is used.
    EXPECT_EQ(f.run("$lsecond:seconds; left", s), "seconds left");
    EXPECT_EQ(f.run("$gis:are;", s), "is");
}

TEST(SpellTokens, UnresolvedTokensStayAsWritten) {
    Fixture f;
    SpellDisplay s;
    struct Case {
        const char* in;
        const char* out;
    };
    // An unknown letter or spell id leaves the token as written, while digits or an operator with
    // no letter after them are swallowed and only the dollar sign remains. The accented letter
    // takes more than one byte and must come through whole.
    const Case cases[] = {
        {"$12345a1", "$12345a1"}, {"$c", "$c"},         {"$ x", "$ x"},       {"cost $", "cost $"},
        {"cost $12", "cost $"},   {"$/10;", "$"},       {"$99999999999s1", "0"},  // too big for an id: the template's own spell
        {"$é", "$é"},             {"$k2 and $w", "$k2 and $w"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.run(c.in, s), c.out) << c.in;
    EXPECT_EQ(f.run("", s), "");
}

TEST(SpellTokens, OtherLettersAndOtherSpells) {
    Fixture f;
    SpellDisplay s;
    s.proc_flags = 0x1;
    s.proc_chance = 15;
    s.proc_charges = 3;
    s.effect_amplitudes = {3000, 0, 0};
    s.effect_radius_ids = {0, 9, 0};
    s.effect_misc_values = {-4, 0, 0};
    s.stack_amount = 5;
    s.max_target_level = 62;
    s.effect_chain_targets = {0, 0, 4};
    s.max_affected_targets = 7;
    s.damage_multipliers = {0.5f, 0, 0};
    f.radii.insert(9, {8.0f, 0, 0});
    f.range_rows.insert(1, {0.0f, 30.0f, 0});
    // With bit 0 of proc_flags set, $t1 does not come from the amplitude; once it is cleared
    // below, 3000 ms prints as 3.
    EXPECT_EQ(f.run("$t1", s), "5");
    s.proc_flags = 0;
    // The digit after a letter is the effect slot counted from 1: $a2 reads radius id 9 from slot
    // 1 and $x3 the chain targets in slot 2.
    EXPECT_EQ(f.run("$t1 $h% $n $a2 $q1 $u $v $x3 $i $z", s), "3 15% 3 8 -4 5 62 4 7 Goldshire");
    EXPECT_EQ(f.run("$r yd", s), "30.0 yd");  // range id 0 reads row 1
    // The second token multiplies first, 0.5 × 3 = 1.5, and prints it as the whole number 2.
    EXPECT_EQ(f.run("$f1 $*3;F1", s), "0.5 2");
    f.with_ranges = false;
    // Without a range table the token cannot be resolved and stays as written.
    EXPECT_EQ(f.run("$r", s), "$r");

    SpellDisplay other = points_spell(19, 1, 1);
    other.id = 77;
    f.spells[77] = other;
    // The number before the letter selects spell 77 through spell_lookup, so the points are 19 + 1
    // = 20 and not those of the template's own spell.
    EXPECT_EQ(f.run("$77s1", s), "20");
}

// Changes just two operations, so each expectation shows which one was asked for: op 1 doubles the
// duration and op 8 raises the points to 110 percent.
struct DoubleMods : SpellMods {
    int32_t apply_int(const SpellDisplay&, uint8_t op, int32_t v) const override { return op == 1 ? v * 2 : v; }
    float apply_float(const SpellDisplay&, uint8_t, float v) const override { return v; }
    float apply_soft(const SpellDisplay&, uint8_t op, float v) const override {
        return op == 8 ? soft_float::modify(v, 0, 110) : v;
    }
};

TEST(SpellTokens, ModifiersUnlessSuppressed) {
    Fixture f;
    DoubleMods mods;
    // The context is kept here so that mods and suppress_mods can be set on it; run would build a
    // new one without them.
    auto ctx = f.context();
    ctx.mods = &mods;
    // 100 × 110% is 109.99999 in the client's arithmetic; quantizing prints 110.
    EXPECT_EQ(substitute("$s1", points_spell(99, 1, 1), ctx), "110");
    SpellDisplay d;
    d.duration_id = 1;
    f.durations.insert(1, {10000, 0, 10000});
    EXPECT_EQ(substitute("$d", d, ctx), "20 sec");
    ctx.suppress_mods = true;
    // Suppression brings the points back to 100. This spell has duration id 0, which has no row,
    // hence the endless text.
    EXPECT_EQ(substitute("$s1 $d", points_spell(99, 1, 1), ctx), "100 until cancelled");
    EXPECT_EQ(substitute("$d", d, ctx), "10 sec");
}

}  // namespace
}  // namespace quarnel_formats::spells::tokens
