// The per-frame tick of the script host, in its fixed order: clock, queued events, "OnUpdate"
// handlers with the edit boxes' per-frame work (by script id), model clocks and "OnUpdateModel",
// finished animations, message ageing, tooltip fades, the pointer re-test and the handler
// profiler's books. The model is held only for bookkeeping, never while Lua runs; every handler
// error is recorded and the tick goes on.
#pragma once

#include <array>
#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::tick {

// The elapsed seconds in whole milliseconds: the fraction cut off, negative or not-a-number as 0,
// saturating at the largest 64-bit count.
uint64_t elapsed_millis(float elapsed);

// The steps other subsystems lend the tick. An empty slot skips its step; each subsystem fills
// its own slot when it is installed. Main thread only.
struct TickSteps {
    // An edit box's per-frame work: caret blink and its pending change handlers.
    Step (*edit_box_update)(lua_State* L, widget::FrameHandle frame, float elapsed) = nullptr;
    // How many text rows fit the message frame's viewport.
    uint32_t (*message_viewport_rows)(const model::Model& model, widget::FrameHandle frame) = nullptr;
    // Lowers the alpha of fading tooltips and hides those whose fade has ended.
    void (*tooltip_fades)(lua_State* L) = nullptr;
    // The pointer moved to (or is tested again at) the position.
    void (*mouse_move)(lua_State* L, std::array<float, 2> position) = nullptr;
    // Run after the pointer re-test, just before the handler profiler keeps its books (which
    // the host's tick does itself).
    void (*profile)(lua_State* L, float elapsed) = nullptr;
};

// The installed steps (all empty at start).
TickSteps& tick_steps();

// Ages the message frames of the ticking list, hidden ones too: a plain message frame fades and
// drops lines and is trimmed to the rows its viewport holds (no row count without `rows`), a
// scrolling one fades its newest lines.
void age_message_frames(model::Model& model, float elapsed,
                        uint32_t (*rows)(const model::Model& model, widget::FrameHandle frame));

// One rendered frame of `elapsed` seconds. Handler errors are recorded, never returned.
void run(lua_State* L, float elapsed);

}  // namespace quarnel_ui::script::tick
