// The mouse look's wiring to the engine's window: this frame's buttons, motion and cursor into the
// camera's mouse struct (with whether the cursor lies in the world camera's view, over the
// interface, or under the loading screen), the look's cursor requests onto the primary window
// (hidden and locked during a look, shown and put back at its logical place after it, scaled by
// the window's factor), and a right press on the world out to the world's click messages.
#pragma once

#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/game/player/camera.hpp"

namespace quarnel_world::wmo_portal::pick {
struct WorldRightPress;
}
namespace quarnel_app::ui_script {
struct PointerOverUi;
}
namespace quarnel_app::loading_screen {
struct LoadingScreen;
}

namespace quarnel_app::player::mouse_wiring {

// The window's logical position of a physical one, and back.
glm::vec2 logical_of(glm::dvec2 physical, float scale);
glm::dvec2 physical_of(glm::vec2 logical, float scale);

// Whether a cursor (physical pixels) lies inside the focused window and the camera's viewport (the
// whole window without one).
bool cursor_in_view(std::optional<glm::dvec2> cursor, bool focused, glm::uvec2 window_physical,
                    const std::optional<engine::Viewport>& viewport);

// What keeps the mouse from the world this frame: the interface under the pointer and the loading
// screen's cover.
struct MouseCover {
    engine::Option<engine::Res<ui_script::PointerOverUi>> over_ui;
    engine::Option<engine::Res<loading_screen::LoadingScreen>> loading;
    using bundle = engine::Bundle<engine::Option<engine::Res<ui_script::PointerOverUi>>,
                                  engine::Option<engine::Res<loading_screen::LoadingScreen>>>;
};

// The frame's mouse from the input state; the codes of held `Other` buttons are kept from the
// button messages, as the input state holds them all as one button. Without the one world camera
// the cursor is in no view.
void read_world_mouse(engine::Option<engine::Res<engine::platform::InputState>> input,
                      engine::Option<engine::MessageReader<engine::platform::MouseButtonInput>> buttons,
                      engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                      engine::Query<engine::Opt<const engine::Camera>, engine::With<FlyCam>> cameras, MouseCover cover,
                      engine::ResMut<camera::MouseFrame> frame);
void apply_look_cursor(engine::ResMut<camera::LookEffects> effects,
                       engine::Query<engine::Mut<engine::platform::Window>, engine::With<engine::platform::PrimaryWindow>> windows,
                       engine::Option<engine::NonSendMut<engine::platform::PlatformContext>> platform);
// One WorldRightPress when the latch saw the right button go down on the world (not over the
// interface) this frame; a waiting spell pick and the repair cursor end on it.
void send_world_right_press(
    engine::Res<camera::CameraControl> control,
    engine::Option<engine::MessageWriter<quarnel_world::wmo_portal::pick::WorldRightPress>> presses);

}  // namespace quarnel_app::player::mouse_wiring
