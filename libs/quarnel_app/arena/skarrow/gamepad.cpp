/*
 * Adds the gamepads' sticks, buttons and menu pushes to the frame's actions. gather_gamepad copies
 * the gate and the per-pad memory out of their resources, lets read_pads work on the copies and
 * writes them back. read_pads settles focus first, then either resets a pad's memory or hands the
 * pad to detail::read_pad, and at the end limits the summed movement. Triggers and menu directions
 * depend on what the last frame left in PadState, so it must run once per frame.
 */
#include "quarnel_app/arena/skarrow/gamepad.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"

namespace quarnel_app::skarrow::gamepad {

namespace detail {

using engine::platform::Gamepad;
using engine::platform::GamepadAxis;
using engine::platform::GamepadButton;
using input::MenuKind;

// An axis the pad has not reported is missing from the map and counts as centred.
glm::vec2 stick(const Gamepad& pad, GamepadAxis x, GamepadAxis y) {
    auto read = [&pad](GamepadAxis a) {
        auto it = pad.analog.find(a);
        return it == pad.analog.end() ? 0.0f : it->second;
    };
    return {read(x), read(y)};
}

// The engine reports the shoulder triggers as plain buttons: held reads 1, released 0.
float trigger_value(const Gamepad& pad, GamepadButton b) { return pad.digital.pressed(b) ? 1.0f : 0.0f; }

glm::vec2 dpad(const Gamepad& pad) {
    const auto& d = pad.digital;
    return {float(d.pressed(GamepadButton::DPadRight)) - float(d.pressed(GamepadButton::DPadLeft)),
            float(d.pressed(GamepadButton::DPadUp)) - float(d.pressed(GamepadButton::DPadDown))};
}

// Takes the raw stick lengths, before any dead zone. The left stick may rest further out than the
// right, so a slightly worn one does not keep the gate shut.
bool idle(const Gamepad& pad, float left, float right) {
    return pad.digital.get_pressed().empty() && left < IDLE_LEFT_STICK && right < IDLE_RIGHT_STICK &&
           trigger_value(pad, GamepadButton::LeftTrigger) < TRIGGER_HOLD && trigger_value(pad, GamepadButton::RightTrigger) < TRIGGER_HOLD;
}

void fire(PadAction a, input::Actions& out) {
    switch (a) {
        // One press serves both play and menus, so both flags are raised and the reader takes the
        // one it needs.
        case PadAction::Accept: out.jump = out.confirm = true; break;
        case PadAction::UseMobility: out.use_mobility = true; break;
        case PadAction::ToggleBag: out.toggle_bag = true; break;
        case PadAction::Back: out.back = true; break;
        case PadAction::FreeLook: out.free_look = true; break;
        case PadAction::Lower:
            out.wheel.push_back(-1.0f);
            out.menu_commands.push_back({MenuKind::Less, 0});
            break;
        case PadAction::Raise:
            out.wheel.push_back(1.0f);
            out.menu_commands.push_back({MenuKind::More, 0});
            break;
        case PadAction::Previous: out.menu_commands.push_back({MenuKind::Previous, 0}); break;
        case PadAction::Next: out.menu_commands.push_back({MenuKind::Next, 0}); break;
        case PadAction::Shuffle: out.menu_commands.push_back({MenuKind::Shuffle, 0}); break;
    }
}

// Triggers go through their latch, other buttons through the engine's press edge. The latch is
// stepped once per list entry, so a list should name each trigger only once.
void bindings(const Gamepad& pad, const PadBindings& list, PadState& st, input::Actions& out) {
    for (const PadBinding& b : list.list) {
        bool fires = false;
        if (b.button == GamepadButton::LeftTrigger || b.button == GamepadButton::RightTrigger)
            fires = step_latch(st.latches[b.button == GamepadButton::LeftTrigger ? 0 : 1], trigger_value(pad, b.button));
        else
            fires = pad.digital.just_pressed(b.button);
        if (fires) fire(b.action, out);
    }
}

// One command per push: a held direction repeats nothing; neutral or a new direction re-arms.
void navigate(glm::vec2 d, glm::vec2 left, PadState& st, input::Actions& out) {
    // The directional pad wins over the stick. A stick pushed to 0.6 sends one command; if it
    // eases to 0.4 for a single frame and returns, nothing more is sent. After a second frame at
    // 0.4 stick_held is false, the direction is forgotten and the next push counts as new.
    const float l = glm::length(left);
    std::optional<MenuKind> dir;
    if (glm::length(d) >= NAV_PUSH) dir = direction_of(d);
    else if (l >= NAV_PUSH) dir = direction_of(left);
    if (dir) {
        if (st.last_nav != dir) out.menu_commands.push_back({*dir, 0});
        st.last_nav = dir;
    } else if (!(st.last_nav && l >= NAV_KEEP && st.stick_held)) {
        st.last_nav.reset();
    }
    st.stick_held = l >= NAV_PUSH;
}

void read_pad(float dt, const Gamepad& pad, const PadBindings& list, PadState& st, input::Actions& out) {
    const glm::vec2 left = stick(pad, GamepadAxis::LeftStickX, GamepadAxis::LeftStickY);
    const glm::vec2 right = stick(pad, GamepadAxis::RightStickX, GamepadAxis::RightStickY);
    const glm::vec2 d = dpad(pad);
    // Added rather than assigned, so other input and further pads sum up; read_pads limits the
    // total afterwards.
    out.move_dir += d + stretch_to_square(dead_zone(left));
    const glm::vec2 r = dead_zone(right);
    // Scaled by frame time because a stick is a rate: a full push held for half a second turns by
    // 240 at any frame rate.
    out.turn += r * TURN_PER_SECOND * dt;
    if (r != glm::vec2(0)) out.pointer = true;
    bindings(pad, list, st, out);
    navigate(d, left, st, out);
}

}  // namespace detail

glm::vec2 dead_zone(glm::vec2 v) {
    const float len = glm::length(v);
    // Written as a negation so that a NaN length also gives zero; the early return keeps the
    // division below from meeting a zero length.
    if (!(len > STICK_DEAD_ZONE)) return glm::vec2(0);
    // A length of 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5. The cap holds readings beyond the
    // unit circle at 1.
    return v / len * std::min((len - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE), 1.0f);
}

glm::vec2 stretch_to_square(glm::vec2 v) {
    const float big = std::max(std::abs(v.x), std::abs(v.y));
    if (big == 0.0f) return v;
    // For (0.707, 0.707) the factor is 1 / 0.707, giving about (1, 1); a push straight along one
    // axis has factor 1 and is unchanged.
    return v * (glm::length(v) / big);
}

bool step_latch(bool& latch, float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    // Two thresholds stop a wavering trigger from firing twice: 0.6 fires, 0.4 and 0.6 again do
    // nothing, 0.3 releases, and the next 0.6 fires.
    if (latch) {
        latch = v >= TRIGGER_HOLD;
        return false;
    }
    latch = v >= TRIGGER_FIRE;
    return latch;
}

input::MenuKind direction_of(glm::vec2 v) {
    using input::MenuKind;
    // An exact diagonal goes to the horizontal side, so up and right together give Right. A zero
    // vector would give Left; navigate asks only for vectors of at least NAV_PUSH.
    if (std::abs(v.x) >= std::abs(v.y)) return v.x > 0 ? MenuKind::Right : MenuKind::Left;
    return v.y > 0 ? MenuKind::Up : MenuKind::Down;
}

void read_pads(float dt, std::span<const engine::platform::WindowFocused> focus, const PadBindings& bindings, PadGate& gate, PadMemory& memory,
               const std::map<int32_t, engine::platform::Gamepad>& pads, input::Actions& actions) {
    // Messages are taken in order, so a loss and a return within one frame leave the window
    // focused but the gate blocked.
    for (const auto& f : focus) {
        gate.focused = f.focused;
        if (!f.focused) gate.blocked = true;
    }
    // A pad that has gone loses its memory, so the same id coming back starts fresh.
    std::erase_if(memory.pads, [&pads](const auto& e) { return !pads.contains(e.first); });
    bool all_idle = true;
    for (const auto& [id, pad] : pads) {
        auto it = std::find_if(memory.pads.begin(), memory.pads.end(), [id](const auto& e) { return e.first == id; });
        if (it == memory.pads.end()) it = memory.pads.insert(memory.pads.end(), {id, PadState{}});
        PadState& st = it->second;
        const float left = glm::length(detail::stick(pad, engine::platform::GamepadAxis::LeftStickX, engine::platform::GamepadAxis::LeftStickY));
        const float right = glm::length(detail::stick(pad, engine::platform::GamepadAxis::RightStickX, engine::platform::GamepadAxis::RightStickY));
        if (!detail::idle(pad, left, right)) all_idle = false;
        if (gate.blocked || !gate.focused) {
            // Dropping latches and the last direction keeps pushes from before the focus loss from
            // counting afterwards.
            st = PadState{};
            continue;
        }
        detail::read_pad(dt, pad, bindings, st, actions);
    }
    // Opened only after the loop, so the frame that finds all pads at rest still adds nothing and
    // reading resumes on the next one.
    if (all_idle && gate.blocked) gate.blocked = false;
    // Covers the whole vector, including movement that was there before the pads: (2, 0) becomes
    // about (1.414, 0), with its direction kept.
    const float len = glm::length(actions.move_dir);
    if (len > MOVE_LIMIT) actions.move_dir *= MOVE_LIMIT / len;
}

void gather_gamepad(engine::Option<engine::Res<engine::RealTime>> time,
                    engine::MessageReader<engine::platform::WindowFocused> focus, engine::Res<PadBindings> bindings,
                    engine::ResMut<PadGate> gate, engine::ResMut<PadMemory> memory,
                    engine::Option<engine::Res<engine::platform::InputState>> input, engine::ResMut<input::Actions> actions) {
    std::vector<engine::platform::WindowFocused> seen;
    for (const auto* f : focus.read()) seen.push_back(*f);
    static const std::map<int32_t, engine::platform::Gamepad> none;
    const float dt = time ? (*time)->delta_secs() : 0.0f;
    PadGate g = gate.get();
    PadMemory m = memory.get();
    // Without an input state the empty map stands in, so focus messages still reach the gate and
    // the pad memory is emptied. Without a clock dt is 0 and the right stick turns nothing.
    read_pads(dt, seen, *bindings, g, m, input ? (*input)->gamepads : none, *actions);
    gate.set_if_neq(g);
    memory.set_if_neq(m);
}

}  // namespace quarnel_app::skarrow::gamepad
