// The window and input plug-ins in a running app on the off-screen driver.
#include "engine/platform/window_plugin.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/platform/native.hpp"

namespace engine::platform {
namespace {

// Pushes a key event with the window id left at zero and no text event after it, so the logical
// key has to come from the keycode.
void push_key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

TEST(WindowPlugin, OpensThePrimaryWindowAndFeedsInput) {
    App app;
    WindowPlugin wp;
    wp.primary.title = "plugin test";
    wp.primary.physical = {200, 100};
    app.add_plugin(std::move(wp));
    app.add_plugin(InputPlugin{});
    // The plug-in stores the context after both the platform and the window have opened, so null
    // here means that one of them failed.
    auto* ctx = app.world().non_send_mut<PlatformContext>();
    ASSERT_NE(ctx, nullptr) << "no platform";
    ASSERT_NE(ctx->primary_window(), nullptr);
    const Window* win = app.world().get<Window>(ctx->primary);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->physical, glm::uvec2(200, 100));
    EXPECT_TRUE(app.world().has<PrimaryWindow>(ctx->primary));

    // Takes the start-up events out of the way, so the next update sees the pushed key alone.
    app.update();  // start-up and the window's own events
    push_key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
    app.update();
    const InputState* in = app.world().res<InputState>();
    EXPECT_TRUE(in->keys.just_pressed(KeyCode::KeyW));
    EXPECT_TRUE(in->logical_keys.pressed(LogicalKey::character("w")));
    // With no new event the key stays held, but its press is no longer new.
    app.update();
    EXPECT_TRUE(in->keys.pressed(KeyCode::KeyW));
    EXPECT_FALSE(in->keys.just_pressed(KeyCode::KeyW));
    push_key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
    app.update();
    EXPECT_TRUE(in->keys.just_released(KeyCode::KeyW));

    // Edits of the Window component reach the window.
    app.world().get_mut<Window>(ctx->primary)->title = "renamed";
    // The edit is sent to the window at the end of this same update.
    app.update();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window(*ctx->primary_window())), "renamed");
}

TEST(WindowPlugin, CloseRequestEndsTheApp) {
    App app;
    app.add_plugin(WindowPlugin{});
    app.update();
    SDL_Event e{};
    // A quit event arrives as a close request, which by default ends the app with success, status
    // 0.
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    app.update();
    EXPECT_EQ(app.exit_status(), std::optional<int>(0));
}

}  // namespace
}  // namespace engine::platform
