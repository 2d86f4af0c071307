// What every connected gamepad adds to the frame's `Actions`: the sticks with their dead zones, the
// bound buttons (triggers fire once per pull), stick and directional-pad navigation, and the gate
// that ignores the pads from a focus loss until they are all let go.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"

namespace engine {
class RealTime;
}
namespace engine::platform {
struct Gamepad;
struct InputState;
}  // namespace engine::platform

namespace quarnel_app::skarrow::gamepad {

enum class PadAction : uint8_t { Accept, UseMobility, ToggleBag, Back, FreeLook, Lower, Raise, Previous, Next, Shuffle };

struct PadBinding {
    engine::platform::GamepadButton button;
    PadAction action;
    bool operator==(const PadBinding&) const = default;
};

inline constexpr std::array<PadBinding, 10> DEFAULT_BINDINGS{{
    {engine::platform::GamepadButton::South, PadAction::Accept},
    {engine::platform::GamepadButton::East, PadAction::UseMobility},
    {engine::platform::GamepadButton::West, PadAction::ToggleBag},
    {engine::platform::GamepadButton::Start, PadAction::Back},
    {engine::platform::GamepadButton::RightThumb, PadAction::FreeLook},
    {engine::platform::GamepadButton::LeftTrigger, PadAction::Lower},
    {engine::platform::GamepadButton::RightTrigger, PadAction::Raise},
    {engine::platform::GamepadButton::Select, PadAction::Previous},
    {engine::platform::GamepadButton::North, PadAction::Next},
    {engine::platform::GamepadButton::LeftThumb, PadAction::Shuffle},
}};

// The bindings, walked in order every frame for every pad.
struct PadBindings {
    std::vector<PadBinding> list{DEFAULT_BINDINGS.begin(), DEFAULT_BINDINGS.end()};
};

struct PadState {
    std::array<bool, 2> latches{};  // LeftTrigger, RightTrigger: fired and not yet released
    bool stick_held = false;        // the left stick was at least 0.5 from centre last frame
    std::optional<input::MenuKind> last_nav;
    bool operator==(const PadState&) const = default;
};

// Gamepads are known by the engine's id of their connection, in the order they were first seen.
struct PadMemory {
    std::vector<std::pair<int32_t, PadState>> pads;
    bool operator==(const PadMemory&) const = default;
};

struct PadGate {
    bool blocked = false;
    bool focused = true;
    bool operator==(const PadGate&) const = default;
};

// The bounds of the pad's readings.
inline constexpr float STICK_DEAD_ZONE = 0.15f;
inline constexpr float IDLE_LEFT_STICK = 0.35f;
inline constexpr float IDLE_RIGHT_STICK = 0.15f;
inline constexpr float TRIGGER_FIRE = 0.5f;
inline constexpr float TRIGGER_HOLD = 0.35f;
inline constexpr float NAV_PUSH = 0.5f;
inline constexpr float NAV_KEEP = 0.35f;
inline constexpr float TURN_PER_SECOND = 480.0f;
inline constexpr float MOVE_LIMIT = 1.4142135f;

// A stick past its dead zone, rescaled so the zone's edge is 0 and a full push 1.
[[nodiscard]] glm::vec2 dead_zone(glm::vec2 v);
// A circular stick reading stretched onto the square: a full diagonal becomes (1, 1).
[[nodiscard]] glm::vec2 stretch_to_square(glm::vec2 v);
// One frame of a trigger's latch at analogue value v; true when the action fires.
[[nodiscard]] bool step_latch(bool& latch, float v);
// The menu direction a vector points along.
[[nodiscard]] input::MenuKind direction_of(glm::vec2 v);

// The pads' contribution to `actions`: `focus` holds the frame's window-focus messages in order,
// `dt` the real frame time in seconds.
void read_pads(float dt, std::span<const engine::platform::WindowFocused> focus, const PadBindings& bindings, PadGate& gate, PadMemory& memory,
               const std::map<int32_t, engine::platform::Gamepad>& pads, input::Actions& actions);

// The system, after input::gather.
void gather_gamepad(engine::Option<engine::Res<engine::RealTime>> time,
                    engine::MessageReader<engine::platform::WindowFocused> focus, engine::Res<PadBindings> bindings,
                    engine::ResMut<PadGate> gate, engine::ResMut<PadMemory> memory,
                    engine::Option<engine::Res<engine::platform::InputState>> input, engine::ResMut<input::Actions> actions);

}  // namespace quarnel_app::skarrow::gamepad
