// The frame's scene lighting: the Light tables sampled at the camera for the time of day (with the
// storm set blended in, the ocean's depth dimming and the 4-second interior fog crossfade), the
// fixed day curves, and the backdrop colour. `GameLighting` is written only when a value changed, so
// its readers and the light buffer go by change detection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/label.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::lighting {

using quarnel_formats::light::Atmosphere;
using quarnel_formats::light::LightCatalog;
using quarnel_formats::light::Submersion;
using wmo_portal::WmoFogTarget;

enum class ClockSource : uint8_t { Fallback = 0, Server = 1, Manual = 2 };
const char* clock_source_name(ClockSource s);

// Written by the network layer from the server's game time.
struct WorldTime {
    double day = 0.5;
    uint32_t minute = 720;
    float minute_f = 720.0f;
    ClockSource source = ClockSource::Fallback;
    bool operator==(const WorldTime&) const = default;
};

struct GameClock {
    uint32_t minute = 0;
    ClockSource source = ClockSource::Fallback;
    bool operator==(const GameClock&) const = default;
};

// The loaded catalog; present only when the Light tables loaded at start-up.
struct LightSampler {
    std::shared_ptr<const LightCatalog> catalog;
};

struct WmoCrossfade {
    std::optional<WmoFogTarget> target;
    float weight = 0;
};

// The clear colour behind the world: the fog colour, linear values used as they are.
struct SkyBackdrop {
    glm::vec4 color{0, 0, 0, 1};
    bool operator==(const SkyBackdrop&) const = default;
};

// 89 floats; colours gamma-encoded as the tables give them, directions in engine axes.
struct GameLighting {
    glm::vec3 river_shallow{0}, river_deep{0}, ocean_shallow{0}, ocean_deep{0};
    float river_shallow_alpha = 0, river_deep_alpha = 0, ocean_shallow_alpha = 0, ocean_deep_alpha = 0;
    glm::vec3 ambient{0}, diffuse{0}, specular{0}, sun_dir{0}, sun_sky_dir{0}, fog_color{0};
    float fog_start = 0, fog_end = 0;
    glm::vec3 wmo_fog_color{0};
    float wmo_fog_start = 0, wmo_fog_end = 0;
    std::array<glm::vec3, 5> sky{};  // zenith first
    float light_glow = 0, sky_warp = 0, sun_disc_scale = 0, sun_flare = 0;
    glm::vec3 moon_dir{0};
    float moon_disc_scale = 0, moon_flare = 0;
    glm::vec3 moon02_dir{0};
    float moon02_disc_scale = 0;
    float star_alpha = 0, sidn_night = 0;
    glm::vec3 sun_color{0};
    float cloud_density = 0;
    std::array<glm::vec3, 3> cloud_colors{};
    float storm = 0;
    glm::vec3 cloud_glow_dir{0};
    float cloud_glow = 0;

    static constexpr size_t kValues = 89;
    std::array<float, kValues> values() const;
    // Float by float; a NaN never equals, so a NaN field always counts as changed.
    bool operator==(const GameLighting& o) const { return values() == o.values(); }
};

// Served-game (yards) position where lighting is sampled without a single world camera.
inline constexpr glm::vec3 kDefaultGamePosition{-8949.95f, -132.49f, 83.5f};

struct ClockReading {
    uint32_t minute = 720;
    float minute_f = 720;
    double day = 0.5;
    ClockSource source = ClockSource::Fallback;
};
// The server's time, or the manual minute (clamped to 1439) when the debug clock is not live.
ClockReading read_clock(const WorldTime& time, bool live_clock, uint32_t manual_minute);

// min(4 × overcast, 1); 0 without weather.
float storm_weight(std::optional<float> overcast);

// The catalog (or the neutral atmosphere) at the place and minute, the storm set blended in by w.
Atmosphere sample_atmosphere(const LightCatalog* catalog, uint32_t map, glm::vec3 game_position, uint32_t minute,
                             Submersion submersion, bool ghost, float storm_w);

struct FogRange {
    glm::vec3 color{0};
    float start = 0, end = 0;
};
// End = min(sample end, far clip) (the other one when either is NaN); start = multiplier × end.
FogRange scene_fog(const Atmosphere& a, float far_clip);

// One frame of the interior fog crossfade (0.25 per second each way), dry eyes only: the caller
// passes the camera's interior fog; returns the crossfaded fog.
FogRange crossfade_fog(WmoCrossfade& fade, const std::optional<WmoFogTarget>& camera_fog, float dt, float far_clip,
                       const FogRange& scene);

// Ambient and diffuse factors: under the ocean they fade with depth, else (1, 1).
std::pair<float, float> ocean_factors(Submersion s, float eye_z);

struct LightingInputs {
    ClockReading clock;
    FogRange scene, interior;
    std::pair<float, float> ocean{1.0f, 1.0f};
    float storm = 0;
};
// The record from a sample, the fog and the day curves at the clock's minute.
GameLighting compose_lighting(const Atmosphere& a, const LightingInputs& in);

inline const engine::SetLabel LightingResolveSet = engine::declare_set("quarnel_world::lighting::LightingResolveSet");
inline const engine::SetLabel LightingConsumeSet = engine::declare_set("quarnel_world::lighting::LightingConsumeSet");

}  // namespace quarnel_world::lighting
