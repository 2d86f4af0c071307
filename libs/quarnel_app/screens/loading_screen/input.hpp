// Input under the loading cover: while the cover is up nothing beneath it may react to the player,
// so one early system erases the frame's keys, buttons, wheel and motion, releases what was held,
// and hides the pointer from the window; when the cover drops it gives the pointer back, so the
// interface under an unmoved pointer is hovered at once.
#pragma once

#include <optional>
#include <utility>

#include "engine/app/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"

namespace quarnel_app::loading_screen {
struct LoadingScreen;
}

namespace quarnel_app::loading_screen::input {

// The pointer the cover took away from the window, and whether it left the window meanwhile.
struct CoveredPointer {
    std::optional<std::pair<double, double>> saved;  // physical pixels
    bool covered = false;
    bool left = false;
};

// The set of swallow_input_under_the_cover: after the engine's input step, before its interface
// focus step.
inline const engine::SetLabel CoverInput = engine::declare_set("loading_screen::CoverInput");

// The frame's button states, motion, scroll and pointer (the engine keeps them, with the gamepads,
// in one resource; its interface focus step reads the pointer there).
struct Buttons {
    engine::ResMut<engine::platform::InputState> state;
    using bundle = engine::Bundle<engine::ResMut<engine::platform::InputState>>;
};

// The message queues later readers of the frame would still see.
struct RawInput {
    engine::ResMut<engine::Messages<engine::platform::KeyboardInput>> keyboard;
    engine::ResMut<engine::Messages<engine::platform::MouseButtonInput>> buttons;
    engine::ResMut<engine::Messages<engine::platform::MouseMotion>> motion;
    engine::ResMut<engine::Messages<engine::platform::MouseWheel>> wheel;
    engine::ResMut<engine::Messages<engine::platform::CursorMoved>> moved;
    using bundle = engine::Bundle<engine::ResMut<engine::Messages<engine::platform::KeyboardInput>>,
                                  engine::ResMut<engine::Messages<engine::platform::MouseButtonInput>>,
                                  engine::ResMut<engine::Messages<engine::platform::MouseMotion>>,
                                  engine::ResMut<engine::Messages<engine::platform::MouseWheel>>,
                                  engine::ResMut<engine::Messages<engine::platform::CursorMoved>>>;
};

using PrimaryWindows =
    engine::Query<engine::Mut<engine::platform::Window>, engine::With<engine::platform::PrimaryWindow>>;

void swallow_input_under_the_cover(engine::Res<LoadingScreen> cover, engine::ResMut<CoveredPointer> pointer,
                                   PrimaryWindows windows, engine::MessageReader<engine::platform::CursorLeft> left,
                                   Buttons buttons, RawInput raw);

// Called by the loading screen's plug-in: the resource and the system in its place.
void build(engine::App& app);

}  // namespace quarnel_app::loading_screen::input
