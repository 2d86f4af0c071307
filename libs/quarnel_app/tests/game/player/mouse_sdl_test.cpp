// The mouse-look wiring against SDL's dummy video driver: a look hides the cursor (relative mode or
// the hide-and-grab fallback) and its end shows it again and warps it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <SDL.h>

#include "quarnel_app/game/player/mouse_sdl.hpp"

namespace {

using namespace quarnel_app::player;

TEST(MouseSdl, LookHidesAndRestoresTheCursor) {
    // The dummy driver for this test only; the GPU tests of this binary pick their own.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has changed the variable. An empty optional remembers that it was not set at
    // all.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL picks its video driver during this call, so the variable has to be set before it.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("look", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // The ratio depends on the driver and the display, so only its sign is checked. The conversion
    // after it uses a fixed ratio of 2, which halves {200, 100} to {100, 50}.
    EXPECT_GT(mouse_sdl::hidpi_ratio(window), 0.0f);
    EXPECT_EQ(mouse_sdl::to_logical({200, 100}, 2.0f), glm::vec2(100, 50));

    mouse_sdl::MouseMemo memo;
    // Nothing presses a button under the dummy driver, so the first frame with a fresh memo must
    // report the right button neither held nor just pressed.
    const auto frame = mouse_sdl::read_mouse_frame(window, memo, false, false);
    EXPECT_FALSE(frame.right_down || frame.right_went_down);

    // Carried from one call to the next: it records which way the cursor was hidden, so that the
    // end of the look can undo just that.
    mouse_sdl::CursorState state;
    mouse_sdl::apply_look_effects(window, {false, false, true, std::nullopt}, state);
    // Either way of hiding will do, as relative mode depends on what the driver supports.
    EXPECT_TRUE(state.relative || state.hidden);
    // The end of a look carries no wish to hide, only the place to which the cursor goes back.
    mouse_sdl::apply_look_effects(window, {false, false, false, glm::vec2(10, 20)}, state);
    EXPECT_FALSE(state.relative || state.hidden);
    // Asks SDL itself, so that a state cleared without leaving relative mode would be noticed.
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);

    SDL_DestroyWindow(window);
    SDL_Quit();
    // Puts the variable back as it was found, or removes it if there was none; later tests in this
    // process would otherwise start SDL with the dummy driver.
    if (kept)
        ::setenv("SDL_VIDEODRIVER", kept->c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/mouse_wiring.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace game_player_mouse_sdl_test_file {

namespace {

namespace ep = engine::platform;

// Runs the two systems by hand on a world with a single window: one hands the look's requests to
// the window, the other fills the frame's mouse from the input state.
TEST(MouseWiring, LookRequestsReachThePrimaryWindowOnce) {
    engine::World w;
    ep::Window window;
    // Fixes the scale, so the result does not depend on a display: the cursor at {300, 100}
    // physical pixels is {150, 50} in logical ones.
    window.scale_override = 2.0f;
    const auto e = w.spawn(window, ep::PrimaryWindow{});
    w.insert_resource(camera::LookEffects{false, false, true, std::nullopt});
    ep::InputState input;
    input.cursor = glm::dvec2(300, 100);
    w.insert_resource(input);
    w.insert_resource(camera::MouseFrame{});
    const auto apply = w.register_system("apply", &mouse_wiring::apply_look_cursor);
    const auto read = w.register_system("read", &mouse_wiring::read_world_mouse);
    ASSERT_TRUE(w.run_system(apply));
    EXPECT_EQ(w.get<ep::Window>(e)->cursor, (ep::CursorOptions{false, ep::CursorGrab::Locked}));
    // The request is used up by the run. If it stayed set, each later frame would hide the cursor
    // again.
    EXPECT_FALSE(w.res<camera::LookEffects>()->hide_cursor) << "applied once";
    *w.res_mut<camera::LookEffects>() = {false, false, false, glm::vec2(10, 20)};
    ASSERT_TRUE(w.run_system(apply));
    EXPECT_EQ(w.get<ep::Window>(e)->cursor, (ep::CursorOptions{true, ep::CursorGrab::None}));
    ASSERT_TRUE(w.run_system(read));
    EXPECT_EQ(w.res<camera::MouseFrame>()->cursor, glm::vec2(150, 50)) << "logical pixels";
    // The way back multiplies by the scale: {10, 20} times 2 is {20, 40}.
    EXPECT_EQ(mouse_wiring::physical_of({10, 20}, 2.0f), glm::dvec2(20, 40));
}

// A press takes two steps: the latch carries the frame's mouse into the camera control, and the
// system turns what it finds there into a message. The latch must therefore come before each run.
TEST(MouseWiring, ARightPressOnTheWorldIsAnnouncedOnce) {
    using quarnel_world::wmo_portal::pick::WorldRightPress;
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
        // A new world for each case keeps the messages of one case out of the count of the next.
        engine::World w;
        w.init_resource<engine::Messages<WorldRightPress>>();
        w.init_resource<camera::CameraControl>();
        camera::MouseFrame m;
        // The cursor is in view in all the cases, so a missing message can only come from the
        // interface or from there being no press.
        m.cursor_in_view = true;
        m.over_ui = c.over_ui;
        m.right_went_down = m.right_down = c.went_down;
        camera::latch_world_mouse(*w.res_mut<camera::CameraControl>(), m, {});
        const auto send = w.register_system("send", &mouse_wiring::send_world_right_press);
        ASSERT_TRUE(w.run_system(send));
        EXPECT_EQ(w.res<engine::Messages<WorldRightPress>>()->len(), c.want) << c.what;
        m.right_went_down = false;  // held into the next frame: no second press
        camera::latch_world_mouse(*w.res_mut<camera::CameraControl>(), m, {});
        ASSERT_TRUE(w.run_system(send));
        // Nothing empties the messages in between, so the count is the total of both runs: one
        // press gives 1 after the first run and still 1 while held.
        EXPECT_EQ(w.res<engine::Messages<WorldRightPress>>()->len(), c.want) << c.what << ", held";
    }
}

}  // namespace
}  // namespace game_player_mouse_sdl_test_file
