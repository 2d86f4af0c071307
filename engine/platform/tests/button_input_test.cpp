/*
 * Checks that a button tracker keeps what is held apart from what changed this frame, and that key
 * codes and named keys turn into the expected text. The tests drive a tracker by hand, with
 * clear() standing for the frame boundary: it drops the press and release marks and keeps the held
 * buttons.
 */
#include "engine/platform/button_input.hpp"

#include <gtest/gtest.h>

#include "engine/platform/key_code.hpp"

namespace engine::platform {
namespace {

TEST(ButtonInput, PressReleaseAndFrameClear) {
    ButtonInput<KeyCode> b;
    b.press(KeyCode::KeyW);
    b.press(KeyCode::KeyW);  // a repeat is not a second press
    EXPECT_TRUE(b.pressed(KeyCode::KeyW));
    EXPECT_TRUE(b.just_pressed(KeyCode::KeyW));
    EXPECT_EQ(b.get_pressed().size(), 1u);
    b.clear();
    EXPECT_TRUE(b.pressed(KeyCode::KeyW));
    EXPECT_FALSE(b.just_pressed(KeyCode::KeyW));
    b.press(KeyCode::KeyW);
    EXPECT_FALSE(b.just_pressed(KeyCode::KeyW)) << "held key pressed again";
    b.release(KeyCode::KeyW);
    EXPECT_FALSE(b.pressed(KeyCode::KeyW));
    EXPECT_TRUE(b.just_released(KeyCode::KeyW));
    b.release(KeyCode::KeyA);  // never pressed: nothing to release
    EXPECT_FALSE(b.just_released(KeyCode::KeyA));
}

TEST(ButtonInput, ResetForgetsAndReleaseAllReports) {
    ButtonInput<KeyCode> b;
    b.press(KeyCode::KeyA);
    b.press(KeyCode::ShiftLeft);
    b.reset(KeyCode::KeyA);
    EXPECT_FALSE(b.pressed(KeyCode::KeyA));
    EXPECT_FALSE(b.just_pressed(KeyCode::KeyA));
    EXPECT_FALSE(b.just_released(KeyCode::KeyA));
    // KeyA was already forgotten by the reset, so ShiftLeft alone is still held and gets reported
    // as released.
    b.release_all();
    EXPECT_TRUE(b.get_pressed().empty());
    EXPECT_TRUE(b.just_released(KeyCode::ShiftLeft));
    EXPECT_FALSE(b.just_released(KeyCode::KeyA));
    b.reset_all();
    EXPECT_TRUE(b.get_just_released().empty());
}

TEST(KeyCode, NamesFollowTheUiEventsCodes) {
    EXPECT_EQ(key_code_name(KeyCode::KeyA), "KeyA");
    EXPECT_EQ(key_code_name(KeyCode::NumpadEnter), "NumpadEnter");
    EXPECT_EQ(key_code_name(KeyCode::MetaLeft), "SuperLeft");
    EXPECT_EQ(key_code_name(KeyCode::F35), "F35");
    // A number outside the named keys must still give printable text.
    EXPECT_EQ(key_code_name(static_cast<KeyCode>(60000)), "Unidentified");
    EXPECT_EQ(named_key_name(NamedKey::ArrowUp), "ArrowUp");
}

}  // namespace
}  // namespace engine::platform
