/*
 * Turns key, mouse button and wheel input into binding commands run on the interface host.
 * sync_dispatch keeps the chord table in step with the host's bindings, and latch_and_dispatch
 * gathers one frame's input and sends it through that table. A press notes its trigger and command
 * in BindingsState, and the release takes the command from there, not from the table. So the
 * command that began is the one that ends, even if modifiers or bindings changed while the key was
 * held.
 */
#include "quarnel_app/game/bindings/dispatch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::bindings {

using engine::platform::KeyCode;
using engine::platform::MouseButton;

namespace {

bool is_arrow(KeyCode c) {
    return c == KeyCode::ArrowUp || c == KeyCode::ArrowDown || c == KeyCode::ArrowLeft || c == KeyCode::ArrowRight;
}

bool held_in(const BindingsState& s, const Held& trigger) {
    return std::any_of(s.presses.begin(), s.presses.end(), [&](const auto& p) { return p.first == trigger; });
}

}  // namespace

// Tries the exact chord, then a single fallback with one modifier dropped: alt if held, else ctrl,
// else shift. Alt+Ctrl+1 can therefore fall back to Ctrl+1, but never to Alt+1 or plain 1.
std::optional<std::string> BindingDispatch::resolve(const chord::Chord& c) const {
    if (auto it = table.find(c); it != table.end()) return it->second;
    chord::Chord fallback = c;
    if (c.alt)
        fallback.alt = false;
    else if (c.ctrl)
        fallback.ctrl = false;
    else if (c.shift)
        fallback.shift = false;
    else
        return std::nullopt;
    if (auto it = table.find(fallback); it != table.end()) return it->second;
    return std::nullopt;
}

// The press is noted even without a host, so held_in still blocks a second press of the same
// trigger.
void press(BindingsState& s, UiScript* host, const std::string& command, const Held& trigger) {
    if (host) run_half(*host, command, true);
    s.presses.emplace_back(trigger, command);
}

// Ends every command the trigger began, in the order they were pressed. A trigger with no entry
// does nothing, so a repeated release is harmless. Without a host the entries are dropped and no
// key-up half runs.
void release(BindingsState& s, UiScript* host, const Held& trigger) {
    std::vector<std::string> ended;
    std::erase_if(s.presses, [&](const auto& p) {
        if (p.first != trigger) return false;
        ended.push_back(p.second);
        return true;
    });
    if (host)
        for (const std::string& command : ended) run_half(*host, command, false);
}

bool physically_down(const Held& trigger, const engine::platform::ButtonInput<KeyCode>& keys,
                     const engine::platform::ButtonInput<MouseButton>& buttons) {
    if (const auto* k = std::get_if<KeyCode>(&trigger)) {
        // dispatch_frame files both Enter keys under the one trigger, so it counts as down while
        // either is held.
        if (*k == KeyCode::Enter) return keys.pressed(KeyCode::Enter) || keys.pressed(KeyCode::NumpadEnter);
        return keys.pressed(*k);
    }
    if (const auto* b = std::get_if<ButtonTrigger>(&trigger)) return buttons.pressed(b->button);
    return false;  // the wheel is never held
}

void rebuild_dispatch(BindingDispatch& d, const ui_script::InstalledHost* slot) {
    if (!slot) return;
    UiScript& host = slot->seam();
    const uint64_t generation = host.keybinds_generation();
    // Generations are only comparable within one session: a new host may stand at the same number
    // as the old one and still have other bindings.
    if (slot->session() != d.instance) d.in_step = false;
    if (d.in_step && generation == d.generation) return;
    d.generation = generation;
    d.instance = slot->session();
    d.in_step = true;
    d.table.clear();
    for (const auto& [key, command] : host.binding_keys()) {
        auto c = chord::Chord::parse(key);
        if (!c) {
            engine::log::warn("bindings: {}: unpressable chord '{}' (unknown token)", command, key);
            continue;
        }
        // Two key strings can parse to the same chord; the one read last wins.
        d.table.insert_or_assign(std::move(*c), command);
    }
    // Fired after the table is complete. The generation noted above was read before this event, so
    // if a handler moves it on, the next call rebuilds again.
    host.fire_event("UPDATE_BINDINGS");
}

void dispatch_frame(BindingsState& s, const BindingDispatch& d, const ui_script::InstalledHost* slot, SeenInstance& seen,
                    WheelNotches& wheel, const FrameInput& in) {
    UiScript* host = slot ? &slot->seam() : nullptr;
    s.inputs_began.clear();
    s.inputs_fired.clear();
    s.amounts.clear();
    if (host && seen.claim(*slot)) {
        // A new interface starts from nothing held; the old one's key-up halves are not run.
        s.presses.clear();
        s.synth_held.clear();
        s.inputs_held.clear();
    }
    if (in.loading) {
        s.inputs_held.clear();
    } else if (in.focus_lost) {
        std::erase_if(s.inputs_held,
                      [](Input i) { return i != Input::TurnOrAction && i != Input::CameraOrSelectOrMove; });
    }
    // Takes what scripts asked for since the last frame's closing take, before this frame's own
    // commands run.
    if (host) apply_script_input(s, host->take_binding_input());

    const auto& keys = in.input->keys;
    const auto& buttons = in.input->mouse;
    const bool alt = keys.pressed(KeyCode::AltLeft) || keys.pressed(KeyCode::AltRight);
    const bool ctrl = keys.pressed(KeyCode::ControlLeft) || keys.pressed(KeyCode::ControlRight);
    const bool shift = keys.pressed(KeyCode::ShiftLeft) || keys.pressed(KeyCode::ShiftRight);
    const bool super = keys.pressed(KeyCode::SuperLeft) || keys.pressed(KeyCode::SuperRight);

    // Drops keys whose release event never came; otherwise their next press would be taken for a
    // repeat and ignored.
    std::erase_if(s.keys_down, [&](KeyCode k) { return !physically_down(Held{k}, keys, buttons); });

    static const UiKeyboardCapture kNoCapture;
    const UiKeyboardCapture& capture = in.capture ? *in.capture : kNoCapture;
    for (const auto& ev : in.keys) {
        // Only the trigger is merged; the capture checks and the token lookup below still use the
        // code of the key actually pressed.
        const KeyCode trigger = ev.code == KeyCode::NumpadEnter ? KeyCode::Enter : ev.code;
        if (!ev.pressed) {
            std::erase(s.keys_down, trigger);
            // Releases skip the capture checks, so a command begun in the world still ends if an
            // edit box has taken the focus since.
            release(s, host, Held{trigger});
            continue;
        }
        if (std::find(s.keys_down.begin(), s.keys_down.end(), trigger) != s.keys_down.end()) continue;  // repeat
        // Noted before the capture checks on purpose: a key typed into an edit box and kept down
        // must not fire its binding through a repeat once the box loses focus.
        s.keys_down.push_back(trigger);
        const bool consumed =
            std::find(capture.consumed.begin(), capture.consumed.end(), ev.code) != capture.consumed.end();
        if (!capture.edit_box_focused && (consumed || super)) continue;
        // With an edit box focused only arrow keys get through, and only if the box lets arrows
        // pass, nothing consumed them and super is up.
        if (capture.edit_box_focused && !(is_arrow(ev.code) && capture.arrows_pass && !consumed && !super)) continue;
        if (held_in(s, Held{trigger})) continue;
        auto token = chord::key_token(ev.code, *in.names);
        if (!token) continue;
        // The modifiers are those of the frame's input state, the same for every key event in it.
        if (auto command = d.resolve(chord::Chord{std::move(*token), alt, ctrl, shift}))
            press(s, host, *command, Held{trigger});
    }

    static constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                               MouseButton::Forward, MouseButton::Back};
    for (MouseButton b : kButtons) {
        const Held trigger{ButtonTrigger{b}};
        // Super and the interface under the pointer block only the press. The release below has no
        // such condition, so a button pressed in the world and let go over a panel still ends its
        // command.
        if (buttons.just_pressed(b) && !super && !in.ui_hover && !held_in(s, trigger)) {
            if (auto command = d.resolve(chord::Chord{chord::MouseInput{b, 0}, alt, ctrl, shift}))
                press(s, host, *command, trigger);
        }
        if (buttons.just_released(b)) release(s, host, trigger);
    }

    const auto& scroll = in.input->scroll;
    // 100 pixels of smooth scrolling count as one notch.
    const float movement = scroll.unit == engine::platform::ScrollUnit::Pixel ? scroll.delta.y / 100.0f : scroll.delta.y;
    if (movement != 0 && !super && !in.over_panel && std::isfinite(movement)) {
        // Turning the wheel the other way discards the leftover, so the new direction does not
        // first have to work it off.
        if (wheel.fraction != 0 && std::signbit(wheel.fraction) != std::signbit(movement)) wheel.fraction = 0;
        const float sum = wheel.fraction + movement;
        const float whole = std::trunc(sum);
        // The part below a full notch is carried over: 0.6 left plus 0.7 now makes 1.3, which is
        // one notch with 0.3 kept.
        wheel.fraction = sum - whole;
        const int notches = int(std::min(std::fabs(whole), 1000.0f));  // a runaway device cannot spin the frame
        chord::Chord c{chord::WheelDown{}, alt, ctrl, shift};
        if (whole > 0) c.input = chord::WheelUp{};
        if (notches > 0)
            if (auto command = d.resolve(c))
                for (int i = 0; i < notches; ++i) {
                    // Each notch is a full press and release, so three notches run the command's
                    // two halves three times.
                    press(s, host, *command, Held{WheelTrigger{}});
                    release(s, host, Held{WheelTrigger{}});
                }
    }

    // Ends commands whose trigger is up although no release was seen. The triggers are collected
    // first because release erases from s.presses, which must not happen while it is being walked.
    std::vector<Held> stale;
    for (const auto& [trigger, command] : s.presses)
        if (!physically_down(trigger, keys, buttons) && std::find(stale.begin(), stale.end(), trigger) == stale.end())
            stale.push_back(trigger);
    for (const Held& t : stale) release(s, host, t);

    // A second take, so that input asked for by the commands run above counts in this frame and
    // not the next.
    if (host) apply_script_input(s, host->take_binding_input());
}

void sync_dispatch(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<BindingDispatch> dispatch) {
    // Without a host the table stays as it was.
    if (!host) return;
    rebuild_dispatch(dispatch.edit(), &(*host).get());
}

void latch_and_dispatch(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                        engine::MessageReader<engine::platform::KeyboardInput> keys,
                        engine::MessageReader<engine::platform::WindowFocused> focus,
                        engine::Res<layout::LayoutNames> names, engine::Res<engine::platform::InputState> input,
                        engine::Option<engine::Res<UiKeyboardCapture>> capture,
                        engine::Option<engine::Res<PlayerUiHover>> hover,
                        engine::Option<engine::Res<PointerOverUiPanel>> panel,
                        engine::Option<engine::Res<loading_screen::LoadingScreen>> loading, engine::Res<BindingDispatch> dispatch,
                        engine::ResMut<BindingsState> state, engine::Local<SeenInstance> seen,
                        engine::Local<WheelNotches> wheel) {
    // Borrows pointers to this run's resources, so it must not be kept beyond the call. One focus
    // loss among the messages is enough, even if the focus came back in the same frame.
    FrameInput in;
    for (const auto* k : keys.read()) in.keys.push_back(*k);
    for (const auto* f : focus.read())
        if (!f->focused) in.focus_lost = true;
    in.input = &input.get();
    in.names = &names.get();
    in.capture = capture ? &(*capture).get() : nullptr;
    in.ui_hover = hover && (*hover).get().hovered;
    in.over_panel = panel && (*panel).get().over;
    in.loading = loading && (*loading).get().up;
    dispatch_frame(state.edit(), dispatch.get(), host ? &(*host).get() : nullptr, *seen, *wheel, in);
}

// A failing command is logged and goes no further, so the remaining input of the frame is still
// handled.
void run_half(UiScript& host, const std::string& command, bool key_down) {
    if (auto r = host.execute_binding(command, key_down); !r)
        engine::log::warn("bindings({}): {}", command, r.error());
}

}  // namespace quarnel_app::bindings
