// The mouse look's wiring: the look's cursor requests reach the primary window once, the frame's
// mouse says whether the cursor lies in the world camera's view, over the interface or under the
// loading screen, and a right press on the world is announced once.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/game/player/mouse_wiring.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace game_player_mouse_wiring_test_file {

namespace {

using namespace quarnel_app::player;
namespace ep = engine::platform;

// The look's effects work as a mailbox: a request is written into the resource, the system applies
// it to the primary window's cursor options and clears it.
TEST(MouseWiring, LookRequestsReachThePrimaryWindowOnce) {
    engine::World w;
    ep::Window window;
    window.scale_override = 2.0f;
    // The system finds its window by the primary marker; the entity is kept to look at the cursor
    // options afterwards.
    const auto e = w.spawn(window, ep::PrimaryWindow{});
    w.insert_resource(camera::LookEffects{false, false, true, std::nullopt});
    ep::InputState input;
    input.cursor = glm::dvec2(300, 100);
    w.insert_resource(input);
    w.insert_resource(camera::MouseFrame{});
    const auto apply = w.register_system("apply", &mouse_wiring::apply_look_cursor);
    const auto read = w.register_system("read", &mouse_wiring::read_world_mouse);
    ASSERT_TRUE(w.run_system(apply));
    // The first value is the cursor's visibility, the second its grab: hidden and locked during
    // the look, visible and free after it.
    EXPECT_EQ(w.get<ep::Window>(e)->cursor, (ep::CursorOptions{false, ep::CursorGrab::Locked}));
    EXPECT_FALSE(w.res<camera::LookEffects>()->hide_cursor) << "applied once";
    *w.res_mut<camera::LookEffects>() = {false, false, false, glm::vec2(10, 20)};
    // This second request holds only a place for the cursor and no wish to hide, which is enough
    // to show and release it.
    ASSERT_TRUE(w.run_system(apply));
    EXPECT_EQ(w.get<ep::Window>(e)->cursor, (ep::CursorOptions{true, ep::CursorGrab::None}));
    ASSERT_TRUE(w.run_system(read));
    // The input state gives physical pixels and the frame holds logical ones, so {300, 100} is
    // divided by the scale of 2.
    EXPECT_EQ(w.res<camera::MouseFrame>()->cursor, glm::vec2(150, 50)) << "logical pixels";
    EXPECT_EQ(mouse_wiring::physical_of({10, 20}, 2.0f), glm::dvec2(20, 40));
}

// The frame's mouse over a 1280 × 720 window whose world camera may draw into part of it only.
TEST(MouseWiring, TheFrameSaysWhetherTheCursorIsTheWorlds) {
    // One row sets up window, cameras, interface and loading screen, and the last three fields are
    // the flags expected from it. An empty cursor means that it is outside the window, and an
    // empty viewport that the camera draws into all of it.
    struct Case {
        const char* what;
        std::optional<glm::dvec2> cursor;
        bool focused;
        int cameras;
        std::optional<engine::Viewport> viewport;
        bool over_ui, loading;
        bool in_view, want_over_ui, want_loading;
    };
    // Begins at x 640 and is 640 wide, so a cursor at x 700 lies inside it and one at x 100 beside
    // it.
    const engine::Viewport right_half{{640, 0}, {640, 720}};
    // The right edge is exclusive: a window 1280 wide has its last column at 1279, so x 1280 is
    // outside. The interface and the loading screen do not take the cursor out of view; they are
    // reported in flags of their own, and the reader of the frame has to check them too.
    const Case cases[] = {
        {"inside the window", glm::dvec2(100, 100), true, 1, std::nullopt, false, false, true, false, false},
        {"outside the window", std::nullopt, true, 1, std::nullopt, false, false, false, false, false},
        {"past the window's edge", glm::dvec2(1280, 100), true, 1, std::nullopt, false, false, false, false, false},
        {"window not focused", glm::dvec2(100, 100), false, 1, std::nullopt, false, false, false, false, false},
        {"inside the viewport", glm::dvec2(700, 100), true, 1, right_half, false, false, true, false, false},
        {"beside the viewport", glm::dvec2(100, 100), true, 1, right_half, false, false, false, false, false},
        {"no world camera", glm::dvec2(100, 100), true, 0, std::nullopt, false, false, false, false, false},
        {"two world cameras", glm::dvec2(100, 100), true, 2, std::nullopt, false, false, false, false, false},
        {"over the interface", glm::dvec2(100, 100), true, 1, std::nullopt, true, false, true, true, false},
        {"loading screen up", glm::dvec2(100, 100), true, 1, std::nullopt, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        engine::World w;
        ep::Window window;
        window.physical = {1280, 720};
        w.spawn(window, ep::PrimaryWindow{});
        ep::InputState input;
        input.cursor = c.cursor;
        input.focused = c.focused;
        w.insert_resource(input);
        // There must be exactly one world camera. With none there is no view, and with two it
        // would be unclear whose view counts, so both cases give false.
        for (int i = 0; i < c.cameras; ++i) {
            engine::Camera cam;
            cam.viewport = c.viewport;
            w.spawn(cam, FlyCam{});
        }
        w.insert_resource(quarnel_app::ui_script::PointerOverUi{c.over_ui});
        quarnel_app::loading_screen::LoadingScreen cover;
        // Raised only for the case that wants it; a screen as constructed counts as not up.
        if (c.loading) cover.raise("test", false, std::nullopt, 0.0f);
        w.insert_resource(std::move(cover));
        // Last frame's flags must not carry over.
        camera::MouseFrame last;
        // Both flags start as the opposite of what is expected, so a system that left one
        // untouched would fail. In the interface case, for example, the old flag is false and has
        // to become true.
        last.over_ui = !c.want_over_ui;
        last.loading_screen = !c.want_loading;
        w.insert_resource(last);
        const auto read = w.register_system("read", &mouse_wiring::read_world_mouse);
        ASSERT_TRUE(w.run_system(read)) << c.what;
        // Taken after the run, so it shows what the system has written.
        const camera::MouseFrame& m = *w.res<camera::MouseFrame>();
        EXPECT_EQ(m.cursor_in_view, c.in_view) << c.what;
        EXPECT_EQ(m.over_ui, c.want_over_ui) << c.what;
        EXPECT_EQ(m.loading_screen, c.want_loading) << c.what;
    }
}

// The rule checked is one message for each press: the message belongs to the frame in which the
// button goes down, not to the time it is held, and a press over the interface gives none.
TEST(MouseWiring, ARightPressOnTheWorldIsAnnouncedOnce) {
    using quarnel_world::wmo_portal::pick::WorldRightPress;
    // The wanted number is the total after both frames, the press and the hold.
    struct Case {
        const char* what;
        bool went_down, over_ui;
        size_t want;
    };
    const Case cases[] = {
        {"a right press over the world", true, false, 1},
        {"a right press over an interface frame", true, true, 0},
        {"no press", false, false, 0},
    };
    for (const Case& c : cases) {
        engine::World w;
        w.init_resource<engine::Messages<WorldRightPress>>();
        // The latch writes this resource and the system reads it; the frame's mouse is never put
        // into the world here.
        w.init_resource<camera::CameraControl>();
        camera::MouseFrame m;
        m.cursor_in_view = true;
        m.over_ui = c.over_ui;
        // In the frame of a press the button both goes down and is down; the next frame clears
        // only the first of the two.
        m.right_went_down = m.right_down = c.went_down;
        camera::latch_world_mouse(*w.res_mut<camera::CameraControl>(), m, {});
        const auto send = w.register_system("send", &mouse_wiring::send_world_right_press);
        ASSERT_TRUE(w.run_system(send));
        EXPECT_EQ(w.res<engine::Messages<WorldRightPress>>()->len(), c.want) << c.what;
        m.right_went_down = false;  // held into the next frame: no second press
        // Latching the held button must also replace the press latched before, or the second run
        // would announce it again.
        camera::latch_world_mouse(*w.res_mut<camera::CameraControl>(), m, {});
        ASSERT_TRUE(w.run_system(send));
        EXPECT_EQ(w.res<engine::Messages<WorldRightPress>>()->len(), c.want) << c.what << ", held";
    }
}

}  // namespace
}  // namespace game_player_mouse_wiring_test_file
