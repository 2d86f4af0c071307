#include "quarnel_app/tools/webbridge/input.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::webbridge {

// The steps of the frame, in a namespace of their own so that a unity batch with the other bridge
// files cannot mix them up.
namespace synth_steps {
namespace {

using bindings::BindingsState;

// Releases one command. Without a script host the name only leaves the synthetic-held list: there is
// no interface to run its key-up half in.
void release_one(BindingsState& state, UiScript* host, const std::string& name) {
    if (host) {
        bindings::synth_release(state, *host, name);
        return;
    }
    const auto it = std::ranges::find(state.synth_held, name);
    if (it != state.synth_held.end()) state.synth_held.erase(it);
}

// Every synthetic hold, the last pressed first.
void release_every_hold(BindingsState& state, UiScript* host) {
    if (host) bindings::synth_release_all(state, *host);
    else state.synth_held.clear();
}

void clear_request(BindingsState& state, BridgeInput& input, UiScript* host, BridgeOutbox& outbox) {
    if (!input.clear_held) return;
    input.clear_held = false;
    input.release.clear();  // dropped unread: everything goes anyway
    release_every_hold(state, host);
    outbox.push("input", PlainValue::Map{{"heldCleared", PlainValue(true)}});
}

void releases(BindingsState& state, BridgeInput& input, UiScript* host) {
    for (const std::string& name : std::exchange(input.release, {})) release_one(state, host, name);
}

// Last frame's taps end now, except those the harness has since put into `held`: they become holds.
void end_of_taps(BindingsState& state, BridgeInput& input, UiScript* host) {
    for (const std::string& name : std::exchange(input.tapped, {}))
        if (!input.held.contains(name)) release_one(state, host, name);
}

void holds(BindingsState& state, BridgeInput& input, UiScript& host, BridgeMemo& memo, BridgeOutbox& outbox) {
    for (auto it = input.held.begin(); it != input.held.end();) {
        if (bindings::synth_press(state, host, *it, 1.0f)) {
            ++it;
            continue;
        }
        // Dropped, so that an unknown name is not pressed again every frame.
        unknown_command(*it, memo, outbox);
        it = input.held.erase(it);
    }
}

// A tap whose strength is not a finite number is dropped: it would scale the command's analogue
// amounts (a zoom step, say) into numbers nothing downstream can use.
void taps(BindingsState& state, BridgeInput& input, UiScript& host, BridgeMemo& memo, BridgeOutbox& outbox) {
    std::vector<std::string> pressed;
    for (auto& [name, strength] : std::exchange(input.press, {})) {
        if (!std::isfinite(strength)) continue;
        if (state.synth_latched(name)) continue;  // already down: the tap's strength is ignored
        if (bindings::synth_press(state, host, name, strength)) pressed.push_back(std::move(name));
        else unknown_command(name, memo, outbox);
    }
    input.tapped = std::move(pressed);
}

// A turn that is not a finite number is dropped: added to the facing it would leave the player with
// no direction at all.
void turn(BridgeInput& input, float* facing) {
    const float by = std::exchange(input.turn, 0.0f);
    if (by == 0.0f || !std::isfinite(by) || !facing) return;
    *facing = player::wrap_pi(*facing + by);
}

void apply_synth_input(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                       engine::ResMut<BindingsState> state, engine::ResMut<BridgeInput> input,
                       engine::Option<engine::Res<UiKeyboardCapture>> capture,
                       engine::Option<engine::ResMut<player::Player>> player, engine::ResMut<BridgeMemo> memo,
                       engine::ResMut<BridgeOutbox> outbox) {
    const bool turning = input.get().turn != 0.0f;
    SynthFrame frame;
    frame.host = host ? &(*host)->seam() : nullptr;
    frame.keyboard_held = capture && (*capture)->edit_box_focused;
    // Only a frame that turns writes the player.
    frame.facing = player && turning ? &(*player)->facing : nullptr;
    apply_synth_frame(*state, *input, frame, *memo, *outbox);
}

void release_synth_input(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                         engine::ResMut<BindingsState> state, engine::ResMut<BridgeInput> input) {
    release_synth_frame(*state, *input, host ? &(*host)->seam() : nullptr);
}

}  // namespace
}  // namespace synth_steps

void unknown_command(std::string_view name, BridgeMemo& memo, BridgeOutbox& outbox) {
    if (!memo.reported_unknown.emplace(name).second) return;
    outbox.push("error", PlainValue::Map{{"reason", PlainValue("unknown command")}, {"cmd", PlainValue(std::string(name))}});
}

void apply_synth_frame(bindings::BindingsState& state, BridgeInput& input, const SynthFrame& frame, BridgeMemo& memo,
                       BridgeOutbox& outbox) {
    synth_steps::clear_request(state, input, frame.host, outbox);
    synth_steps::releases(state, input, frame.host);
    synth_steps::end_of_taps(state, input, frame.host);
    if (!frame.host) {
        input.press.clear();
    } else if (frame.keyboard_held) {
        // `held` stays as it is, so its commands come back once the keyboard is free.
        synth_steps::release_every_hold(state, frame.host);
        input.press.clear();
    } else {
        synth_steps::holds(state, input, *frame.host, memo, outbox);
        synth_steps::taps(state, input, *frame.host, memo, outbox);
    }
    synth_steps::turn(input, frame.facing);
}

void release_synth_frame(bindings::BindingsState& state, BridgeInput& input, UiScript* host) {
    synth_steps::release_every_hold(state, host);
    input.held.clear();
    input.release.clear();
    input.press.clear();
    input.tapped.clear();
    input.turn = 0.0f;
    input.clear_held = false;
}

engine::SystemConfigs make_apply_synth_input() {
    return engine::system<&synth_steps::apply_synth_input>("webbridge::apply_synth_input");
}
engine::SystemConfigs make_release_synth_input() {
    return engine::system<&synth_steps::release_synth_input>("webbridge::release_synth_input");
}

}  // namespace quarnel_app::webbridge
