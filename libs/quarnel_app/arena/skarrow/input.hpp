// The arena's input actions: every arena system that reacts to the player reads `Actions`, rebuilt
// each frame by `gather` from the keyboard and mouse and then completed by the gamepads
// (gamepad.hpp). Nothing else writes it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_code.hpp"

namespace engine::platform {
struct InputState;
}

namespace quarnel_app::skarrow::input {

// The navigation commands of the menu, the bag and the level-up cards.
enum class MenuKind : uint8_t { Up, Down, Left, Right, Previous, Next, Number, Less, More, Shuffle };

// A navigation command; the payload counts only for Number (0 for the key 1 … 8 for the key 9).
struct MenuCommand {
    MenuKind kind = MenuKind::Up;
    uint8_t payload = 0;
    bool operator==(const MenuCommand&) const = default;
};

struct Actions {
    std::vector<float> wheel;  // zoom steps, positive toward the hero
    std::vector<uint8_t> digits;
    std::vector<MenuCommand> menu_commands;
    glm::vec2 move_dir{0};  // x right, y forward; at most √2 long once the pads are in
    glm::vec2 turn{0};      // x right, y down (mouse motion plus the right stick)
    bool jump = false;
    bool free_look = false;
    bool pointer = false;
    bool confirm = false;
    bool toggle_bag = false;
    bool back = false;
    bool use_mobility = false;
    bool toggle_grade = false;
    bool operator==(const Actions&) const = default;
};

// The keys that give a menu command when they go down (the digits are handled apart: they carry a
// payload and also fill `digits`).
struct KeyCommand {
    engine::platform::KeyCode key;
    MenuKind kind;
};
inline constexpr std::array<KeyCommand, 13> KEY_COMMANDS{{
    {engine::platform::KeyCode::KeyW, MenuKind::Up},
    {engine::platform::KeyCode::ArrowUp, MenuKind::Up},
    {engine::platform::KeyCode::KeyS, MenuKind::Down},
    {engine::platform::KeyCode::ArrowDown, MenuKind::Down},
    {engine::platform::KeyCode::KeyA, MenuKind::Left},
    {engine::platform::KeyCode::ArrowLeft, MenuKind::Left},
    {engine::platform::KeyCode::KeyD, MenuKind::Right},
    {engine::platform::KeyCode::ArrowRight, MenuKind::Right},
    {engine::platform::KeyCode::KeyZ, MenuKind::Previous},
    {engine::platform::KeyCode::KeyX, MenuKind::Next},
    {engine::platform::KeyCode::Minus, MenuKind::Less},
    {engine::platform::KeyCode::Equal, MenuKind::More},
    {engine::platform::KeyCode::KeyR, MenuKind::Shuffle},
}};

// A pixel-counting wheel turns this many lines per pixel (120 pixels, the usual notch, is 2.4).
inline constexpr float WHEEL_PIXEL_SCALE = 0.02f;

// The keyboard and mouse part of a frame's actions, from the engine's button states, the frame's
// accumulated mouse motion and its wheel messages in order.
[[nodiscard]] Actions read_keyboard_mouse(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys,
                                          const engine::platform::ButtonInput<engine::platform::MouseButton>& mouse,
                                          glm::vec2 motion, std::span<const engine::platform::MouseWheel> wheels);

// The system: replaces `Actions` whole. Without the engine's input state only the wheel is read.
void gather(engine::Option<engine::Res<engine::platform::InputState>> input,
            engine::MessageReader<engine::platform::MouseWheel> wheels, engine::ResMut<Actions> actions);

}  // namespace quarnel_app::skarrow::input
