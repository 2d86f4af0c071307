// The one cooldown rule the spellbook, stance, action and pet-bar getters answer by.
#include "quarnel_ui/script/action/cooldown.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using quarnel_ui::script::action::Cooldown;
using quarnel_ui::script::action::cooldown_answer;
using quarnel_ui::script::action::CooldownAnswer;

TEST(CooldownRule, RunningEndedPausedAndAbsent) {
    struct Case {
        std::optional<Cooldown> cooldown;
        double now;
        CooldownAnswer expected;
    };
    const Case cases[] = {
        {std::nullopt, 5.0, {0, 0, 1}},
        {Cooldown{2000, 1500, true}, 3.0, {2.0, 1.5, 1}},
        // start + duration equal to the clock has run out
        {Cooldown{2000, 1500, true}, 3.5, {0, 0, 1}},
        {Cooldown{2000, 1500, false}, 3.0, {2.0, 1.5, 0}},
        // a cooldown that is not enabled keeps its values after its end
        {Cooldown{2000, 1500, false}, 100.0, {2.0, 1.5, 0}},
        // a start before the clock's origin still adds up in seconds
        {Cooldown{-1000, 4000, true}, 2.5, {-1.0, 4.0, 1}},
        {Cooldown{INT64_MAX, UINT32_MAX, true}, 0.0, {double(INT64_MAX) / 1000.0, double(UINT32_MAX) / 1000.0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(cooldown_answer(c.cooldown, c.now), c.expected) << c.now;
}

}  // namespace
