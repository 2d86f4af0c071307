// The mouse look's wiring to the engine's window: this frame's buttons, motion and cursor into the
// camera's mouse struct, the look's cursor requests onto the primary window (hidden and locked
// during a look, shown and put back at its logical place after it, scaled by the window's factor),
// and a right press on the world out to the world's click messages.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/game/player/camera.hpp"

namespace quarnel_world::wmo_portal::pick {
struct WorldRightPress;
}

namespace quarnel_app::player::mouse_wiring {

// The window's logical position of a physical one, and back.
glm::vec2 logical_of(glm::dvec2 physical, float scale);
glm::dvec2 physical_of(glm::vec2 logical, float scale);

// The frame's mouse from the input state; the codes of held `Other` buttons are kept from the
// button messages, as the input state holds them all as one button.
void read_world_mouse(engine::Option<engine::Res<engine::platform::InputState>> input,
                      engine::Option<engine::MessageReader<engine::platform::MouseButtonInput>> buttons,
                      engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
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
