// Input under the cover: nothing pressed, clicked, scrolled or typed while it is up reaches a later
// reader, what was held is let go once, and the pointer is hidden and given back.
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen/input.hpp"

namespace screens_loading_screen_input_test_file {

namespace {

using namespace quarnel_app::loading_screen;
namespace pl = engine::platform;
using input::CoveredPointer;

// Runs the cover's input step together with the engine's input plug-in, feeding it hand-written
// messages in place of a real window's events. A test writes messages, sets LoadingScreen::up and
// runs a frame; while up is set, the step wipes what those messages did to InputState and empties
// their queues. CoveredPointer keeps the hidden pointer's position between the first covered frame
// and the one that gives it back. The pointer lives in both the window and InputState, so moving
// it means changing the window and queueing a message.
struct Covered {
    engine::App app;
    // Bound to app's world, so it must stay declared after app.
    engine::World& w = app.world();
    engine::Entity window;
    Covered() {
        app.add_plugin(pl::InputPlugin{});
        w.init_resource<LoadingScreen>();
        app.add_plugin("cover input", &input::build);
        pl::Window win;
        win.physical = {800, 600};
        // Fractions show that the position comes back exactly, not rounded to whole pixels.
        win.cursor_physical = glm::dvec2(100.25, 200.5);
        window = w.spawn(win, pl::PrimaryWindow{});
        w.write(pl::CursorMoved{*win.cursor_physical});
    }
    // What the window's event pump does when the pointer moves.
    void move_pointer(glm::dvec2 to) {
        win().cursor_physical = to;
        w.write(pl::CursorMoved{to});
    }
    void cover(bool up) { w.res_mut<LoadingScreen>()->up = up; }
    void frame() { app.update(); }
    const pl::InputState& in() { return *w.res<pl::InputState>(); }
    pl::Window& win() { return *w.get_mut<pl::Window>(window); }
    // Messages still stored after a frame are what a later reader would find, so 0 means the cover
    // left nothing.
    template <class M>
    size_t queued() {
        return w.res<engine::Messages<M>>()->len();
    }
    // Only a press carries text; a release sends none.
    void key(bool pressed) {
        w.write(pl::KeyboardInput{pl::KeyCode::KeyA, pl::LogicalKey::character("a"), pressed,
                                  pressed ? std::optional<std::string>("a") : std::nullopt, false});
    }
    // Looks at the physical and the logical key, each as held, just pressed and just released, so
    // false means no trace at all, not even a release.
    bool key_seen() {
        const auto& k = in().keys;
        const auto a = pl::LogicalKey::character("a");
        const auto& l = in().logical_keys;
        return k.pressed(pl::KeyCode::KeyA) || k.just_pressed(pl::KeyCode::KeyA) || k.just_released(pl::KeyCode::KeyA) ||
               l.pressed(a) || l.just_pressed(a) || l.just_released(a);
    }
};

TEST(CoverInput, AKeyPressedAsTheCoverRisesNeverShowsAndItsTextIsDropped) {
    Covered c;
    c.cover(true);
    // Press and cover arrive in the same frame, so the key was not held before and must not show
    // up as released either.
    c.key(true);
    c.frame();
    EXPECT_FALSE(c.key_seen());
    EXPECT_EQ(c.queued<pl::KeyboardInput>(), 0u) << "no edit field reads the typed text";
    c.frame();
    EXPECT_FALSE(c.key_seen());
}

TEST(CoverInput, AKeyHeldFromBeforeIsReleasedOnceOnTheFirstCoveredFrame) {
    Covered c;
    c.key(true);
    c.frame();
    // Without a key that is really held, the release below would prove nothing.
    ASSERT_TRUE(c.in().keys.pressed(pl::KeyCode::KeyA));
    c.cover(true);
    c.frame();
    // Readers see one release, so an action begun before the cover can end. The next frame shows
    // no trace of the key.
    EXPECT_TRUE(c.in().keys.just_released(pl::KeyCode::KeyA));
    EXPECT_TRUE(c.in().logical_keys.just_released(pl::LogicalKey::character("a")));
    EXPECT_FALSE(c.in().keys.pressed(pl::KeyCode::KeyA));
    c.frame();
    EXPECT_FALSE(c.key_seen());
}

TEST(CoverInput, ClicksWheelMotionAndPadsReachNoLaterReader) {
    Covered c;
    c.w.write(pl::GamepadConnected{3, "pad"});
    // East goes down before the cover and South under it, which separates a held button from a
    // fresh press on the same pad.
    c.w.write(pl::GamepadButtonChanged{3, pl::GamepadButton::East, true});
    c.frame();
    c.cover(true);
    c.w.write(pl::MouseButtonInput{pl::MouseButton::Left, true, 0});
    c.w.write(pl::MouseWheel{pl::ScrollUnit::Pixel, 0, 3});
    c.w.write(pl::MouseMotion{{5, -2}});
    c.w.write(pl::CursorMoved{{120, 220}});
    c.w.write(pl::GamepadButtonChanged{3, pl::GamepadButton::South, true});
    c.w.write(pl::GamepadAxisChanged{3, pl::GamepadAxis::LeftStickX, 0.5f});
    c.frame();
    const auto& in = c.in();
    EXPECT_TRUE(in.mouse.get_pressed().empty() && in.mouse.get_just_pressed().empty() &&
                in.mouse.get_just_released().empty());
    EXPECT_EQ(in.motion.delta, glm::vec2(0));
    EXPECT_EQ(in.scroll.delta, glm::vec2(0));
    // The wheel message came in pixels, so Line shows that the unit was reset along with the
    // distance.
    EXPECT_EQ(in.scroll.unit, pl::ScrollUnit::Line);
    const auto& pad = in.gamepads.at(3);
    // The pad stays connected, but its axis entry is gone, not merely set to zero.
    EXPECT_TRUE(pad.analog.empty());
    EXPECT_TRUE(pad.digital.get_pressed().empty() && pad.digital.get_just_pressed().empty());
    EXPECT_EQ(pad.digital.get_just_released(), std::vector<pl::GamepadButton>{pl::GamepadButton::East})
        << "the button held from before is let go; the fresh press vanishes";
    // The counts are unsigned, so their sum is 0 only when each queue is empty.
    EXPECT_EQ(c.queued<pl::MouseButtonInput>() + c.queued<pl::MouseWheel>() + c.queued<pl::MouseMotion>() +
                  c.queued<pl::CursorMoved>(),
              0u);
}

TEST(CoverInput, PointerIsHiddenUnderTheCoverAndGivenBackWhenItDrops) {
    struct Case {
        const char* name;
        std::function<void(Covered&)> meanwhile;  // between two covered frames
        // None means that the pointer is not given back.
        std::optional<glm::dvec2> after;
    };
    const Case cases[] = {
        {"unmoved in a focused window", [](Covered&) {}, glm::dvec2(100.25, 200.5)},
        {"moved under the cover", [](Covered& c) { c.move_pointer({300, 400}); }, glm::dvec2(300, 400)},
        {"left the window", [](Covered& c) { c.w.write(pl::CursorLeft{}); }, std::nullopt},
        {"the window lost the focus", [](Covered& c) { c.win().focused = false; }, std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Covered c;
        c.cover(true);
        c.frame();
        EXPECT_EQ(c.win().cursor_physical, std::nullopt) << "the interface sees no pointer";
        EXPECT_EQ(c.in().cursor, std::nullopt);
        EXPECT_TRUE(c.w.res<CoveredPointer>()->covered);
        // A move puts a position back into the window while it is covered. The next frame must
        // hide it again and keep the new spot, (300, 400), in place of the old one.
        k.meanwhile(c);
        c.frame();
        EXPECT_EQ(c.win().cursor_physical, std::nullopt);
        c.cover(false);
        c.frame();
        EXPECT_EQ(c.win().cursor_physical, k.after);
        EXPECT_EQ(c.in().cursor, k.after) << "the focus step hovers under the pointer in this frame";
        EXPECT_FALSE(c.w.res<CoveredPointer>()->covered);
        // The kept position is used up, so a later cover cannot bring back a stale one.
        EXPECT_EQ(c.w.res<CoveredPointer>()->saved, std::nullopt);
    }
}

TEST(CoverInput, WithoutAWindowInputIsStillSwallowedButNothingIsCovered) {
    Covered c;
    // With no window there is no pointer to hide, so covered stays false, while the key is still
    // swallowed.
    c.w.despawn(c.window);
    c.cover(true);
    c.key(true);
    c.frame();
    EXPECT_FALSE(c.key_seen());
    EXPECT_FALSE(c.w.res<CoveredPointer>()->covered);
}

}  // namespace
}  // namespace screens_loading_screen_input_test_file
