// The death functions: the readers of the game side's snapshot and the request queue.
#include "quarnel_ui/script/death/death.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::death::DeathAction;
using quarnel_ui::script::death::DeathUiState;
using DeathHost = quarnel_ui::script::testing::EvalHost;

// Gathers seven readers into one chunk so each check compares the whole snapshot at once. Each
// value goes through tostring, so a nil or a boolean shows up as a word in the comma-joined
// result.
constexpr const char* death_readers =
    "return tostring(GetReleaseTimeRemaining()), tostring(GetCorpseRecoveryDelay()), "
    "tostring(ResurrectHasSickness()), tostring(ResurrectHasTimer()), tostring(CheckSpiritHealerDist()), "
    "tostring(GetResSicknessDuration()), tostring(HasSoulstone())";

TEST(DeathApi, ReadersFollowTheStoredSnapshot) {
    DeathHost h;
    // Before the first store the host must answer like an empty state: -1 for a missing release
    // timer, 0 for the delay, false for the flags and nil for the texts.
    EXPECT_EQ(h.eval(death_readers), "-1,0,false,false,false,nil,nil");
    DeathUiState state;
    state.res_sickness_duration = "10 Min";
    state.soulstone = "Use Soulstone";
    // 12.25 and 30 have exact float values, so the printed numbers match without rounding digits.
    state.release_time_left = 12.25f;
    state.corpse_recovery_delay = 30.0f;
    state.res_has_sickness = true;
    state.res_has_timer = true;
    state.near_spirit_healer = true;
    h.host.set_death(state);
    EXPECT_EQ(h.eval(death_readers), "12.25,30,true,true,true,10 Min,Use Soulstone");
    // Replaced whole: the next store without texts or timer reads as absent again, whatever the arguments.
    h.host.set_death(DeathUiState{});
    EXPECT_EQ(h.eval("return tostring(GetReleaseTimeRemaining(1, 2)), tostring(HasSoulstone('x'))"), "-1,nil");
    // Texts keep their bytes.
    state.soulstone = std::string("a\0\xff", 3);
    // The text was built with an explicit length of 3, because a plain literal would end at the
    // zero byte. The script then checks the length and single bytes, so a cut or re-encoded text
    // fails.
    h.host.set_death(state);
    EXPECT_EQ(h.eval("local s = HasSoulstone() return #s, string.byte(s, 2), string.byte(s, 3)"), "3,0,255");
}

TEST(DeathApi, TimesAreClampedAndTheCorpseDelayRoundedUp) {
    struct Case {
        // No value and a negative value are different cases: without a timer the reader gives -1,
        // while a timer that ran below zero gives 0.
        std::optional<float> release;
        float corpse;
        const char* want;  // GetReleaseTimeRemaining, GetCorpseRecoveryDelay
    };
    // The release time keeps its fraction, so 12.25 stays 12.25. The corpse delay goes up to the
    // next whole second: 2.2 gives 3 and even 0.001 gives 1, so a running delay does not read as
    // 0. NaN reads as 0 in both.
    const Case cases[] = {
        {std::nullopt, 0.0f, "-1,0"},
        {-3.5f, -4.0f, "0,0"},
        {12.25f, 2.2f, "12.25,3"},
        {0.0f, 30.0f, "0,30"},
        {std::nanf(""), std::nanf(""), "0,0"},
        {0.5f, 0.001f, "0.5,1"},
    };
    DeathHost h;
    for (const Case& c : cases) {
        DeathUiState state;
        state.release_time_left = c.release;
        state.corpse_recovery_delay = c.corpse;
        // The host is shared by the cases, which works because each store replaces both times.
        h.host.set_death(state);
        EXPECT_EQ(h.eval("return GetReleaseTimeRemaining(), GetCorpseRecoveryDelay()"), c.want)
            << (c.release ? *c.release : -99.0f) << " " << c.corpse;
    }
}

TEST(DeathApi, RequestsQueueEveryCallInOrder) {
    DeathHost h;
    ASSERT_TRUE(h.host.run("RepopMe() RepopMe() AcceptResurrect()"));
    // The repeated RepopMe must show up as two Release entries, so equal neighbours are not
    // folded. The second take finds nothing because the first one emptied the queue.
    EXPECT_EQ(h.host.take_death_actions(),
              (std::vector<DeathAction>{DeathAction::Release, DeathAction::Release, DeathAction::AcceptResurrect}));
    EXPECT_TRUE(h.host.take_death_actions().empty());
    // Every request function, arguments ignored, without a result and regardless of the snapshot.
    ASSERT_TRUE(h.host.run("UseSoulstone('x') AcceptXPLoss() DeclineResurrect({}) AcceptResurrect() "
                           "RetrieveCorpse(1) RepopMe(nil)"));
    EXPECT_EQ(h.host.take_death_actions(),
              (std::vector<DeathAction>{DeathAction::UseSoulstone, DeathAction::AcceptXpLoss,
                                        DeathAction::DeclineResurrect, DeathAction::AcceptResurrect,
                                        DeathAction::RetrieveCorpse, DeathAction::Release}));
    // Zero results is stricter than a nil result, which would count as one.
    EXPECT_EQ(h.host.arity("RepopMe()"), 0u);
    // Pins the number behind the enumerator, so inserting or reordering actions ahead of it fails
    // here.
    EXPECT_EQ(static_cast<int>(DeathAction::UseSoulstone), 5);
}

}  // namespace
