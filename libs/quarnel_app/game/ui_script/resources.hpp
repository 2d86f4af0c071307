// The resources through which the interface and the world share pointer, keyboard, clock and session
// state, inserted by the interface plug-in. Every one is plain data on the main thread; the hand-overs
// to the world (hover, capture, clicks) are written by the input routing and read by the world's input,
// camera, targeting and key bindings.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::ui_script {

using Instant = std::chrono::steady_clock::time_point;
// Microsecond durations (the record keeps them unbounded in practice).
__extension__ typedef unsigned __int128 Micros;

// The interface scale, already clamped to 0.5 … 1.5.
struct UiScaleCvar {
    float scale = 0.9f;
};

// The per-frame cost record of the tick and the paint.
struct UiFrameCost {
    Micros tick_us = 0, resolve_us = 0, measure_us = 0, extract_us = 0, convert_us = 0, diff_us = 0;
    uint64_t measured = 0;  // font strings measured this frame
    uint64_t quads = 0;
    uint64_t solves = 0;
    uint64_t derivations = 0;
    uint64_t changed = 0;
    uint64_t dropped = 0;
    std::vector<std::string> samples;  // the first texts measured this frame
    bool skipped = false;
};

// The pointer is over the interface this frame (the hover's over-flag).
struct PointerOverUi {
    bool over = false;
};
// The pointer position comes from a synthetic source.
struct SyntheticPointer {
    bool on = false;
};
// Capture runs keep the pointer pinned.
struct CapturePointerPinned {
    bool on = false;
};
// World clicks inspect the clicked unit.
struct InspectMode {
    bool on = false;
};
// A mouse press this frame was taken by the interface.
struct PlayerUiClickConsumed {
    bool consumed = false;
};
// The interface cursor holds a payload (item, spell, action …).
struct CursorPayloadHeld {
    bool held = false;
};

// The interface clock: the script time last handed to the interpreter and the instant it belongs to.
struct UiClock {
    double now = 0.0;
    Instant at = std::chrono::steady_clock::now();
};

// The (realm, character) whose addon data the current interpreter uses.
struct AddOnIdentity {
    std::optional<CharacterIdentity> names;
};

// "PLAYER_LEAVING_WORLD" is due when the session ends.
struct LeavingWorldArmed {
    bool armed = false;
};

// An interface reload was requested.
struct ReloadUiPending {
    bool pending = false;
};

// The tick's hand-over to the paint.
struct UiPassState {
    Micros tick_us = 0, resolve_us = 0, lines_us = 0;
    uint64_t solves_before = 0;
    uint64_t derivations_before = 0;
    float pixel_scale = 0.0f;
    float window_scale = 0.0f;
    bool ticked = false;
};

}  // namespace quarnel_app::ui_script
