/*
 * Turns a clock reading and a camera place into the frame's lighting record. The atmosphere is
 * sampled first; scene_fog derives the outdoor fog from it, and crossfade_fog blends that towards
 * the interior fog. compose_lighting then joins the sample, both fogs, the ocean factors and the
 * day curves. The one state carried between frames is the caller's WmoCrossfade, so the crossfade
 * should be stepped once per frame.
 */
#include "quarnel_world/lighting/time_of_day.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quarnel_world/lighting/daynight.hpp"

namespace quarnel_world::lighting {

// values() copies the record as raw bytes, so padding or a field added without raising kValues
// must stop the build.
static_assert(sizeof(GameLighting) == GameLighting::kValues * sizeof(float), "GameLighting is 89 packed floats");

const char* clock_source_name(ClockSource s) {
    switch (s) {
        case ClockSource::Fallback: return "Fallback";
        case ClockSource::Server: return "Server";
        case ClockSource::Manual: return "Manual";
    }
    return "Fallback";
}

std::array<float, GameLighting::kValues> GameLighting::values() const {
    std::array<float, kValues> v;
    std::memcpy(v.data(), this, sizeof(v));
    return v;
}

ClockReading read_clock(const WorldTime& time, bool live_clock, uint32_t manual_minute) {
    if (live_clock) return {time.minute, time.minute_f, time.day, time.source};
    // Minute 1439 is the last of the day: an input of 2000 becomes 1439, with a day fraction of
    // 1439 / 1440.
    const uint32_t m = std::min<uint32_t>(manual_minute, 1439);
    return {m, float(m), double(m) / 1440.0, ClockSource::Manual};
}

float storm_weight(std::optional<float> overcast) {
    if (!overcast) return 0.0f;
    // An overcast of 0.1 gives 0.4, and from 0.25 upwards the storm set has full weight.
    return std::fmin(4.0f * *overcast, 1.0f);
}

Atmosphere sample_atmosphere(const LightCatalog* catalog, uint32_t map, glm::vec3 p, uint32_t minute,
                             Submersion submersion, bool ghost, float storm_w) {
    if (!catalog) return Atmosphere::neutral();
    const quarnel_formats::light::Vec3 at{p.x, p.y, p.z};
    // The catalog is asked with twice the minute, so noon, minute 720, goes in as 1440.
    const Atmosphere clear = catalog->sample_blended(map, at, 2 * minute, false, submersion, ghost);
    // Written as a negation so that a NaN weight also takes the clear sample; the second catalog
    // lookup is made only when the storm counts.
    if (!(storm_w > 0)) return clear;
    return Atmosphere::lerp(clear, catalog->sample_blended(map, at, 2 * minute, true, submersion, ghost), storm_w);
}

FogRange scene_fog(const Atmosphere& a, float far_clip) {
    const float end = std::fmin(a.fog_end, far_clip);
    // The start scales with the clipped end: a fraction of 0.25 and an end cut from 1000 to 600
    // start the fog at 150.
    return {glm::vec3(a.fog_color[0], a.fog_color[1], a.fog_color[2]), a.fog_frac * end, end};
}

FogRange crossfade_fog(WmoCrossfade& fade, const std::optional<WmoFogTarget>& camera_fog, float dt, float far_clip,
                       const FogRange& scene) {
    // Without an interior fog the weight falls but the old target stays, so leaving a building
    // fades out from its last fog instead of jumping.
    float rate = -0.25f;
    if (camera_fog) {
        fade.target = camera_fog;
        rate = 0.25f;
    }
    fade.weight = std::clamp(fade.weight + dt * rate, 0.0f, 1.0f);
    if (!fade.target) return scene;
    // The target is dropped only once the fade has run out; until then it is still needed for the
    // blend below.
    if (fade.weight <= 0) {
        fade.target.reset();
        return scene;
    }
    const float w = fade.weight;
    const float end = std::fmin(fade.target->end, far_clip);
    const float start = fade.target->start_scalar * end;
    return {scene.color + (fade.target->color - scene.color) * w, scene.start + (start - scene.start) * w,
            scene.end + (end - scene.end) * w};
}

std::pair<float, float> ocean_factors(Submersion s, float eye_z) {
    // No factors from the depth lookup means no dimming, so compose_lighting can multiply in every
    // case.
    if (auto f = quarnel_formats::light::ocean_depth_factors(s, eye_z)) return *f;
    return {1.0f, 1.0f};
}

GameLighting compose_lighting(const Atmosphere& a, const LightingInputs& in) {
    auto v3 = [](const std::array<float, 3>& c) { return glm::vec3(c[0], c[1], c[2]); };
    const float m = in.clock.minute_f;
    GameLighting l;
    l.river_shallow = v3(a.river_shallow);
    l.river_deep = v3(a.river_deep);
    l.ocean_shallow = v3(a.ocean_shallow);
    l.ocean_deep = v3(a.ocean_deep);
    l.river_shallow_alpha = a.river_shallow_alpha;
    l.river_deep_alpha = a.river_deep_alpha;
    l.ocean_shallow_alpha = a.ocean_shallow_alpha;
    l.ocean_deep_alpha = a.ocean_deep_alpha;
    l.ambient = v3(a.ambient) * in.ocean.first;
    l.diffuse = v3(a.diffuse) * in.ocean.second;
    l.specular = v3(a.band9_color);
    l.sun_dir = daynight::sun_direction(m);
    l.sun_sky_dir = daynight::celestial_sun_direction(m);
    l.fog_color = in.scene.color;
    l.fog_start = in.scene.start;
    l.fog_end = in.scene.end;
    l.wmo_fog_color = in.interior.color;
    l.wmo_fog_start = in.interior.start;
    l.wmo_fog_end = in.interior.end;
    for (size_t i = 0; i < 5; ++i) l.sky[i] = v3(a.sky[i]);
    // Rounds down to steps of 1/255: 0.5 gives 127.5, then 127, and is stored as about 0.498.
    l.light_glow = std::floor(a.glow * 255.0f) / 255.0f;
    // The record's value after the glow (Atmosphere's order) scales the dawn and dusk warp; the
    // next one is the cloud density.
    l.sky_warp = daynight::sky_warp(m, a.highlight_sky);
    l.sun_disc_scale = daynight::sun_disc_scale(m);
    l.sun_flare = daynight::sun_flare_dn(m);
    l.moon_dir = daynight::moon_direction(m);
    l.moon_disc_scale = daynight::moon_disc_scale(m);
    l.moon_flare = daynight::moon_flare_dn(m);
    const auto moon02 = daynight::moon02_state(in.clock.day);
    l.moon02_dir = {moon02[0], moon02[1], moon02[2]};
    l.moon02_disc_scale = moon02[3];
    l.star_alpha = daynight::star_alpha(m);
    l.sidn_night = daynight::sidn_night_fraction(m);
    l.sun_color = v3(a.band9_color);
    l.cloud_density = a.float_band3;
    l.cloud_colors = {v3(a.band10_color), v3(a.band11_color), v3(a.band12_color)};
    l.storm = in.storm;
    // Copies a direction set above, so sun_sky_dir and moon_dir must be filled in before this
    // line.
    l.cloud_glow_dir = daynight::cloud_glow_is_sun(m) ? l.sun_sky_dir : l.moon_dir;
    l.cloud_glow = daynight::cloud_glow_track(m);
    return l;
}

}  // namespace quarnel_world::lighting
