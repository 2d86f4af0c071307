// The rules the aura lists share: the no-timer rule over the spell and its duration row, the
// duration join and the trace switch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_app/interface/ui_aura/rules.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace quarnel_app::ui_aura::rules_test {
namespace {

using quarnel_formats::spells::duration::SpellDuration;

TEST(AuraRules, UntilCancelled) {
    struct Case {
        const char* what;
        bool row;
        std::optional<SpellDuration> duration;
        bool cancelable;
        double expires_at;
        uint32_t effect;
        bool expected;
    };
    // Without a spell row the expiry alone decides. With a row but no duration row the answer is
    // true even at an expiry of 12. A cancelable aura then qualifies by being endless without
    // growth: {-1, 0} does, {-1, 5} does not. One that is not cancelable qualifies by its effect:
    // 35 and 119 do, 6 does not.
    const std::vector<Case> cases = {
        {"no row, no expiry", false, std::nullopt, true, 0, 0, true},
        {"no row, an expiry", false, std::nullopt, true, 12, 0, false},
        {"no duration row", true, std::nullopt, false, 12, 0, true},
        {"endless and cancelable", true, SpellDuration{-1, 0}, true, 0, 0, true},
        {"endless growing and cancelable", true, SpellDuration{-1, 5}, true, 0, 0, false},
        {"endless growing, not cancelable, an area aura", true, SpellDuration{-1, 5}, false, 0, 35, true},
        {"endless growing, not cancelable", true, SpellDuration{-1, 5}, false, 0, 6, false},
        {"timed and cancelable", true, SpellDuration{30000, 0}, true, 12, 129, false},
        {"timed area aura", true, SpellDuration{30000, 0}, false, 12, 119, true},
        {"timed, another effect", true, SpellDuration{30000, 0}, false, 12, 6, false},
    };
    for (const Case& c : cases) {
        quarnel_formats::spells::SpellDisplay row;
        // The effect goes in the third slot and the earlier two keep their defaults, so a rule
        // that looked only at the first slot would fail the area aura cases.
        row.effect_kinds[2] = c.effect;
        // The pointer refers to the optional inside the case itself, which outlives the call; null
        // stands for a spell without a duration row.
        const SpellDuration* duration = c.duration ? &*c.duration : nullptr;
        EXPECT_EQ(until_cancelled(c.row ? &row : nullptr, duration, c.cancelable, c.expires_at), c.expected) << c.what;
    }
}

TEST(AuraRules, AStampJoinsWithinOneSecondBeforeTheAuraShowed) {
    const DurationStamp stamp{20, 120, 100};  // set at 100 for 20 s
    // The stamp came exactly one second before the aura showed, and that limit still counts. It
    // ends at 120, which is 15 seconds after the current 105, so on the script clock at 1000 the
    // expiry becomes 1015.
    EXPECT_EQ(join_duration(&stamp, 101.0, 105, 1000), (std::pair<double, double>{20, 1015}));
    // Half a second later the gap is 1.5, so the stamp belongs to some earlier aura and the result
    // is zero for both duration and expiry, the same as with no stamp.
    EXPECT_EQ(join_duration(&stamp, 101.5, 105, 1000), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(join_duration(nullptr, 100, 105, 1000), (std::pair<double, double>{0, 0}));
}

TEST(AuraRules, TracePeriodIsAPositiveNumberOrOneSecond) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<double> period;
    };
    // Unset means no tracing at all, while an empty value still turns it on at one second. Spaces
    // and tabs around a number are ignored, and "nan" falls back to one second because it is not a
    // positive number.
    const std::vector<Case> cases = {{std::nullopt, std::nullopt}, {"0", 1.0},   {"-3", 1.0}, {"soon", 1.0},
                                     {"", 1.0},                    {" 2.5\t", 2.5}, {"nan", 1.0}};
    for (const Case& c : cases) {
        // The optional is declared outside the branches so that the setting is still in force when
        // the period is read below; a scope opened inside a branch would end before that.
        std::optional<engine::env::ScopedEnv> env;
        if (c.value) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{
                         {"QUARNEL_AURA_TRACE", *c.value}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        EXPECT_EQ(trace_period(), c.period) << (c.value ? *c.value : "unset");
    }
}

// The aura dump reacts to the variable's presence alone.
TEST(AuraRules, AnyValueSwitchesTheDumpOn) {
    quarnel_fixtures::expect_switch_test("QUARNEL_AURA_DUMP", quarnel_fixtures::SwitchTest::Presence, [] { return dump_on(); });
}

}  // namespace
}  // namespace quarnel_app::ui_aura::rules_test
