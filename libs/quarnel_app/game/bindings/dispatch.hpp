// The binding dispatch: a table from chord to command kept in step with the script host's current
// set, and the frame step that turns new presses of keys, mouse buttons and wheel notches into the
// commands' key-down halves and runs their key-up halves when the trigger ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/bindings/chord.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::loading_screen {
struct LoadingScreen;
}

namespace quarnel_app::bindings {

struct BindingDispatch {
    bool in_step = false;
    uint64_t generation = 0;
    uint64_t instance = 0;
    std::unordered_map<chord::Chord, std::string, chord::ChordHash> table;

    // The exact chord, else once with one modifier dropped (alt, else ctrl, else shift).
    [[nodiscard]] std::optional<std::string> resolve(const chord::Chord& c) const;
};

// The fraction of a wheel notch left over from earlier frames.
struct WheelNotches {
    float fraction = 0;
};
// The frame step's memo of the script host instance it last saw: claimed once per instance, when
// that instance's reset runs.
using SeenInstance = ui_script::VmMemo<bool>;

// Runs one half of a binding's command (its key-down or key-up half), logging a failure.
void run_half(UiScript& host, const std::string& command, bool key_down);
void press(BindingsState& state, UiScript* host, const std::string& command, const Held& trigger);
void release(BindingsState& state, UiScript* host, const Held& trigger);
bool physically_down(const Held& trigger, const engine::platform::ButtonInput<engine::platform::KeyCode>& keys,
                     const engine::platform::ButtonInput<engine::platform::MouseButton>& buttons);

// Rebuilds the table when the host's binding generation or instance changed, and then fires
// "UPDATE_BINDINGS".
void rebuild_dispatch(BindingDispatch& dispatch, const ui_script::InstalledHost* host);

// Everything one frame of the dispatch reads besides its own state.
struct FrameInput {
    std::vector<engine::platform::KeyboardInput> keys;
    const engine::platform::InputState* input = nullptr;
    const layout::LayoutNames* names = nullptr;
    const UiKeyboardCapture* capture = nullptr;
    bool ui_hover = false;
    bool over_panel = false;
    bool focus_lost = false;
    bool loading = false;
};
void dispatch_frame(BindingsState& state, const BindingDispatch& dispatch, const ui_script::InstalledHost* host,
                    SeenInstance& seen, WheelNotches& wheel, const FrameInput& in);

// The systems.
void sync_dispatch(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<BindingDispatch> dispatch);
void latch_and_dispatch(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                        engine::MessageReader<engine::platform::KeyboardInput> keys,
                        engine::MessageReader<engine::platform::WindowFocused> focus,
                        engine::Res<layout::LayoutNames> names, engine::Res<engine::platform::InputState> input,
                        engine::Option<engine::Res<UiKeyboardCapture>> capture,
                        engine::Option<engine::Res<PlayerUiHover>> hover,
                        engine::Option<engine::Res<PointerOverUiPanel>> panel,
                        engine::Option<engine::Res<loading_screen::LoadingScreen>> loading, engine::Res<BindingDispatch> dispatch,
                        engine::ResMut<BindingsState> state, engine::Local<SeenInstance> seen,
                        engine::Local<WheelNotches> wheel);

}  // namespace quarnel_app::bindings
