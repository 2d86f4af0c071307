// The game-side inputs the interface's movement and action verbs produce, and the state the local
// player's movement and camera read each frame: what is held, what began, what fired and by how much.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/input.hpp"
#include "engine/platform/key_code.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::bindings {

namespace script_input {
enum class Input : uint8_t {
    MoveForward = 0,
    MoveBackward,
    TurnLeft,
    TurnRight,
    StrafeLeft,
    StrafeRight,
    TurnOrAction,
    CameraOrSelectOrMove,
    Jump,
    ToggleRun,
    ToggleAutoRun,
    SitOrStand,
    ToggleSheath,
    CameraZoomIn,
    CameraZoomOut,
};
}  // namespace script_input

using script_input::Input;

// The physical trigger of a held command: a key, a mouse button, or the wheel (all wheel triggers
// are the same).
struct WheelTrigger {
    bool operator==(const WheelTrigger&) const = default;
};
struct ButtonTrigger {
    engine::platform::MouseButton button = engine::platform::MouseButton::Left;
    bool operator==(const ButtonTrigger&) const = default;
};
using Held = std::variant<engine::platform::KeyCode, ButtonTrigger, WheelTrigger>;

struct BindingsState {
    std::vector<std::pair<Held, std::string>> presses;
    std::vector<Input> inputs_held;
    std::vector<Input> inputs_began;
    std::vector<Input> inputs_fired;
    std::vector<std::pair<Input, float>> amounts;
    std::vector<engine::platform::KeyCode> keys_down;
    std::vector<std::string> synth_held;

    [[nodiscard]] bool pressed(Input i) const;
    [[nodiscard]] bool just_pressed(Input i) const;
    [[nodiscard]] bool fired(Input i) const;
    [[nodiscard]] float amount(Input i) const;
    // Both mouse buttons' commands held.
    [[nodiscard]] bool steering() const;
    [[nodiscard]] bool steering_began() const;
    [[nodiscard]] bool synth_latched(std::string_view command) const;
};

// The interface's verb records: tags 0–6 are the one-shots Jump … CameraZoomOut (5 and 6 carry a
// float amount), 7 begins holding the input in the payload, 8 ends holding it.
void apply_script_input(BindingsState& state, const std::vector<VerbRecord>& records);

// Synthetic presses for the automation bridge.
bool synth_press(BindingsState& state, UiScript& host, const std::string& command, float scale);
void synth_release(BindingsState& state, UiScript& host, const std::string& command);
void synth_release_all(BindingsState& state, UiScript& host);

}  // namespace quarnel_app::bindings
