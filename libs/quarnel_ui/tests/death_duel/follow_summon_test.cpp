// The follow requests and the summon confirmation functions.
#include "quarnel_ui/script/follow/follow.hpp"
#include "quarnel_ui/script/summon/summon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/follow/state.hpp"
#include "quarnel_ui/script/summon/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::follow::FollowRequest;
using quarnel_ui::script::summon::SummonConfirmUiState;
using FollowHost = quarnel_ui::script::testing::EvalHost;

// Builds the expected request for a follow by name; the inner braces pick the ByName alternative
// over Unit.
FollowRequest by_name(std::string name, bool exact) { return {FollowRequest::ByName{std::move(name), exact}}; }

TEST(FollowApi, ExactFlagIsFalseOnlyForNothingFalseAndZero) {
    struct Case {
        const char* call;
        bool exact;
    };
    // The flag does not follow Lua's own truth rule, in which 0 is true. Here numeric zero counts
    // as false, -0.0 included because it equals 0, while NaN equals nothing and so is true.
    // Strings are not converted, so '0' and 'no' both mean exact.
    const Case cases[] = {
        {"FollowByName('Name')", false},        {"FollowByName('Name', nil)", false},
        {"FollowByName('Name', false)", false}, {"FollowByName('Name', 0)", false},
        {"FollowByName('Name', -0.0)", false},  {"FollowByName('Name', 1)", true},
        {"FollowByName('Name', true)", true},   {"FollowByName('Name', 'no')", true},
        {"FollowByName('Name', '0')", true},    {"FollowByName('Name', 0/0)", true},
        {"FollowByName('Name', {})", true},     {"FollowByName('Name', GetTime)", true},
    };
    FollowHost h;
    for (const Case& c : cases) {
        ASSERT_TRUE(h.host.run(c.call)) << c.call;
        // Comparing with a list of one element also proves that each call queued a single request
        // and that the previous case left none behind.
        EXPECT_EQ(h.host.take_follow_requests(), std::vector<FollowRequest>{by_name("Name", c.exact)}) << c.call;
    }
}

TEST(FollowApi, RequestsAreTakenInCallOrderAndTextsChecked) {
    FollowHost h;
    ASSERT_TRUE(h.host.run("FollowUnit('target') FollowByName('Name') FollowUnit(12, 'x') FollowUnit('') "
                           "FollowByName(7, 1)"));
    // Numbers become text, so 12 is the unit "12" and 7 the name "7". An empty unit is queued as
    // it is, and a missing second argument means not exact.
    const std::vector<FollowRequest> want = {
        {FollowRequest::Unit{"target"}}, by_name("Name", false), {FollowRequest::Unit{"12"}},
        {FollowRequest::Unit{""}},       by_name("7", true),
    };
    EXPECT_EQ(h.host.take_follow_requests(), want);
    EXPECT_TRUE(h.host.take_follow_requests().empty());

    // Besides missing and wrongly typed arguments, texts that are not valid UTF-8 raise here: the
    // lone byte 255, and 192 128, an overlong form. The duel functions accept such a byte, so the
    // two checks must not be merged.
    const char* failing[] = {"FollowUnit()", "FollowUnit(nil)", "FollowUnit({})", "FollowUnit('\\255')",
                             "FollowByName()", "FollowByName(true, true)", "FollowByName('\\192\\128')"};
    for (const char* call : failing) {
        const std::string got = h.eval(call);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << call;
        EXPECT_NE(got.find("bad argument #1"), std::string::npos) << call << ": " << got;
        EXPECT_TRUE(h.host.take_follow_requests().empty()) << call;
    }
}

constexpr const char* summon_readers =
    "return GetSummonConfirmSummoner(), GetSummonConfirmAreaName(), GetSummonConfirmTimeLeft()";

TEST(SummonApi, ReadersShowTheStoredSnapshotInWholeSeconds) {
    FollowHost h;
    // Asks for the types because an empty string and nil are different answers to a script. Before
    // the first snapshot both texts must already be strings.
    EXPECT_EQ(h.eval("return type(GetSummonConfirmSummoner()), type(GetSummonConfirmAreaName())"), "string,string");
    EXPECT_EQ(h.eval(summon_readers), ",,0");
    struct Case {
        uint32_t ms;
        const char* seconds;
    };
    // Milliseconds are cut down to whole seconds, not rounded: 1999 gives 1 and 59999 gives 59.
    // The largest 32-bit value gives 4294967, which fails if the conversion wraps or goes through
    // a signed type.
    const Case cases[] = {{0, "0"}, {999, "0"}, {1000, "1"}, {1999, "1"}, {59999, "59"}, {4294967295u, "4294967"}};
    for (const Case& c : cases) {
        h.host.set_summon_confirm(SummonConfirmUiState{"Aldra", "Shattrath City", c.ms});
        EXPECT_EQ(h.eval(summon_readers), std::string("Aldra,Shattrath City,") + c.seconds) << c.ms;
    }
    // An equal snapshot changes nothing; one differing only in its time replaces the stored one.
    h.host.set_summon_confirm(SummonConfirmUiState{"Aldra", "Shattrath City", 4294967295u});
    EXPECT_EQ(h.eval(summon_readers), "Aldra,Shattrath City,4294967");
    h.host.set_summon_confirm(SummonConfirmUiState{"Aldra", "Shattrath City", 30000});
    EXPECT_EQ(h.eval(summon_readers), "Aldra,Shattrath City,30");
    h.host.set_summon_confirm(SummonConfirmUiState{"", "Ironforge", 30000});
    // An empty summoner does not blank the rest: the area and the 30 seconds still come through.
    EXPECT_EQ(h.eval(summon_readers), ",Ironforge,30");
}

TEST(SummonApi, ConfirmationsAreCountedUntilTaken) {
    FollowHost h;
    EXPECT_EQ(h.host.take_summon_confirms(), 0u);
    ASSERT_TRUE(h.host.run("ConfirmSummon() ConfirmSummon('x') ConfirmSummon()"));  // no summon pending: counted anyway
    // Three calls give a count of 3, with the argument ignored. Taking the count also resets it,
    // so the next take gives 0.
    EXPECT_EQ(h.host.take_summon_confirms(), 3u);
    EXPECT_EQ(h.host.take_summon_confirms(), 0u);
    EXPECT_EQ(h.host.arity("ConfirmSummon()"), 0u);
    // The result count above was found by running the call, which left one confirmation to take.
    EXPECT_EQ(h.host.take_summon_confirms(), 1u);
}

}  // namespace
