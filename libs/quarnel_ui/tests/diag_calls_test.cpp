// The script-call queue's order across takes and requeues.
#include "quarnel_ui/script/calls.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using quarnel_ui::script::calls::ScriptCall;
using quarnel_ui::script::calls::ScriptCallQueue;
using quarnel_ui::script::calls::SelectionRequest;
using Calls = std::vector<ScriptCall>;

// The four calls differ in kind or content, so comparing lists exposes a swapped, lost or doubled
// entry.
const ScriptCall call_a{ScriptCall::Select{SelectionRequest{SelectionRequest::TargetUnit{"party1"}}}};
const ScriptCall call_b{ScriptCall::CastSpell{133, false}};
const ScriptCall call_c{ScriptCall::UseContainerItem{-1, 4}};
const ScriptCall call_d{ScriptCall::PetOrder{0x07000001}};

TEST(DiagScriptCalls, TakeEmptiesTheQueueAndRequeuedCallsGoInFront) {
    ScriptCallQueue queue;
    for (const ScriptCall& call : {call_a, call_b, call_c}) queue.push(call);
    Calls taken = queue.take();
    EXPECT_EQ(taken, (Calls{call_a, call_b, call_c}));
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.take().empty());

    // The game side applied A; D was queued before it handed B and C back.
    queue.push(call_d);
    // The taken list belongs to the caller, so dropping its first element stands for one applied
    // call and does not touch the queue.
    taken.erase(taken.begin());
    queue.requeue(std::move(taken));
    // D was already waiting when B and C came back, yet they run first because they were called
    // earlier. Appending them would give D, B, C.
    EXPECT_EQ(queue.take(), (Calls{call_b, call_c, call_d}));
}

TEST(DiagScriptCalls, RequeueKeepsBothOrdersWhateverIsEmpty) {
    struct Case {
        Calls queued_since;
        Calls handed_back;
        Calls want;
    };
    // The lists are deliberately not in A to D order, so a queue that sorted or reversed either
    // part would fail. In the last row C, B go ahead of D, A.
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{call_c, call_d}, {}, {call_c, call_d}},
        {{}, {call_b, call_a}, {call_b, call_a}},
        {{call_d, call_a}, {call_c, call_b}, {call_c, call_b, call_d, call_a}},
    };
    for (const Case& c : cases) {
        ScriptCallQueue queue;
        for (const ScriptCall& call : c.queued_since) queue.push(call);
        // Passes a copy, since the case is const and its lists are still needed.
        queue.requeue(c.handed_back);
        EXPECT_EQ(queue.take(), c.want);
    }
}

}  // namespace
