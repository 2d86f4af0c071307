// Synthetic input: the bridge presses and releases key-binding commands by name through the binding
// state, the way a keyboard would, and turns the player. A harness taps a command for one frame with
// a strength, holds commands for as long as it keeps them in `held`, releases them, releases
// everything at once, and adds an angle to the facing.
//
// The frame's work is a plain function over the binding state, the queues and the bridge's memory
// (`apply_synth_frame`), so that it can be driven without an application; the two systems the
// plug-in registers (make_apply_synth_input, make_release_synth_input in bridge.hpp) are thin shells
// over it.
#pragma once

#include <string_view>

#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace quarnel_app {
class UiScript;
}
namespace quarnel_app::bindings {
struct BindingsState;
}

namespace quarnel_app::webbridge {

// What one frame of synthetic input reads besides the queues.
struct SynthFrame {
    UiScript* host = nullptr;      // the interface's script host; none while no interface is loaded
    bool keyboard_held = false;    // an edit box of the interface has the keyboard
    float* facing = nullptr;       // the player's facing (radians); none without a player
};

// Reports a binding command the script host does not know: once per name for the whole run.
void unknown_command(std::string_view name, BridgeMemo& memo, BridgeOutbox& outbox);

// One frame in the world: the clear request, the releases, the end of last frame's taps, the holds
// and this frame's taps (or, while the keyboard is held, the release of every hold), and the turn.
void apply_synth_frame(bindings::BindingsState& state, BridgeInput& input, const SynthFrame& frame, BridgeMemo& memo,
                       BridgeOutbox& outbox);

// Entering or leaving the world: every synthetic hold is released (last pressed first) and every
// input queue but the Lua and chat ones is emptied.
void release_synth_frame(bindings::BindingsState& state, BridgeInput& input, UiScript* host);

}  // namespace quarnel_app::webbridge
