/*
 * Turns one frame of keyboard, mouse and wheel input into a fresh `Actions`. `gather` fetches the
 * engine's state and the unread wheel messages and hands them to `read_keyboard_mouse`, which
 * depends on its arguments alone. Held keys and buttons give movement and the pointer flag, while
 * keys that went down this frame give the commands. The old value is overwritten whole, so
 * anything added from another device has to come afterwards.
 */
#include "quarnel_app/arena/skarrow/input.hpp"

#include <algorithm>
#include <optional>

#include "engine/platform/input_state.hpp"

namespace quarnel_app::skarrow::input {

namespace detail {

using engine::platform::KeyCode;

// +1 for the positive keys, then the negative keys turn +1 into 0 and anything else into −1.
float key_axis(const engine::platform::ButtonInput<KeyCode>& keys, KeyCode pos, KeyCode pos2, KeyCode neg, KeyCode neg2) {
    // Two positive keys held together still give 1, not 2; a positive and a negative one cancel to
    // 0.
    float v = keys.pressed(pos) || keys.pressed(pos2) ? 1.0f : 0.0f;
    if (keys.pressed(neg) || keys.pressed(neg2)) v = v == 1.0f ? 0.0f : -1.0f;
    return v;
}

// The digit of the main row's keys 1 to 9 as 0 … 8.
std::optional<uint8_t> digit_of(KeyCode k) {
    // Relies on the nine digit codes being consecutive: Digit3 gives 2. Digit0 gives nothing.
    if (k >= KeyCode::Digit1 && k <= KeyCode::Digit9) return uint8_t(uint16_t(k) - uint16_t(KeyCode::Digit1));
    return std::nullopt;
}

}  // namespace detail

Actions read_keyboard_mouse(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys,
                            const engine::platform::ButtonInput<engine::platform::MouseButton>& mouse, glm::vec2 motion,
                            std::span<const engine::platform::MouseWheel> wheels) {
    using engine::platform::KeyCode;
    using engine::platform::MouseButton;
    Actions a;
    // The axes are independent and not normalised, so W with D gives (1, 1).
    a.move_dir.x = detail::key_axis(keys, KeyCode::KeyD, KeyCode::ArrowRight, KeyCode::KeyA, KeyCode::ArrowLeft);
    a.move_dir.y = detail::key_axis(keys, KeyCode::KeyW, KeyCode::ArrowUp, KeyCode::KeyS, KeyCode::ArrowDown);
    // The system key belongs to the desktop's own shortcuts: with it held the arena takes no
    // command, but the hero still moves and the view still turns.
    if (!keys.pressed(KeyCode::SuperLeft) && !keys.pressed(KeyCode::SuperRight)) {
        a.jump = keys.just_pressed(KeyCode::Space);
        a.free_look = keys.just_pressed(KeyCode::KeyC);
        a.confirm = keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter);
        a.toggle_bag = keys.just_pressed(KeyCode::KeyB);
        a.back = keys.just_pressed(KeyCode::Escape);
        a.use_mobility = keys.just_pressed(KeyCode::KeyF);
        a.toggle_grade = keys.just_pressed(KeyCode::KeyG);
        for (KeyCode k : keys.get_just_pressed()) {
            if (auto n = detail::digit_of(k)) {
                // A digit goes into both lists, so a reader of either one sees it.
                a.menu_commands.push_back({MenuKind::Number, *n});
                a.digits.push_back(*n);
                continue;
            }
            // Keys outside the table are ignored. W, A, S, D and the arrows count twice: as
            // movement while held and as one menu command when they go down.
            auto it = std::find_if(KEY_COMMANDS.begin(), KEY_COMMANDS.end(), [k](const KeyCommand& c) { return c.key == k; });
            if (it != KEY_COMMANDS.end()) a.menu_commands.push_back({it->kind, 0});
        }
    }
    a.pointer = mouse.pressed(MouseButton::Left) || mouse.pressed(MouseButton::Right);
    a.turn = motion;
    // One entry per message, in order of arrival, not a sum.
    for (const auto& w : wheels)
        a.wheel.push_back(w.unit == engine::platform::ScrollUnit::Pixel ? w.y * WHEEL_PIXEL_SCALE : w.y);
    return a;
}

void gather(engine::Option<engine::Res<engine::platform::InputState>> input,
            engine::MessageReader<engine::platform::MouseWheel> wheels, engine::ResMut<Actions> actions) {
    std::vector<engine::platform::MouseWheel> unread;
    for (const auto* w : wheels.read()) unread.push_back(*w);
    static const engine::platform::InputState none{};
    const engine::platform::InputState& s = input ? **input : none;
    *actions = read_keyboard_mouse(s.keys, s.mouse, s.motion.delta, unread);
}

}  // namespace quarnel_app::skarrow::input
