#include "engine/platform/input_state.hpp"

#include <type_traits>

namespace engine::platform {

void InputState::begin_frame() {
    keys.clear();
    logical_keys.clear();
    mouse.clear();
    for (auto& [id, pad] : gamepads) pad.digital.clear();
    motion = {};
    scroll.delta = glm::vec2(0);
}

void InputState::apply(const InputEvent& ev) {
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyboardInput>) {
                // Text that arrives without a key (an input method's composition) has no physical
                // key to hold down.
                if (e.code != KeyCode::Unidentified) {
                    if (e.pressed) keys.press(e.code);
                    else keys.release(e.code);
                }
                if (e.logical.kind != LogicalKey::Unidentified) {
                    if (e.pressed) logical_keys.press(e.logical);
                    else logical_keys.release(e.logical);
                }
            } else if constexpr (std::is_same_v<E, MouseButtonInput>) {
                if (e.pressed) mouse.press(e.button);
                else mouse.release(e.button);
            } else if constexpr (std::is_same_v<E, MouseMotion>) {
                motion.delta += e.delta;
            } else if constexpr (std::is_same_v<E, MouseWheel>) {
                // Lines and pixels do not add up: a change of unit within a frame starts the sum
                // again in the newer unit.
                if (e.unit != scroll.unit) {
                    scroll.unit = e.unit;
                    scroll.delta = glm::vec2(0);
                }
                scroll.delta += glm::vec2(e.x, e.y);
            } else if constexpr (std::is_same_v<E, CursorMoved>) {
                cursor = e.pos;
            } else if constexpr (std::is_same_v<E, CursorLeft>) {
                cursor.reset();
            } else if constexpr (std::is_same_v<E, WindowFocused>) {
                focused = e.focused;
                // Releases that happen while another window has the focus never reach us; without
                // this a key held while switching away would stay down.
                if (!e.focused) {
                    keys.release_all();
                    logical_keys.release_all();
                    mouse.release_all();
                }
            } else if constexpr (std::is_same_v<E, GamepadConnected>) {
                gamepads[e.id].name = e.name;
            } else if constexpr (std::is_same_v<E, GamepadDisconnected>) {
                gamepads.erase(e.id);
            } else if constexpr (std::is_same_v<E, GamepadButtonChanged>) {
                auto it = gamepads.find(e.id);
                if (it == gamepads.end()) return;
                if (e.pressed) it->second.digital.press(e.button);
                else it->second.digital.release(e.button);
            } else if constexpr (std::is_same_v<E, GamepadAxisChanged>) {
                auto it = gamepads.find(e.id);
                if (it != gamepads.end()) it->second.analog[e.axis] = e.value;
            }
        },
        ev);
}

}  // namespace engine::platform
