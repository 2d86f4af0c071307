// The world's mouse under the interface, through the programs' own plug-ins: a right press over an
// interface frame is the interface's (no press on the world, no look), the same press beside it
// starts the look, the loading screen ends the script's mouse-look, and without the world camera
// the script's mouse-look calls start nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace interface_ui_script_world_mouse_test_file {

namespace {

namespace ep = engine::platform;
using quarnel_app::player::camera::CameraControl;
using quarnel_app::player::camera::LookButton;
using quarnel_world::wmo_portal::pick::WorldRightPress;

// Over the button in the window's bottom-left corner, and well away from it.
constexpr glm::dvec2 kOverFrame{40, 1000};
constexpr glm::dvec2 kOverWorld{900, 200};

// The player and the interface as the client installs them, an interpreter with one mouse-enabled
// button, and a window the test points and clicks in.
struct Client {
    engine::App app;
    engine::World& w = app.world();
    engine::Entity window;

    Client() {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        app.add_plugin(quarnel_app::net::NetPlugin(false));
        app.add_plugin(quarnel_app::player::PlayerPlugin{});
        app.add_plugin(quarnel_app::ui_script::UiScriptPlugin{});
        app.add_message<ep::KeyboardInput>();
        app.add_message<WorldRightPress>();
        w.insert_resource(engine::RealTime{});
        w.init_resource<quarnel_app::ui_pass::UiQuads>();
        w.init_resource<ep::InputState>();
        ep::Window win;
        win.physical = {1280, 1024};
        window = w.spawn(win, ep::PrimaryWindow{});
        point(kOverWorld);
        app.update();  // start-up: the player, the world camera and the boot interpreter, which the test's replaces
        w.res_mut<quarnel_app::player::Player>()->inactive = false;  // placed: a look may hide the cursor
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        const auto made = vm->run(R"lua(
local b = CreateFrame("Button", "WorldMouseTestButton")
b:SetWidth(300) b:SetHeight(200)
b:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 0, 0)
b:EnableMouse(true)
)lua");
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
        vm->resolve();
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
    }
    void point(glm::dvec2 at) {
        w.get_mut<ep::Window>(window)->cursor_physical = at;
        w.res_mut<ep::InputState>()->cursor = at;
    }
    // One frame with the right button going down (or up) in it.
    void right(bool down) {
        auto& mouse = w.res_mut<ep::InputState>()->mouse;
        mouse.clear();
        down ? mouse.press(ep::MouseButton::Right) : mouse.release(ep::MouseButton::Right);
        app.update();
        w.res_mut<ep::InputState>()->mouse.clear();
    }
    size_t right_presses() const { return w.res<engine::Messages<WorldRightPress>>()->len(); }
    const CameraControl& control() const { return *w.res<CameraControl>(); }
    void script(std::string_view code) { ASSERT_TRUE(quarnel_app::ui_script::installed_vm(w)->run(code)); }
    std::string mouselooking() {
        return quarnel_app::ui_script::installed_vm(w)->eval_string("return IsMouselooking() and 'on' or 'off'").value_or("?");
    }
};

TEST(WorldMouse, ARightPressOverAnInterfaceFrameIsNoPressOnTheWorld) {
    struct Case {
        const char* what;
        glm::dvec2 at;
        bool on_world;
    };
    const Case cases[] = {
        {"over the button", kOverFrame, false},
        {"beside it, over the world", kOverWorld, true},
    };
    for (const Case& c : cases) {
        Client client;
        client.point(c.at);
        client.app.update();  // the interface learns where the pointer is
        client.right(true);
        EXPECT_EQ(client.right_presses(), c.on_world ? 1u : 0u) << c.what;
        EXPECT_EQ(client.control().look, c.on_world ? LookButton::Right : LookButton::None) << c.what;
        EXPECT_EQ(client.control().cursor_hidden, c.on_world) << c.what;
        EXPECT_EQ(client.w.get<ep::Window>(client.window)->cursor.visible, !c.on_world) << c.what;
    }
}

TEST(WorldMouse, TheLoadingScreenEndsTheScriptsMouselook) {
    Client client;
    client.w.init_resource<quarnel_app::loading_screen::LoadingScreen>();
    client.script("MouselookStart()");
    client.app.update();
    ASSERT_TRUE(client.control().script_mouselook);
    ASSERT_EQ(client.mouselooking(), "on");
    client.w.res_mut<quarnel_app::loading_screen::LoadingScreen>()->raise("test", false, std::nullopt, 0.0f);
    client.app.update();
    EXPECT_FALSE(client.control().script_mouselook);
    EXPECT_EQ(client.mouselooking(), "off") << "the interface learns the camera no longer turns";
}

TEST(WorldMouse, WithoutTheWorldCameraAScriptsMouselookIsDropped) {
    Client client;
    std::vector<engine::Entity> cameras;
    for (auto [e] : client.w.query<engine::Entity, engine::With<quarnel_app::player::FlyCam>>()) cameras.push_back(e);
    ASSERT_EQ(cameras.size(), 1u);
    const quarnel_app::player::FlyCam fly = *client.w.get<quarnel_app::player::FlyCam>(cameras[0]);
    client.w.remove<quarnel_app::player::FlyCam>(cameras[0]);
    client.script("MouselookStart()");
    client.app.update();
    EXPECT_FALSE(client.control().script_mouselook);
    client.w.insert(cameras[0], fly);
    client.app.update();
    EXPECT_FALSE(client.control().script_mouselook) << "taken, not kept for the camera's return";
}

}  // namespace
}  // namespace interface_ui_script_world_mouse_test_file
