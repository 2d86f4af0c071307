// The arena's input actions: the keyboard and mouse bindings, the wheel's pixel scale, and what the
// gamepads add: dead zones, trigger latches, stick navigation, the focus gate and the move limit.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/platform/input_state.hpp"
#include "quarnel_app/arena/skarrow/gamepad.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"

namespace arena_skarrow_input_test_file {

namespace {

using namespace quarnel_app::skarrow;
using engine::platform::ButtonInput;
using engine::platform::Gamepad;
using engine::platform::GamepadAxis;
using engine::platform::GamepadButton;
using engine::platform::KeyCode;
using engine::platform::MouseButton;
using engine::platform::MouseWheel;
using engine::platform::ScrollUnit;
using input::Actions;
using input::MenuCommand;
using input::MenuKind;

// Keys held since an earlier frame, and keys that went down this frame.
Actions keyboard(std::vector<KeyCode> held, std::vector<KeyCode> down, std::vector<MouseButton> buttons = {},
                 glm::vec2 motion = {}, std::vector<MouseWheel> wheels = {}) {
    ButtonInput<KeyCode> keys;
    for (KeyCode k : held) keys.press(k);
    keys.clear();
    for (KeyCode k : down) keys.press(k);
    ButtonInput<MouseButton> mouse;
    for (MouseButton b : buttons) mouse.press(b);
    return input::read_keyboard_mouse(keys, mouse, motion, wheels);
}

TEST(SkarrowInput, KeyBindings) {
    struct Case {
        const char* name;
        std::vector<KeyCode> down;
        Actions want;
    };
    auto with = [](auto f) {
        Actions a;
        f(a);
        return a;
    };
    const std::vector<Case> cases = {
        {"space jumps", {KeyCode::Space}, with([](Actions& a) { a.jump = true; })},
        {"C frees the camera", {KeyCode::KeyC}, with([](Actions& a) { a.free_look = true; })},
        {"Enter confirms", {KeyCode::Enter}, with([](Actions& a) { a.confirm = true; })},
        {"so does the keypad's Enter", {KeyCode::NumpadEnter}, with([](Actions& a) { a.confirm = true; })},
        {"B opens the bag", {KeyCode::KeyB}, with([](Actions& a) { a.toggle_bag = true; })},
        {"Escape goes back", {KeyCode::Escape}, with([](Actions& a) { a.back = true; })},
        {"F uses the mobility", {KeyCode::KeyF}, with([](Actions& a) { a.use_mobility = true; })},
        {"G toggles the grade", {KeyCode::KeyG}, with([](Actions& a) { a.toggle_grade = true; })},
        {"digit 1 is number 0", {KeyCode::Digit1}, with([](Actions& a) {
             a.digits = {0};
             a.menu_commands = {{MenuKind::Number, 0}};
         })},
        {"digit 9 is number 8", {KeyCode::Digit9}, with([](Actions& a) {
             a.digits = {8};
             a.menu_commands = {{MenuKind::Number, 8}};
         })},
        {"digit 0 and the keypad's digits give nothing", {KeyCode::Digit0, KeyCode::Numpad1}, Actions{}},
        {"Z, X, minus, equal and R", {KeyCode::KeyZ, KeyCode::KeyX, KeyCode::Minus, KeyCode::Equal, KeyCode::KeyR},
         with([](Actions& a) {
             a.menu_commands = {{MenuKind::Previous, 0}, {MenuKind::Next, 0}, {MenuKind::Less, 0}, {MenuKind::More, 0}, {MenuKind::Shuffle, 0}};
         })},
        {"arrows navigate", {KeyCode::ArrowUp, KeyCode::ArrowDown, KeyCode::ArrowLeft, KeyCode::ArrowRight},
         with([](Actions& a) {
             a.move_dir = {0, 0};  // opposite keys cancel
             a.menu_commands = {{MenuKind::Up, 0}, {MenuKind::Down, 0}, {MenuKind::Left, 0}, {MenuKind::Right, 0}};
         })},
        {"W and D navigate and move", {KeyCode::KeyW, KeyCode::KeyD}, with([](Actions& a) {
             a.move_dir = {1, 1};
             a.menu_commands = {{MenuKind::Up, 0}, {MenuKind::Right, 0}};
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboard({}, c.down), c.want);
    }
}

TEST(SkarrowInput, HeldKeysMoveAndOppositeKeysCancel) {
    struct Case {
        std::vector<KeyCode> held;
        glm::vec2 move;
    };
    const Case cases[] = {
        {{KeyCode::KeyA, KeyCode::KeyD}, {0, 0}},
        {{KeyCode::KeyW, KeyCode::KeyD}, {1, 1}},
        {{KeyCode::ArrowLeft, KeyCode::KeyS}, {-1, -1}},
        {{KeyCode::KeyW, KeyCode::ArrowDown, KeyCode::KeyA}, {-1, 0}},
    };
    for (const auto& c : cases) {
        const Actions a = keyboard(c.held, {});
        EXPECT_EQ(a.move_dir, c.move) << c.held.size();
        // Held keys are no presses: no command, no flag.
        EXPECT_TRUE(a.menu_commands.empty());
    }
}

TEST(SkarrowInput, TheSystemKeyStopsCommandsButNotMovementOrTheMouse) {
    for (KeyCode super : {KeyCode::SuperLeft, KeyCode::SuperRight}) {
        const Actions a = keyboard({super, KeyCode::KeyD},
                                   {KeyCode::Enter, KeyCode::Digit3, KeyCode::KeyB, KeyCode::Escape, KeyCode::KeyW, KeyCode::KeyR},
                                   {MouseButton::Right}, {4, -2}, {{ScrollUnit::Line, 0, 1}});
        Actions want;
        want.move_dir = {1, 1};
        want.pointer = true;
        want.turn = {4, -2};
        want.wheel = {1};
        EXPECT_EQ(a, want);
    }
}

TEST(SkarrowInput, WheelPixelsScaleAndLinesStay) {
    const Actions a = keyboard({}, {}, {}, {},
                               {{ScrollUnit::Pixel, 0, 120}, {ScrollUnit::Line, 5, 1}, {ScrollUnit::Pixel, 0, -60}, {ScrollUnit::Line, 0, -3}});
    ASSERT_EQ(a.wheel.size(), 4u);
    EXPECT_FLOAT_EQ(a.wheel[0], 2.4f);
    EXPECT_EQ(a.wheel[1], 1.0f);  // the horizontal amount is ignored
    EXPECT_FLOAT_EQ(a.wheel[2], -1.2f);
    EXPECT_EQ(a.wheel[3], -3.0f);
    EXPECT_FALSE(keyboard({}, {}, {MouseButton::Middle}).pointer);
    EXPECT_TRUE(keyboard({}, {}, {MouseButton::Left}).pointer);
}

// ---- gamepads ----

TEST(SkarrowGamepad, DeadZoneAndSquareStretch) {
    struct Case {
        glm::vec2 in, dead, square;
    };
    const Case cases[] = {
        {{0.15f, 0}, {0, 0}, {0, 0}},
        {{0.1f, -0.1f}, {0, 0}, {0, 0}},
        {{1, 0}, {1, 0}, {1, 0}},
        {{0, -0.575f}, {0, -0.5f}, {0, -0.5f}},
        {{0.70710678f, 0.70710678f}, {0.70710678f, 0.70710678f}, {1, 1}},
        {{2, 0}, {1, 0}, {1, 0}},  // past a full push stays 1
    };
    for (const auto& c : cases) {
        const glm::vec2 d = gamepad::dead_zone(c.in);
        EXPECT_NEAR(d.x, c.dead.x, 1e-5f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(d.y, c.dead.y, 1e-5f) << c.in.x << "," << c.in.y;
        const glm::vec2 s = gamepad::stretch_to_square(d);
        EXPECT_NEAR(s.x, c.square.x, 1e-5f);
        EXPECT_NEAR(s.y, c.square.y, 1e-5f);
    }
}

TEST(SkarrowGamepad, ATriggerFiresOncePerPull) {
    bool latch = false;
    // Pull, ease (still held), pull again, release, pull once more.
    const float values[] = {0.6f, 0.4f, 0.6f, 0.3f, 0.6f, 0.45f, 0.5f, -2.0f, 3.0f};
    const bool fires[] = {true, false, false, false, true, false, false, false, true};
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(gamepad::step_latch(latch, values[i]), fires[i]) << i;
}

// A scripted frame of the pads: buttons are pressed anew each frame (so only `down` counts as
// having gone down), axes as given.
struct Pads {
    std::map<int32_t, Gamepad> pads;
    gamepad::PadBindings bindings;
    gamepad::PadGate gate;
    gamepad::PadMemory memory;

    Gamepad& pad(int32_t id) { return pads[id]; }
    Actions frame(std::vector<engine::platform::WindowFocused> focus = {}, Actions a = {}, float dt = 0.5f) {
        gamepad::read_pads(dt, focus, bindings, gate, memory, pads, a);
        for (auto& [id, p] : pads) p.digital.clear();
        return a;
    }
};

TEST(SkarrowGamepad, BoundButtonsFireTheirActions) {
    struct Case {
        GamepadButton button;
        Actions want;
    };
    auto with = [](auto f) {
        Actions a;
        f(a);
        return a;
    };
    const std::vector<Case> cases = {
        {GamepadButton::South, with([](Actions& a) { a.jump = a.confirm = true; })},
        {GamepadButton::East, with([](Actions& a) { a.use_mobility = true; })},
        {GamepadButton::West, with([](Actions& a) { a.toggle_bag = true; })},
        {GamepadButton::Start, with([](Actions& a) { a.back = true; })},
        {GamepadButton::RightThumb, with([](Actions& a) { a.free_look = true; })},
        {GamepadButton::LeftTrigger, with([](Actions& a) {
             a.wheel = {-1};
             a.menu_commands = {{MenuKind::Less, 0}};
         })},
        {GamepadButton::RightTrigger, with([](Actions& a) {
             a.wheel = {1};
             a.menu_commands = {{MenuKind::More, 0}};
         })},
        {GamepadButton::Select, with([](Actions& a) { a.menu_commands = {{MenuKind::Previous, 0}}; })},
        {GamepadButton::North, with([](Actions& a) { a.menu_commands = {{MenuKind::Next, 0}}; })},
        {GamepadButton::LeftThumb, with([](Actions& a) { a.menu_commands = {{MenuKind::Shuffle, 0}}; })},
        {GamepadButton::Mode, Actions{}},
    };
    for (const auto& c : cases) {
        Pads t;
        t.pad(7).digital.press(c.button);
        EXPECT_EQ(t.frame(), c.want) << int(c.button);
        // Held on: a press is once, a trigger stays latched.
        t.pad(7).digital.press(c.button);
        EXPECT_EQ(t.frame(), Actions{}) << int(c.button);
    }
}

TEST(SkarrowGamepad, SticksMoveTurnAndPointAndTheTotalIsLimited) {
    Pads t;
    t.pad(1).analog[GamepadAxis::LeftStickX] = 0.70710678f;
    t.pad(1).analog[GamepadAxis::LeftStickY] = 0.70710678f;
    t.pad(2).analog[GamepadAxis::RightStickY] = 1.0f;
    Actions keys;
    keys.move_dir = {1, 1};
    keys.turn = {3, 4};
    const Actions a = t.frame({}, keys, 0.5f);
    // (1, 1) from the keys and (1, 1) from the full diagonal give (2, 2), limited to (1, 1).
    EXPECT_NEAR(a.move_dir.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a.move_dir.y, 1.0f, 1e-5f);
    // The right stick turns at 480 a second on top of the mouse, up as the mouse moving down.
    EXPECT_FLOAT_EQ(a.turn.x, 3.0f);
    EXPECT_FLOAT_EQ(a.turn.y, 4.0f + 240.0f);
    EXPECT_TRUE(a.pointer);
    // Two pads each add to the movement; the directional pad counts as a full push.
    Pads two;
    two.pad(1).analog[GamepadAxis::LeftStickX] = 0.575f;
    two.pad(2).digital.press(GamepadButton::DPadDown);
    const Actions b = two.frame();
    EXPECT_NEAR(b.move_dir.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.move_dir.y, -1.0f, 1e-5f);
    EXPECT_FALSE(b.pointer);
    EXPECT_EQ(two.memory.pads.size(), 2u);
    // A pad that goes is forgotten.
    two.pads.erase(1);
    two.frame();
    ASSERT_EQ(two.memory.pads.size(), 1u);
    EXPECT_EQ(two.memory.pads[0].first, 2);
}

TEST(SkarrowGamepad, StickNavigationGivesOneCommandPerPush) {
    Pads t;
    auto stick = [&t](float x, float y) {
        t.pad(3).analog[GamepadAxis::LeftStickX] = x;
        t.pad(3).analog[GamepadAxis::LeftStickY] = y;
        return t.frame().menu_commands;
    };
    using V = std::vector<MenuCommand>;
    EXPECT_EQ(stick(0.9f, 0.2f), (V{{MenuKind::Right, 0}}));
    EXPECT_EQ(stick(0.9f, 0.2f), (V{}));  // held: no repetition
    EXPECT_EQ(stick(0.4f, 0), (V{}));     // settles between 0.35 and 0.5: kept for this frame
    EXPECT_EQ(stick(0.4f, 0), (V{}));     // then forgotten
    EXPECT_EQ(stick(0.9f, 0), (V{{MenuKind::Right, 0}}));
    EXPECT_EQ(stick(0, -0.8f), (V{{MenuKind::Down, 0}}));  // a new direction at once
    EXPECT_EQ(stick(0, 0), (V{}));
    EXPECT_EQ(stick(-0.6f, 0.6f), (V{{MenuKind::Left, 0}}));  // a tie is sideways
    // The directional pad wins over the stick.
    t.pad(3).digital.press(GamepadButton::DPadUp);
    EXPECT_EQ(stick(-0.9f, 0), (V{{MenuKind::Up, 0}}));
    // Two pads keep their own directions.
    t.pad(4).analog[GamepadAxis::LeftStickY] = 1.0f;
    t.pad(3).digital.press(GamepadButton::DPadUp);
    EXPECT_EQ(stick(-0.9f, 0), (V{{MenuKind::Up, 0}}));
}

TEST(SkarrowGamepad, AFocusLossShutsThePadsUntilEveryPadIsIdle) {
    Pads t;
    t.pad(1).digital.press(GamepadButton::South);
    t.frame({{false}});
    EXPECT_TRUE(t.gate.blocked);
    EXPECT_FALSE(t.gate.focused);
    // Focus back, but the button is still held: the gate stays shut and the pad gives nothing.
    t.pad(1).analog[GamepadAxis::LeftStickX] = 1.0f;
    EXPECT_EQ(t.frame({{true}}), Actions{});
    EXPECT_TRUE(t.gate.blocked);
    EXPECT_EQ(t.memory.pads[0].second, gamepad::PadState{});
    // Released, but the stick rests at 0.4: still not idle.
    t.pad(1).digital.release(GamepadButton::South);
    t.pad(1).analog[GamepadAxis::LeftStickX] = 0.4f;
    EXPECT_EQ(t.frame(), Actions{});
    EXPECT_TRUE(t.gate.blocked);
    // At 0.3 the pad is idle: the gate opens at the end of this frame, which still gives nothing.
    t.pad(1).analog[GamepadAxis::LeftStickX] = 0.3f;
    EXPECT_EQ(t.frame(), Actions{});
    EXPECT_FALSE(t.gate.blocked);
    t.pad(1).digital.press(GamepadButton::South);
    EXPECT_TRUE(t.frame().jump);
    // An open gate without the focus gives nothing either.
    t.pad(1).digital.release(GamepadButton::South);
    t.frame();
    t.gate.focused = false;
    t.pad(1).digital.press(GamepadButton::South);
    EXPECT_EQ(t.frame(), Actions{});
    // Without any pad the gate opens too.
    Pads none;
    none.frame({{false}});
    EXPECT_FALSE(none.gate.blocked);
}

}  // namespace
}  // namespace arena_skarrow_input_test_file
