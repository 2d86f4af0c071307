/*
 * Feeds platform messages straight into an input state through apply() and checks what a program
 * would read back from it. begin_frame() marks the frame boundary: motion and scroll return to
 * zero there, while held buttons last until a release or a loss of focus.
 */
#include "engine/platform/input_state.hpp"

#include <gtest/gtest.h>

namespace engine::platform {
namespace {

KeyboardInput key(KeyCode c, const char* ch, bool pressed) {
    KeyboardInput k;
    k.code = c;
    k.logical = LogicalKey::character(ch);
    k.pressed = pressed;
    return k;
}

TEST(InputState, FocusLossReleasesHeldButtons) {
    InputState s;
    s.apply(key(KeyCode::KeyW, "w", true));
    s.apply(MouseButtonInput{MouseButton::Right, true});
    // Starts a new frame, so the releases below act on buttons that are held and no longer newly
    // pressed.
    s.begin_frame();
    s.apply(WindowFocused{false});
    EXPECT_FALSE(s.focused);
    EXPECT_FALSE(s.keys.pressed(KeyCode::KeyW));
    EXPECT_TRUE(s.keys.just_released(KeyCode::KeyW));
    EXPECT_FALSE(s.logical_keys.pressed(LogicalKey::character("w")));
    EXPECT_FALSE(s.mouse.pressed(MouseButton::Right));
}

TEST(InputState, AccumulatesMotionAndScrollPerFrame) {
    InputState s;
    s.apply(MouseMotion{{1, 2}});
    s.apply(MouseMotion{{3, -1}});
    s.apply(MouseWheel{ScrollUnit::Line, 0, 1});
    s.apply(MouseWheel{ScrollUnit::Line, 0, 2});
    // Motion adds up by component: 1 + 3 = 4 and 2 - 1 = 1. The two scrolls give 1 + 2 = 3 lines.
    EXPECT_EQ(s.motion.delta, glm::vec2(4, 1));
    EXPECT_EQ(s.scroll.delta, glm::vec2(0, 3));
    // Pixels do not add to lines.
    s.apply(MouseWheel{ScrollUnit::Pixel, 0, 40});
    // The change of unit drops the 3 lines gathered so far, so the result is 40 and not 43.
    EXPECT_EQ(s.scroll.unit, ScrollUnit::Pixel);
    EXPECT_EQ(s.scroll.delta, glm::vec2(0, 40));
    s.begin_frame();
    EXPECT_EQ(s.motion.delta, glm::vec2(0));
    EXPECT_EQ(s.scroll.delta, glm::vec2(0));
}

TEST(InputState, CursorAndTextWithoutKey) {
    InputState s;
    s.apply(CursorMoved{{10.5, 20}});
    ASSERT_TRUE(s.cursor);
    EXPECT_EQ(*s.cursor, glm::dvec2(10.5, 20));
    s.apply(CursorLeft{});
    EXPECT_FALSE(s.cursor);
    // The key code keeps its default, as for composed text that no single key produced.
    KeyboardInput composed;
    composed.pressed = true;
    composed.text = "é";
    composed.logical = LogicalKey::character("é");
    s.apply(composed);
    EXPECT_TRUE(s.keys.get_pressed().empty()) << "no physical key was pressed";
}

TEST(InputState, GamepadsByConnection) {
    InputState s;
    s.apply(GamepadButtonChanged{7, GamepadButton::South, true});  // unknown pad: ignored
    EXPECT_TRUE(s.gamepads.empty());
    s.apply(GamepadConnected{7, "pad"});
    s.apply(GamepadButtonChanged{7, GamepadButton::South, true});
    s.apply(GamepadAxisChanged{7, GamepadAxis::LeftStickX, -0.5f});
    EXPECT_TRUE(s.gamepads[7].digital.just_pressed(GamepadButton::South));
    EXPECT_FLOAT_EQ(s.gamepads[7].analog[GamepadAxis::LeftStickX], -0.5f);
    // Disconnecting drops the pad's whole entry, including the button still held on it.
    s.apply(GamepadDisconnected{7});
    EXPECT_TRUE(s.gamepads.empty());
}

}  // namespace
}  // namespace engine::platform
