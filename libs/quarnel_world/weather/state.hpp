// Which weather is falling and how strongly. The server (or the developer script in QUARNEL_WEATHER)
// names a kind and a grade; two linear ramps move the smoothed intensity and overcast amount toward
// the last target, and precipitation, mist and the time-of-day lighting read the result.
//
// Files:
//   state.hpp/.cpp             the plug-in, the weather message and the ramps (weather_tick)
//   precip.hpp/.cpp            rain and snow drops, their packets, splashes and quads
//   mist.hpp/.cpp              the mist sprites of heavy rain or snow
//   precip_systems.hpp/.cpp    the precipitation's resources and systems
// Chain, as the schedules run it:
//   Update      weather_tick (WeatherTick); setup_precip → gate_weather_indoors (after WmoPvsSet)
//               → simulate_precip (after WeatherTick)
//   PostUpdate  push_precip (BillboardPlace, after begin_effect_frame)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::dev_state {
struct DebugState;
}

namespace quarnel_world::weather {

inline const engine::SetLabel WeatherTick = engine::declare_set("WeatherTick");

// 0 none (and any value outside 1-3), 1 rain, 2 snow, 3 a kind that overcasts without particles.
enum WeatherKind : uint8_t { None = 0, Rain = 1, Snow = 2, Overcast = 3 };

struct WeatherRamp {
    double start = 0;  // real-clock seconds since start-up
    float from = 0;
    float to = 0;
    float pace = 1.0f;  // duration factor: 10 s x |pace x (to - from)|
    bool operator==(const WeatherRamp&) const = default;

    float value(double now) const;
};

struct WeatherState {
    WeatherRamp intensity_ramp{0, 0, 0, 1.0f};
    WeatherRamp overcast_ramp{0, 0, 0, 4.0f};
    float intensity = 0;  // 0..1, smoothed
    float density = 0;    // 0..1, precipitation density from the intensity
    float overcast = 0;   // 0..0.25, smoothed
    uint32_t kind_changes = 0;
    uint8_t density_level = 3;  // the player's weather density setting, 0..3
    uint8_t kind = None;
    bool operator==(const WeatherState&) const = default;

    // 0.1, 0.33, 0.66, 1.0 for density levels 0..3 (above 3 counts as 3).
    float density_gain() const;
    // The weight of the overcast light set: min(4 x overcast, 1).
    float overcast_weight() const;
};

// One server weather change, field for field from the weather packet.
struct WeatherMessage {
    uint32_t kind = 0;
    float intensity = 0;  // the server's grade, nominally 0..1
    uint32_t sound = 0;   // for the weather sound layer
    bool instant = false;
};

// One step of the QUARNEL_WEATHER script.
struct EnvStep {
    double at = 0;  // real-clock seconds since start-up
    uint32_t kind = 0;
    float intensity = 0;
    bool instant = true;
    bool operator==(const EnvStep&) const = default;
};

// "KIND,INTENSITY[,smooth][@SECONDS]" pieces separated by ";", in the text's order; pieces that do
// not parse (or carry a non-finite number) are skipped.
std::vector<EnvStep> parse_env_script(std::string_view text);

// Applies one change: kinds outside 1-3 become 0 with target 0, targets are clamped to 0..1, the
// overcast target is min(target, 0.25); a ramped change starts from the previous target.
// A non-finite grade is refused (false) and nothing changes.
bool apply_weather(WeatherState& state, double now, uint32_t kind, float intensity, bool instant);

// Moves the smoothed values along both ramps.
void advance(WeatherState& state, double now);

// The per-frame state kept by the tick between calls.
struct TickLocals {
    std::optional<std::vector<EnvStep>> script;  // read from QUARNEL_WEATHER on the first call
    std::optional<bool> dump;                    // QUARNEL_WEATHER_DUMP, read when first needed
    double next_dump = 0;
};

// One frame: fires due script steps into the override, applies the override or else the queued
// server messages in arrival order, advances the ramps and prints the dump line when asked.
void tick(double now, const std::vector<const WeatherMessage*>& messages, WeatherState& state,
          dev_state::DebugState& debug, TickLocals& locals);

// The dump line (without the line break).
std::string dump_line(double now, const WeatherState& state);

struct WeatherPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::weather::WeatherPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::weather
