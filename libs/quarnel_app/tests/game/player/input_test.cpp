// The control loop's input readers: the move axes from the bindings and the mouse latches, the
// autorun toggle and what cancels it, the keyboard turn (both keys, the 0.75 rate) and the look bits.
#include <gtest/gtest.h>

#include <vector>

#include "quarnel_app/game/player/input.hpp"

namespace game_player_input_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::input;
using quarnel_app::bindings::Input;
using I = Input;

// Feeds hand-made bindings, mouse latches and player state into the input readers and compares
// what they return. This helper fills the three lists the readers tell apart: inputs held now,
// inputs that began this frame and inputs that fired. move_axes also changes the player it is
// given, since it switches autorun on and off, while look_input and key_turn are judged by their
// results alone. The last test covers the text that names what holds movement back.
BindingsState held(std::vector<Input> inputs, std::vector<Input> began = {}, std::vector<Input> fired = {}) {
    BindingsState b;
    b.inputs_held = std::move(inputs);
    b.inputs_began = std::move(began);
    b.inputs_fired = std::move(fired);
    return b;
}

TEST(MoveAxes, KeysAndMouseMakeTheAxes) {
    struct Case {
        const char* what;
        std::vector<Input> held;
        bool mouse_steer = false;
        bool right_look = false;  // the camera's look button is the right one
        bool may_act = true;
        int forward, strafe;
        bool turn_keys_strafe, key_turning;
    };
    // The axes are sums and are not limited to 1: TurnRight and StrafeRight under the right look
    // give a strafe of 2. Opposite keys cancel in the same way, 1 - 1 = 0.
    const Case cases[] = {
        {"forward", {I::MoveForward}, false, false, true, 1, 0, false, false},
        {"forward and back cancel", {I::MoveForward, I::MoveBackward}, false, false, true, 0, 0, false, false},
        {"both mouse buttons move forward", {}, true, false, true, 1, 0, true, false},
        {"strafe keys", {I::StrafeLeft}, false, false, true, 0, -1, false, false},
        {"turn keys turn", {I::TurnLeft}, false, false, true, 0, 0, false, true},
        {"both turn keys still count as turning", {I::TurnLeft, I::TurnRight}, false, false, true, 0, 0, false, true},
        {"turn keys strafe under the right look", {I::TurnRight}, false, true, true, 0, 1, true, false},
        {"turn keys plus strafe keys add up", {I::TurnRight, I::StrafeRight}, false, true, true, 0, 2, true, false},
        {"a player who cannot act does not turn", {I::TurnLeft}, false, false, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        camera::CameraControl cc;
        // The right look and the mouse steer are separate inputs, and either one makes the turn
        // keys strafe.
        if (c.right_look) cc.look = camera::LookButton::Right;
        // The fresh player has autorun off, so the forward value comes from the keys and the mouse
        // alone.
        const MoveAxes a = move_axes(held(c.held), {}, p, cc, c.mouse_steer, true, c.may_act);
        EXPECT_EQ(a.forward, c.forward);
        EXPECT_EQ(a.strafe, c.strafe);
        EXPECT_EQ(a.turn_keys_strafe, c.turn_keys_strafe);
        EXPECT_EQ(a.key_turning, c.key_turning);
        // Moving follows the summed axes, so holding forward and back together does not count as
        // moving.
        EXPECT_EQ(a.moving, c.forward != 0 || c.strafe != 0);
    }
}

TEST(MoveAxes, AutorunTogglesAndIsCancelled) {
    struct Case {
        const char* what;
        BindingsState bindings;
        bool mouse_steer = false;
        bool press_flag = false;
        bool allowed = true;
        bool server_ride = false;
        bool autorun_after;
        int forward;
    };
    // What cancels autorun is a press that began this frame, not a key that is merely held.
    // MoveForward held from before therefore adds to autorun, 1 + 1 = 2, while a fresh press ends
    // autorun and leaves 1.
    const Case cases[] = {
        {"keeps running", held({}), false, false, true, false, true, 1},
        {"MoveForward pressed", held({I::MoveForward}, {I::MoveForward}), false, false, true, false, false, 1},
        {"MoveForward held from before", held({I::MoveForward}), false, false, true, false, true, 2},
        {"MoveBackward pressed", held({I::MoveBackward}, {I::MoveBackward}), false, false, true, false, false, -1},
        {"both buttons pressed", held({I::TurnOrAction, I::CameraOrSelectOrMove}, {I::CameraOrSelectOrMove}), true,
         false, true, false, false, 1},
        {"mouse steer with a fresh press", held({}), true, true, true, false, false, 1},
        {"not allowed", held({}), false, false, false, false, false, 0},
        {"server ride", held({}), false, false, true, true, false, 0},
        {"toggled off", held({}, {}, {I::ToggleAutoRun}), false, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        // Every case starts with autorun on; move_axes updates it in place, so the result is read
        // from p after the call.
        p.autorun = true;
        p.server_ride = c.server_ride;
        camera::CameraControl cc;
        // Stands for the fresh press in the mouse-steer case, which has no binding in its lists.
        cc.right_pressed_world = c.press_flag;
        const MoveAxes a = move_axes(c.bindings, {}, p, cc, c.mouse_steer, c.allowed, true);
        EXPECT_EQ(p.autorun, c.autorun_after);
        EXPECT_EQ(a.forward, c.forward);
        // Stays false even where the toggle fires, because there it switches autorun off; the
        // fresh player below shows the other direction.
        EXPECT_FALSE(a.autorun_switched_on);
    }
    Player p;
    const MoveAxes on = move_axes(held({}, {}, {I::ToggleAutoRun}), {}, p, {}, false, true, true);
    EXPECT_TRUE(p.autorun);
    EXPECT_TRUE(on.autorun_switched_on);
    // Autorun already drives the player in the call that switches it on.
    EXPECT_EQ(on.forward, 1);
}

TEST(KeyTurn, BothKeysCancelAndMovingTurnsSlower) {
    struct Case {
        const char* what;
        bool left, right, slowed;
        float want;
    };
    // The full step is 2.5 × 0.2 = 0.5, positive to the left; slowed it is 0.5 × 0.75 = 0.375.
    const Case cases[] = {
        {"left", true, false, false, 0.5f},
        {"right", false, true, false, -0.5f},
        {"both", true, true, false, 0.0f},
        {"left while moving or falling", true, false, true, 0.375f},
    };
    for (const Case& c : cases) {
        // The held flags are set directly, without bindings. With both set the angle is 0,
        // although move_axes still reports the player as turning.
        MoveAxes a;
        a.turn_left_held = c.left;
        a.turn_right_held = c.right;
        EXPECT_FLOAT_EQ(key_turn(a, 2.5f, 0.2f, c.slowed), c.want) << c.what;
    }
}

TEST(LookInput, BitsAndMouseSteer) {
    struct Case {
        const char* what;
        std::vector<Input> held;
        bool right_latch, left_latch, look_flag;
        uint32_t bits;
        bool steer;
    };
    // The look flag adds 0x1, the same bit the right latch gives. The mouse steers in the cases
    // where 0x1 and 0x2 come together, whether from latches, held buttons or the flag. The six
    // keys give one bit each, 0x10 to 0x200, which add up to 0x3F0.
    const Case cases[] = {
        {"nothing", {}, false, false, false, 0, false},
        {"right latch", {}, true, false, false, 0x1, false},
        {"both latches steer", {}, true, true, false, 0x3, true},
        {"left latch alone does not steer", {}, false, true, false, 0x2, false},
        {"left latch with the look flag steers", {}, false, true, true, 0x3, true},
        {"both buttons held", {I::TurnOrAction, I::CameraOrSelectOrMove}, false, false, false, 0x3, true},
        {"keys", {I::MoveForward, I::MoveBackward, I::StrafeLeft, I::StrafeRight, I::TurnLeft, I::TurnRight}, false,
         false, false, 0x3F0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        camera::CameraControl cc;
        cc.right_latched = c.right_latch;
        cc.left_latched = c.left_latch;
        cc.script_mouselook = c.look_flag;
        const LookInput l = look_input(held(c.held), p, cc);
        EXPECT_EQ(l.bits, c.bits);
        EXPECT_EQ(l.mouse_steer, c.steer);
    }
    Player p;
    p.autorun = p.server_ride = p.control_lost = true;
    p.auto_forward = true;
    // No input is held, so these four bits come from the player's own state. One of them, 0x10,
    // also belongs to the key bits above, so it has more than one source.
    EXPECT_EQ(look_input({}, p, {}).bits, 0x10u | 0x1000u | 0x100000u | (1u << 29));
}

TEST(MovementSuppressors, NamesTheFlagsInOrder) {
    Player fresh;
    EXPECT_EQ(fresh.movement_suppressors(), "inactive");
    Player p;
    // A new player starts inactive, which would otherwise head the list.
    p.inactive = false;
    EXPECT_EQ(p.movement_suppressors(), "none");
    p.free_fly = p.rooted = p.reseat_pending = true;
    // Set last but named before reseat-pending: the order of the text is fixed by the function and
    // not by the order in which the flags were raised.
    p.possessed = 7;
    EXPECT_EQ(p.movement_suppressors(), "free-fly,root,possession,reseat-pending");
}

}  // namespace
}  // namespace game_player_input_test_file
