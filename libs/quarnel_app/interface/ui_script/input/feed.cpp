/*
 * Gathers the frame's window, keys, buttons, wheel and world pick into one record, then plays them
 * into the interpreter in a fixed order and hands back what it took. The pick kind and modifiers
 * go first, then the pointer with its buttons and wheel, then the key presses; last, the held
 * payload and the collected errors are read. Without an interpreter or a single primary window the
 * run only clears the click, payload and keyboard results. The wheel's fraction and the hover
 * carry over from the frame before.
 */
#include "quarnel_app/interface/ui_script/input/feed.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/bindings/chord.hpp"
#include "quarnel_app/game/target/hover_probe.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::input {

using engine::platform::KeyCode;
using engine::platform::MouseButton;

namespace input_detail {

// The most notches one frame sends: a runaway device or a bogus report cannot spin the frame.
constexpr float kMaxNotchesPerFrame = 1000.0f;

bool read_hit_cost_switch() { return quarnel_app::switches::hit_cost.equals("1"); }
const engine::env::Once<bool> kHitCostWanted(&read_hit_cost_switch);

// The hit-test cost sums, process-wide.
std::atomic<uint64_t> hit_cost_ns{0};
std::atomic<uint64_t> hit_cost_calls{0};
// The lowest value means no run has been timed yet, so the first report only starts the clock.
std::atomic<int64_t> hit_cost_second{std::numeric_limits<int64_t>::min()};

// At the first run in a new wall-clock second: the line for the calls summed so far, then the sums
// start again.
void hit_cost_report() {
    const int64_t second = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    const int64_t seen = hit_cost_second.exchange(second);
    if (seen == second) return;
    // Both sums are emptied before the test below, and the report runs before the current move is
    // timed, so that move counts towards the next line. With 60 calls and 3,000,000 ns the line
    // shows 50.0 and frames=60.
    const uint64_t calls = hit_cost_calls.exchange(0);
    const uint64_t ns = hit_cost_ns.exchange(0);
    if (seen == std::numeric_limits<int64_t>::min() || calls == 0) return;
    const double us = double(ns) / 1000.0 / double(calls);
    fmt::print(stderr, "[hit-cost] mouse_move_us/frame={:.1f} frames={}\n", us, calls);
}

bool held(const engine::platform::ButtonInput<KeyCode>* keys, KeyCode a, KeyCode b) {
    return keys && (keys->pressed(a) || keys->pressed(b));
}

std::optional<std::string_view> special_name(KeyCode code) {
    switch (code) {
        case KeyCode::Tab: return "TAB";
        case KeyCode::Enter:
        case KeyCode::NumpadEnter: return "ENTER";
        case KeyCode::Escape: return "ESCAPE";
        default: return std::nullopt;
    }
}

bool is_arrow(KeyCode code) {
    return code == KeyCode::ArrowUp || code == KeyCode::ArrowDown || code == KeyCode::ArrowLeft ||
           code == KeyCode::ArrowRight;
}

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, super = false;
};

// The keyboard part of a run (steps 13 and 14): the focus flags, then every key press of the frame.
void route_keys(InputSink& sink, const FrameFacts& facts, const Modifiers& mods, UiKeyboardCapture& capture) {
    // Focus is sampled before the presses below are routed, so a press that moves the focus does
    // not change this frame's flag; a click can, because the pointer part ran first.
    capture.edit_box_focused = sink.has_keyboard_focus();
    capture.consumed.clear();
    // Without Alt, an edit box in this mode gives up its arrow keys: unless a frame takes them
    // first, the loop runs no edit command for them and leaves them unconsumed.
    capture.arrows_pass = !mods.alt && sink.editbox_alt_arrow_mode();
    // Ctrl alone turns a key into a shortcut, but Ctrl with Alt still types, since AltGr reaches
    // some systems as that pair. Super blocks text in either case.
    const bool typing = (!mods.ctrl || mods.alt) && !mods.super;
    static const bindings::layout::LayoutNames kDefaultNames;
    const bindings::layout::LayoutNames& names = facts.names ? *facts.names : kDefaultNames;
    const textinput::Mods keymap_mods{mods.shift, mods.ctrl, mods.alt, mods.super};

    for (const engine::platform::KeyboardInput& ev : facts.key_events) {
        if (!ev.pressed) continue;
        const std::optional<std::string_view> special = special_name(ev.code);
        const std::optional<bindings::chord::KeyName> token = bindings::chord::key_token(ev.code, names);
        const std::optional<textinput::EditCommand> command = textinput::keymap::chord(ev.code, token, keymap_mods);
        // A special key ends here even when the sink refuses it, so Enter or Tab never goes on to
        // an edit command or to text; refused, it stays out of consumed and later stages may use
        // it.
        if (special) {
            if (sink.key_input(*special)) capture.consumed.push_back(ev.code);
            continue;
        }
        if (token && sink.frame_key_input(token->display())) {
            capture.consumed.push_back(ev.code);
            continue;
        }
        // A press that maps to a command never falls through to text, and it is not added to
        // consumed whatever the sink answers.
        if (command) {
            if (is_arrow(ev.code) && capture.arrows_pass) continue;
            switch (command->kind) {
                case textinput::CommandKind::Copy:
                    if (auto text = sink.editbox_copy(); text && facts.clipboard) facts.clipboard->write(*text);
                    break;
                case textinput::CommandKind::Cut:
                    if (auto text = sink.editbox_cut(); text && facts.clipboard) facts.clipboard->write(*text);
                    break;
                case textinput::CommandKind::Paste:
                    if (facts.clipboard)
                        if (auto text = facts.clipboard->read(); text && !text->empty()) sink.paste(*text);
                    break;
                default: sink.editbox_action(edit_action_word(*command)); break;
            }
            continue;
        }
        // Text comes last and counts as consumed only when the sink accepts it, so a letter typed
        // with no taker remains free for a key binding.
        if (typing && ev.text && !ev.text->empty() && sink.char_input(*ev.text)) capture.consumed.push_back(ev.code);
    }
}

// The pointer part of a run (steps 7 to 11); false when the pointer has left the window.
void route_pointer(InputSink& sink, const FrameFacts& facts, Handover& out) {
    const WindowFacts& window = *facts.window;
    std::optional<glm::vec2> logical;
    // The bounds are half-open: at a width of 1920, x = 1919.5 is inside and 1920 is outside. The
    // cursor is in physical pixels and needs the division, so 1000 at scale 2 becomes 500; the aim
    // point used as the fallback is logical already.
    if (const auto& c = window.cursor_physical;
        c && c->x >= 0 && c->y >= 0 && c->x < double(window.physical.x) && c->y < double(window.physical.y)) {
        logical = glm::vec2(*c) / window.scale;
    } else if (facts.aim) {
        logical = facts.aim;
    }
    if (!logical) {
        // Read before the reset, because the move to nowhere is sent only when an interface frame
        // was hovered. The return also skips buttons and wheel for this frame.
        const bool was_over = out.hover.hovered;
        out.hover.hovered = false;
        out.hover.frame.reset();
        if (was_over) sink.mouse_move(kNowhere, kNowhere);
        sink.pointer_left_window();
        return;
    }
    const glm::vec2 at = to_interface(*logical, float(window.physical.y) / window.scale, facts.ui_scale);

    std::optional<uint32_t> hit;
    if (kHitCostWanted.get()) {
        hit_cost_report();
        const auto start = std::chrono::steady_clock::now();
        hit = sink.mouse_move(at.x, at.y);
        const auto spent = std::chrono::steady_clock::now() - start;
        hit_cost_ns += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
        hit_cost_calls += 1;
    } else {
        hit = sink.mouse_move(at.x, at.y);
    }
    // A world frame does not count as interface, so hovered stays false over it while frame still
    // holds its id.
    out.hover.hovered = hit && !sink.is_world_frame(*hit);
    out.hover.frame = hit;

    struct Named {
        MouseButton button;
        std::string_view name;
    };
    static constexpr Named kButtons[] = {{MouseButton::Left, "LeftButton"},
                                         {MouseButton::Right, "RightButton"},
                                         {MouseButton::Middle, "MiddleButton"},
                                         {MouseButton::Back, "Button4"},
                                         {MouseButton::Forward, "Button5"}};
    if (facts.buttons)
        for (const Named& b : kButtons) {
            if (facts.buttons->just_pressed(b.button)) {
                // A left press on empty world with a held payload belongs to the interface. The
                // payload is asked for before the press goes out, because handling the press may
                // change what is held.
                if (b.button == MouseButton::Left && !out.hover.hovered && facts.world_empty &&
                    sink.cursor_payload_held())
                    out.click_consumed = true;
                sink.mouse_button(at.x, at.y, b.name, true);
            }
            if (facts.buttons->just_released(b.button)) sink.mouse_button(at.x, at.y, b.name, false);
        }

    // A frame without usable motion leaves the carried fraction alone. Otherwise the notches go
    // out one at a time as plus or minus 1: a step of -3 gives three calls with -1, a step of 0
    // gives none.
    if (const auto step = wheel_step(wheel_motion(facts.scroll), out.wheel_remainder)) {
        out.wheel_remainder = step->remainder;
        const float d = step->notches > 0 ? 1.0f : -1.0f;
        for (int32_t i = 0, n = std::abs(step->notches); i < n; ++i) sink.mouse_wheel(at.x, at.y, d);
    }
}

}  // namespace input_detail

uint8_t world_pick_kind(const target::Hovered* unit, const target::HoveredObject* object,
                        const target::PickOcclusion* occlusion) {
    // A unit or object wins over geometry, so the distance is looked at only when the world is
    // empty; an infinite distance means nothing was met and gives 0.
    if (!world_empty(unit, object)) return 2;
    if (occlusion && std::isfinite(occlusion->distance)) return 1;
    return 0;
}

bool world_empty(const target::Hovered* unit, const target::HoveredObject* object) {
    return !(unit && unit->unit) && !(object && object->object);
}

glm::vec2 to_interface(glm::vec2 logical, float logical_height, float ui_scale) {
    // Interface height is 768 divided by the scale. At logical height 1536 and scale 1, k is 2, so
    // (200, 0) at the top becomes (100, 768) and (200, 1536) at the bottom becomes (100, 0). A
    // height of zero falls back to k = 1 and avoids dividing by zero.
    const float k = logical_height > 0.0f ? logical_height / 768.0f * ui_scale : 1.0f;
    return {logical.x / k, (logical_height - logical.y) / k};
}

float wheel_motion(const engine::platform::AccumulatedMouseScroll& scroll) {
    return scroll.unit == engine::platform::ScrollUnit::Pixel ? scroll.delta.y / 100.0f : scroll.delta.y;
}

std::optional<WheelStep> wheel_step(float motion, float remainder) {
    if (motion == 0.0f || !std::isfinite(motion)) return std::nullopt;
    // Turning the wheel the other way drops the old fraction, so the new direction need not first
    // cancel it: -0.7 after a carried 0.5 starts from -0.7.
    if (remainder != 0.0f && std::signbit(remainder) != std::signbit(motion)) remainder = 0.0f;
    const float total = motion + remainder;
    // Truncation goes towards zero, so the remainder keeps the sign of the total: 0.75 with a
    // carried 0.5 makes 1.25, sends 1 and carries 0.25.
    const float whole = std::trunc(total);
    const float sent = std::clamp(whole, -input_detail::kMaxNotchesPerFrame, input_detail::kMaxNotchesPerFrame);
    // The remainder is taken from the unclamped whole, so notches beyond the limit are dropped,
    // not carried: 1500.25 sends 1000 and keeps 0.25. The clamp also keeps the cast within range.
    return WheelStep{int32_t(sent), total - whole};
}

// Packs the operation into the low bits, the flag into bit 8 and the unit from bit 16 up. The flag
// means extend for the moves and backward for Delete; a kind not listed keeps operation 3. Moving
// back a word with extend gives 1 + 256 + 65536 = 65793, and deleting one character backward gives
// 2 + 256 = 258.
uint32_t edit_action_word(const textinput::EditCommand& command) {
    uint32_t operation = 3;
    bool flag = false;
    switch (command.kind) {
        case textinput::CommandKind::MoveForward:
            operation = 0;
            flag = command.extend;
            break;
        case textinput::CommandKind::MoveBackward:
            operation = 1;
            flag = command.extend;
            break;
        case textinput::CommandKind::Delete:
            operation = 2;
            flag = command.direction == textinput::Direction::Backward;
            break;
        default: break;
    }
    uint32_t unit = 0;
    switch (command.unit) {
        case textinput::Unit::Character: unit = 0; break;
        case textinput::Unit::Word: unit = 1; break;
        case textinput::Unit::LineEdge: unit = 2; break;
        case textinput::Unit::TextEdge: unit = 3; break;
        case textinput::Unit::Row: unit = 4; break;
    }
    return operation | (flag ? 1u << 8 : 0u) | (unit << 16);
}

// ---- the sink over the script host ------------------------------------------------------------------

void VmSink::set_world_pick(uint8_t kind) {
    // The host keeps the kind as "nothing" (none), world geometry (false) or a unit or object (true).
    vm_.set_world_pick(kind == 0 ? std::nullopt : std::optional<bool>(kind == 2));
}
void VmSink::set_modifiers(bool shift, bool ctrl, bool alt) { vm_.set_modifiers(shift, ctrl, alt); }
std::optional<uint32_t> VmSink::mouse_move(float x, float y) { return vm_.mouse_move(x, y); }
bool VmSink::is_world_frame(uint32_t frame) const { return vm_.is_world_frame(frame); }
void VmSink::pointer_left_window() { vm_.pointer_left_window(); }
bool VmSink::mouse_button(float x, float y, std::string_view button, bool down) {
    return vm_.mouse_button(x, y, button, down);
}
void VmSink::mouse_wheel(float x, float y, float delta) { vm_.mouse_wheel(x, y, delta); }
bool VmSink::has_keyboard_focus() const { return vm_.has_keyboard_focus(); }
bool VmSink::editbox_alt_arrow_mode() const { return vm_.editbox_alt_arrow_mode(); }
bool VmSink::frame_key_input(std::string_view key) { return vm_.frame_key_input(key); }
bool VmSink::key_input(std::string_view key) { return vm_.key_input(key); }
bool VmSink::editbox_action(uint32_t action) { return vm_.editbox_action(action); }
std::optional<std::string> VmSink::editbox_copy() { return vm_.editbox_copy(); }
std::optional<std::string> VmSink::editbox_cut() { return vm_.editbox_cut(); }
bool VmSink::paste(std::string_view text) { return vm_.paste(text); }
bool VmSink::char_input(std::string_view text) { return vm_.char_input(text); }
bool VmSink::cursor_payload_held() { return vm_.cursor_payload().has_value(); }
std::vector<std::string> VmSink::take_errors() { return vm_.take_errors(); }

// ---- one run ---------------------------------------------------------------------------------------

void route_frame(InputSink* sink, const FrameFacts& facts, Handover& out) {
    out.click_consumed = false;
    if (!sink || !facts.window) {
        out.capture.consumed.clear();
        out.capture.edit_box_focused = false;
        out.capture.arrows_pass = false;
        out.payload_held = false;
        return;
    }
    // The pick and the modifiers go in before the first event, so whatever a click or key sets off
    // meets this frame's values.
    sink->set_world_pick(facts.pick_kind);
    using input_detail::held;
    const input_detail::Modifiers mods{held(facts.keys, KeyCode::ShiftLeft, KeyCode::ShiftRight),
                                       held(facts.keys, KeyCode::ControlLeft, KeyCode::ControlRight),
                                       held(facts.keys, KeyCode::AltLeft, KeyCode::AltRight),
                                       held(facts.keys, KeyCode::SuperLeft, KeyCode::SuperRight)};
    sink->set_modifiers(mods.shift, mods.ctrl, mods.alt);
    // Capture runs drive the interface through the automation bridge: the real pointer, its buttons
    // and its wheel stay out, the keyboard does not.
    if (!facts.pointer_off) input_detail::route_pointer(*sink, facts, out);
    input_detail::route_keys(*sink, facts, mods, out.capture);
    // Asked after the routing, so a payload picked up or dropped by this frame's clicks is already
    // counted.
    out.payload_held = sink->cursor_payload_held();
    for (const std::string& error : sink->take_errors()) engine::log::warn("ui_script(input): {}", error);
}

void feed_ui_input(
    engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::Res<engine::platform::InputState>> input,
    engine::MessageReader<engine::platform::KeyboardInput> key_events,
    engine::Option<engine::Res<UiScaleCvar>> scale, engine::Option<engine::Res<SyntheticPointer>> synthetic,
    engine::Option<engine::Res<CapturePointerPinned>> pinned, engine::Option<engine::Res<target::Hovered>> hovered,
    engine::Option<engine::Res<target::HoveredObject>> hovered_object,
    engine::Option<engine::Res<target::PickOcclusion>> occlusion,
    engine::Option<engine::Res<bindings::layout::LayoutNames>> names,
    engine::Option<engine::ResMut<textinput::clipboard::HostClipboard>> clipboard,
    engine::ResMut<PlayerUiHover> hover, engine::ResMut<UiKeyboardCapture> capture,
    engine::ResMut<PlayerUiClickConsumed> click, engine::ResMut<CursorPayloadHeld> payload,
    engine::ResMut<bindings::WheelNotches> wheel) {
    FrameFacts facts;
    if (auto only = windows.single()) {
        const auto [window] = *only;
        facts.window = WindowFacts{window.physical, window.scale(), window.cursor_physical};
    }
    if (input) {
        const engine::platform::InputState& state = (*input).get();
        facts.keys = &state.keys;
        facts.buttons = &state.mouse;
        facts.scroll = state.scroll;
    }
    for (const auto* ev : key_events.read()) facts.key_events.push_back(*ev);
    facts.aim = target::hover_probe::now();
    if (scale) facts.ui_scale = (*scale).get().scale;
    facts.pointer_off = (synthetic && (*synthetic).get().on) || (pinned && (*pinned).get().on);
    const target::Hovered* unit = hovered ? &(*hovered).get() : nullptr;
    const target::HoveredObject* object = hovered_object ? &(*hovered_object).get() : nullptr;
    facts.pick_kind = world_pick_kind(unit, object, occlusion ? &(*occlusion).get() : nullptr);
    facts.world_empty = world_empty(unit, object);
    if (names) facts.names = &(*names).get();
    if (clipboard) facts.clipboard = &(*clipboard).edit();

    bool click_consumed = false, payload_held = false;
    float remainder = wheel.get().fraction;
    Handover out{hover.edit(), capture.edit(), click_consumed, payload_held, remainder};
    if (vm) {
        VmSink sink((*vm).edit());
        route_frame(&sink, facts, out);
    } else {
        route_frame(nullptr, facts, out);
    }
    click.edit().consumed = click_consumed;
    payload.edit().held = payload_held;
    // The resource is opened for writing only when the fraction moved, so an idle wheel leaves it
    // untouched.
    if (remainder != wheel.get().fraction) wheel.edit().fraction = remainder;
}

}  // namespace quarnel_app::ui_script::input
