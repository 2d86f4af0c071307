// The duel functions and the game side's duel queue.
#include "quarnel_ui/script/duel/duel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/duel/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::duel::DuelRequest;
using Kind = DuelRequest::Kind;
using DuelHost = quarnel_ui::script::testing::EvalHost;

TEST(DuelApi, ScriptsAndTheGameSideShareOneQueueInCallOrder) {
    DuelHost h;
    ASSERT_TRUE(h.host.run("AcceptDuel() CancelDuel('ignored')"));
    // The game side adds its request between two script runs. Only a single shared queue can put
    // it third, after Accept and Cancel and ahead of the script's own challenges.
    h.host.queue_duel_request(DuelRequest{Kind::Start, "Typed"});
    ASSERT_TRUE(h.host.run("StartDuel(42) StartDuel('Name', 'more') StartDuel('') StartDuelUnit('party1') "
                           "StartDuelUnit(' not a token ') StartDuel('\\255')"));
    // Names are stored as given: the number 42 becomes its text, the empty name and the outer
    // spaces stay, and the lone byte 0xff is accepted although it is not valid UTF-8. Extra
    // arguments leave no trace.
    const std::vector<DuelRequest> want = {
        {Kind::Accept, ""},          {Kind::Cancel, ""},          {Kind::Start, "Typed"},
        {Kind::Start, "42"},         {Kind::Start, "Name"},       {Kind::Start, ""},
        {Kind::StartUnit, "party1"}, {Kind::StartUnit, " not a token "}, {Kind::Start, "\xff"},
    };
    EXPECT_EQ(h.host.take_duel_requests(), want);
    EXPECT_TRUE(h.host.take_duel_requests().empty());
    EXPECT_EQ(h.host.arity("AcceptDuel()"), 0u);
    EXPECT_EQ(h.host.arity("StartDuel('x')"), 0u);
    // Counting the results runs the call as well, so the requests left by the two checks are
    // drained here.
    h.host.take_duel_requests();
}

TEST(DuelApi, ChallengesWithoutATextRaiseAndQueueNothing) {
    // Only the first argument counts: in StartDuel(true, 'Name') the later string does not stand
    // in for it. GetTime is passed uncalled, as a function value.
    const char* calls[] = {
        "StartDuel()", "StartDuel(nil)", "StartDuel({})", "StartDuel(true, 'Name')", "StartDuelUnit()", "StartDuelUnit(GetTime)",
    };
    DuelHost h;
    for (const char* call : calls) {
        const std::string got = h.eval(call);
        EXPECT_NE(got.find("error: "), std::string::npos) << call;
        EXPECT_NE(got.find("bad argument #1"), std::string::npos) << call << ": " << got;
        // A call that raises must leave no half-made request. The shared host also needs an empty
        // queue before the next case.
        EXPECT_TRUE(h.host.take_duel_requests().empty()) << call;
    }
}

}  // namespace
