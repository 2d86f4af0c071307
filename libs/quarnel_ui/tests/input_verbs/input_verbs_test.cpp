// The movement and input verbs over a full host: what they queue inside and outside a binding's
// command, the zoom amounts, mouse-look, the targeting calls, and the binding depth's return after
// a failing command.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/input_verbs/state.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using input_verbs::BindingInput;
using input_verbs::Movement;
using Inputs = std::vector<BindingInput>;

// Only the name, body and release flag are filled in; the other fields keep their defaults. With
// run_on_up set, the release runs the body as well as the press, which TURNLEFT below relies on to
// queue its stop.
bindings_xml::Binding command(std::string name, std::string body, bool run_on_up = false) {
    bindings_xml::Binding b;
    b.name = std::move(name);
    b.body = std::move(body);
    b.run_on_up = run_on_up;
    return b;
}

// Reads the depth straight from the model. The tests expect 0 whenever no command is running,
// after failed commands too.
uint32_t depth(UiScript& host) { return host.model_mut()->input->binding_depth; }

TEST(InputVerbs, MovementActsOnlyInsideABinding) {
    EvalHost h;
    // Outside a binding these verbs neither raise nor return a value. The calls are dropped
    // quietly, so only the empty queue shows that they were refused.
    EXPECT_EQ(h.eval("MoveForwardStart(); Jump(); ToggleRun(); ToggleAutoRun(); StrafeLeftStop()"), "");
    EXPECT_TRUE(h.host.take_binding_input().empty());

    // A body can run without being registered. The records come out in call order, and the stop is
    // queued although no start came before it: the verbs do not pair starts with stops.
    ASSERT_TRUE(h.host.run_binding("MoveForwardStart(); CameraOrSelectOrMoveStop(); Jump(); ToggleAutoRun()"));
    EXPECT_EQ(h.host.take_binding_input(),
              (Inputs{{BindingInput::MoveStart{Movement::Forward}},
                      {BindingInput::MoveStop{Movement::CameraOrSelectOrMove}},
                      {BindingInput::Jump{}},
                      {BindingInput::ToggleAutoRun{}}}));

    // A command run on up: the press and the release each leave their record.
    h.host.register_bindings({command("TURNLEFT", "if keystate == 'down' then TurnLeftStart() else TurnLeftStop() end",
                                      true)});
    // An error and a command that did not run both end up as false here, so the check passes only
    // on a real success. The lower-case name in the release below finds the same binding, as names
    // match without regard to case.
    EXPECT_EQ(h.host.execute_binding("TURNLEFT", true).value_or(false), true);
    EXPECT_EQ(h.host.execute_binding("turnleft", false).value_or(false), true);
    EXPECT_EQ(h.host.take_binding_input(),
              (Inputs{{BindingInput::MoveStart{Movement::TurnLeft}}, {BindingInput::MoveStop{Movement::TurnLeft}}}));
    // Taking the queue drains it, so a second take finds nothing.
    EXPECT_TRUE(h.host.take_binding_input().empty());
    EXPECT_EQ(depth(h.host), 0u);

    // Posture, sheathing and zoom act from anywhere.
    EXPECT_EQ(h.eval("SitOrStand(); ToggleSheath(); CameraZoomOut(-2)"), "");
    // The negative amount is passed on with its sign: -2 stays a zoom out of -2 and is not turned
    // into a zoom in of 2.
    EXPECT_EQ(h.host.take_binding_input(),
              (Inputs{{BindingInput::SitOrStand{}}, {BindingInput::ToggleSheath{}}, {BindingInput::ZoomOut{-2.0f}}}));
}

TEST(InputVerbs, TheDepthComesBackAfterAFailingCommand) {
    EvalHost h;
    // BROKEN queues a start before it raises, so the test can see that earlier records survive an
    // error. OUTER catches that error with pcall and carries on, then keeps its view of keystate
    // in a global for a later eval.
    h.host.register_bindings({command("BROKEN", "MoveForwardStart(); error('stuck')"),
                              command("OUTER", "pcall(RunBinding, 'BROKEN'); MoveBackwardStart(); "
                                               "inner = tostring(keystate)")});
    auto broken = h.host.execute_binding("BROKEN", true);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("stuck"), std::string::npos);
    EXPECT_EQ(depth(h.host), 0u);
    // This stop runs outside any binding and must be dropped. Had the failed command left the
    // depth above 0, a MoveStop would follow the MoveStart in the list below.
    EXPECT_EQ(h.eval("MoveForwardStop()"), "");
    EXPECT_EQ(h.host.take_binding_input(), (Inputs{{BindingInput::MoveStart{Movement::Forward}}}));

    // An error raised through RunBinding inside a command leaves the command's depth standing.
    EXPECT_EQ(h.host.execute_binding("OUTER", true).value_or(false), true);
    // The Backward record is queued after the inner failure, so the depth must have come back to
    // OUTER's own level. Resetting it to 0 on error would lose this record.
    EXPECT_EQ(h.host.take_binding_input(), (Inputs{{BindingInput::MoveStart{Movement::Forward}},
                                                   {BindingInput::MoveStart{Movement::Backward}}}));
    EXPECT_EQ(h.shown("return inner"), "nil");  // the inner run cleared keystate
    EXPECT_EQ(depth(h.host), 0u);

    // The missing parenthesis stops the chunk from compiling, so nothing runs and nothing is
    // queued. The next call fails while running instead, and both paths must leave the depth at 0.
    const Step syntax = h.host.run_binding("MoveForwardStart(");
    EXPECT_FALSE(syntax);
    EXPECT_EQ(depth(h.host), 0u);
    EXPECT_FALSE(h.host.run_binding("error('again')"));
    EXPECT_EQ(depth(h.host), 0u);
}

TEST(InputVerbs, ZoomAmounts) {
    EvalHost h;
    struct Case {
        const char* call;
        // No amount means that the call must queue nothing, though it still must not raise.
        std::optional<float> amount;
    };
    // A missing argument, nil, a table or a text that is no number gives the default of 1, while
    // an explicit 0 stays 0. Numeric text is converted, surrounding spaces included. 1e300 does
    // not fit a float and 0/0 is not a number, so neither leaves a record.
    const Case cases[] = {
        {"CameraZoomIn()", 1.0f},         {"CameraZoomIn(nil)", 1.0f},  {"CameraZoomIn('2.5')", 2.5f},
        {"CameraZoomIn('far')", 1.0f},    {"CameraZoomIn({})", 1.0f},   {"CameraZoomIn(0)", 0.0f},
        {"CameraZoomIn(1e300)", std::nullopt}, {"CameraZoomIn(0/0)", std::nullopt}, {"CameraZoomIn(' 3 ')", 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.eval(c.call), "") << c.call;
        // Taken in each round, so that a record from one case cannot be counted in the next.
        const Inputs got = h.host.take_binding_input();
        if (c.amount) {
            EXPECT_EQ(got, (Inputs{{BindingInput::ZoomIn{*c.amount}}})) << c.call;
        } else {
            EXPECT_TRUE(got.empty()) << c.call;
        }
    }
}

TEST(InputVerbs, MouselookTargetingAndInertVerbs) {
    EvalHost h;
    EXPECT_EQ(h.shown("return IsMouselooking()"), "nil");
    EXPECT_EQ(h.eval("MouselookStart(); return IsMouselooking()"), "1");
    EXPECT_EQ(h.host.take_mouselook_calls(), (std::vector<bool>{true}));
    // The host can change the held state itself. That changes what IsMouselooking answers but adds
    // no mouse-look call: the last take in this group holds only the false from MouselookStop.
    h.host.set_turn_or_action_held(false);
    EXPECT_EQ(h.shown("return IsMouselooking()"), "nil");
    h.host.set_turn_or_action_held(true);
    EXPECT_EQ(h.shown("local was = IsMouselooking(); MouselookStop(); return was, IsMouselooking()"), "1,nil");
    EXPECT_EQ(h.host.take_mouselook_calls(), (std::vector<bool>{false}));

    // The optional argument counts by Lua truth: missing or nil gives false, while 1 and 'yes'
    // give true.
    EXPECT_EQ(h.eval("TargetNearestEnemy(); TargetNearestFriend(1); TargetNearestPartyMember(nil); "
                     "TargetNearestRaidMember('yes'); TargetLastTarget(); AttackTarget()"),
              "");
    using calls::NearestMode;
    EXPECT_EQ(h.host.take_target_nearest_requests(),
              (std::vector<std::pair<NearestMode, bool>>{{NearestMode::Enemy, false},
                                                         {NearestMode::Friend, true},
                                                         {NearestMode::PartyMember, false},
                                                         {NearestMode::RaidMember, true}}));
    // These two verbs go to the general script calls and not to the nearest-target requests. The
    // size is asserted first because the lines below index into the list.
    const auto rest = h.host.take_script_calls();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<calls::ScriptCall::TargetLastTarget>(rest[0].call));
    EXPECT_TRUE(std::holds_alternative<calls::ScriptCall::AttackTarget>(rest[1].call));

    // The fallback of 99 makes an error fail the check, so it cannot pass for zero results.
    EXPECT_EQ(h.host.arity("PitchUpStart(1, 2, 3)").value_or(99), 0u);
    // Arguments of any type are accepted and ignored. Both queues were drained earlier, so
    // anything found below would come from these calls.
    EXPECT_EQ(h.eval("MoveViewInStart(); MoveViewDownStop('x'); ToggleMouseMove({})"), "");
    EXPECT_TRUE(h.host.take_binding_input().empty());
    EXPECT_TRUE(h.host.take_script_calls().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
