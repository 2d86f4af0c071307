// The frame's input state built from the input messages: button sets of physical keys, logical keys,
// mouse buttons and each connected gamepad, the frame's accumulated mouse motion and scroll, and the
// pointer position. The input step calls begin_frame() and then apply() for each message.
#pragma once

#include <map>
#include <optional>

#include "engine/platform/button_input.hpp"
#include "engine/platform/input.hpp"

namespace engine::platform {

struct AccumulatedMouseMotion {
    glm::vec2 delta{0};
};
struct AccumulatedMouseScroll {
    ScrollUnit unit = ScrollUnit::Line;
    glm::vec2 delta{0};
};

struct Gamepad {
    std::string name;
    ButtonInput<GamepadButton> digital;
    std::map<GamepadAxis, float> analog;
};

struct InputState {
    ButtonInput<KeyCode> keys;
    ButtonInput<LogicalKey> logical_keys;
    ButtonInput<MouseButton> mouse;
    AccumulatedMouseMotion motion;
    AccumulatedMouseScroll scroll;
    std::optional<glm::dvec2> cursor;  // physical pixels; none while the pointer is outside
    bool focused = true;
    std::map<int32_t, Gamepad> gamepads;  // by id, connected pads only

    void begin_frame();
    void apply(const InputEvent& e);
};

}  // namespace engine::platform
