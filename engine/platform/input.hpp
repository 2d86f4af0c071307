// The engine's input messages: plain values made from the platform's events by the event pump
// (platform.hpp), independent of the windowing library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <glm/vec2.hpp>

#include "engine/platform/key_code.hpp"

namespace engine::platform {

struct KeyboardInput {
    KeyCode code = KeyCode::Unidentified;
    LogicalKey logical;
    bool pressed = false;
    std::optional<std::string> text;  // the text the key press typed, if any
    bool repeat = false;
};

enum class MouseButton : uint16_t { Left, Right, Middle, Back, Forward, Other };
struct MouseButtonInput {
    MouseButton button = MouseButton::Left;
    bool pressed = false;
    uint16_t other = 0;  // the platform's button number for Other
};
struct MouseMotion {
    glm::vec2 delta{0};
};
enum class ScrollUnit : uint8_t { Line, Pixel };
struct MouseWheel {
    ScrollUnit unit = ScrollUnit::Line;
    float x = 0, y = 0;  // positive y scrolls up (away from the user), positive x to the right
};
// The pointer's position in physical pixels, origin at the window's top left.
struct CursorMoved {
    glm::dvec2 pos{0};
};
struct CursorLeft {};
struct WindowFocused {
    bool focused = false;
};
struct WindowResized {
    glm::uvec2 physical{0};
};
struct WindowCloseRequested {};

enum class GamepadButton : uint8_t {
    South, East, West, North, LeftTrigger, RightTrigger, LeftTrigger2, RightTrigger2,
    Select, Start, Mode, LeftThumb, RightThumb, DPadUp, DPadDown, DPadLeft, DPadRight,
};
enum class GamepadAxis : uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftZ, RightZ };

// Gamepad ids are the platform's instance ids: unique per connection for the whole run.
struct GamepadConnected {
    int32_t id = 0;
    std::string name;
};
struct GamepadDisconnected {
    int32_t id = 0;
};
struct GamepadButtonChanged {
    int32_t id = 0;
    GamepadButton button{};
    bool pressed = false;
};
struct GamepadAxisChanged {
    int32_t id = 0;
    GamepadAxis axis{};
    float value = 0;  // sticks −1…1 (positive y is up), triggers 0…1
};

using InputEvent = std::variant<KeyboardInput, MouseButtonInput, MouseMotion, MouseWheel, CursorMoved,
                                CursorLeft, WindowFocused, WindowResized, WindowCloseRequested,
                                GamepadConnected, GamepadDisconnected, GamepadButtonChanged,
                                GamepadAxisChanged>;

}  // namespace engine::platform
