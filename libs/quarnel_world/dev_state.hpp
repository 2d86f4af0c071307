// Developer switches seeded from the environment (sound preview, lighting clock, weather, model
// switches, panel) and per-frame counters of which view inputs changed, so a run can tell how often
// the portal flood and visibility had nothing new to work on.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include <optional>
#include <string_view>

namespace engine {
class App;
}

namespace quarnel_world::dev_state {

struct SoundDebug {
    std::string kit = "igMiniMapZoomIn";
    uint32_t repeat = 1;  // 0 plays once too
    bool play = false;
    bool operator==(const SoundDebug&) const = default;
};

struct LightingDebug {
    LightingDebug();  // from QUARNEL_CLOCK
    uint32_t minute = 720;
    bool live_clock = true;
    bool sky_off = false;  // hides the sky and cloud domes, shrinks the bodies to nothing, stars off
    bool fog_off = false;  // the light buffer's two fog enable lanes read 0: nothing is fogged
    bool operator==(const LightingDebug&) const = default;
};

// The weather override, written by the weather script and read back by the weather module; while
// active, server weather is ignored. All off by default.
struct WeatherDebug {
    uint32_t kind = 0;
    float intensity = 0;
    bool active = false;
    bool pending = false;  // set with a new override, cleared once it is applied
    bool instant = false;
    bool operator==(const WeatherDebug&) const = default;
};

struct ModelDebug {
    ModelDebug();  // portal culling off when QUARNEL_NOPORTALCULL is set
    std::array<bool, 9> switches{true, true, true, true, true, true, true, true, true};
    bool portal_cull = true;
    bool operator==(const ModelDebug&) const = default;
};

struct DebugState {
    DebugState();  // panel from QUARNEL_PANEL (presence)
    SoundDebug sound;
    LightingDebug lighting;
    WeatherDebug weather;
    ModelDebug models;
    bool panel = false;
    bool operator==(const DebugState&) const = default;
};

// The lighting minute from QUARNEL_CLOCK's text: an unsigned decimal (white space around, optional "+")
// modulo 1440; none when it is not one.
std::optional<uint32_t> clock_minute(std::string_view text);

// QUARNEL_CAPTURE set: runs that must look the same every time.
bool deterministic_run();

// Which view inputs changed, one counter per input, counted in frames.
enum StillInput : size_t {
    CameraPose,
    Debug,
    Distance,
    ExteriorWindows,
    CameraInteriorClaim,
    PortalInstances,
    InheritedVisibility,
    STILL_INPUT_COUNT
};
extern std::array<std::atomic<uint32_t>, STILL_INPUT_COUNT> STILL_INPUTS_CHANGED;

// Last schedule, every frame.
void add_count_still_inputs(engine::App& app);

}  // namespace quarnel_world::dev_state
