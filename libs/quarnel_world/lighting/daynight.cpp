/*
 * Evaluates fixed curves over the day by interpolating between keys. The minute functions go
 * through at, which turns the minute into a day fraction for sample_track; the direction functions
 * then turn the sampled angle into a unit vector. No state is kept, so calls may come in any
 * order.
 */
#include "quarnel_world/lighting/daynight.hpp"

#include <cmath>

namespace quarnel_world::lighting::daynight {

namespace {

constexpr Key kStarAlpha[] = {{0.0f, 1.0f}, {0.125f, 1.0f}, {0.1875f, 0.0f}, {0.9375f, 0.0f}};
// Angles in radians from straight up: about 35 degrees around midnight and 100 degrees, below the
// horizon, from 4:00 to 22:00.
constexpr Key kMoonElevation[] = {
    {0.0f, 0.6108652f}, {0.003472f, 0.6108652f}, {0.166667f, 1.7453293f}, {0.916667f, 1.7453293f}, {0.996528f, 0.6108652f}};
constexpr Key kMoonDiscScale[] = {{0.041667f, 1.0f}, {0.166667f, 1.5f}, {0.916667f, 1.5f}, {0.999306f, 1.0f}};
constexpr Key kSunFlare[] = {{0.2708333f, 0.0f}, {0.3125f, 1.0f}, {0.8125f, 1.0f}, {0.875f, 0.0f}};
constexpr Key kMoonFlare[] = {{0.0833333f, 1.0f}, {0.1354167f, 0.0f}, {0.9479167f, 0.0f}, {0.999306f, 1.0f}};
// The angle stays between 110 and 127 degrees from straight up, so the light points downward at
// every hour, night included.
constexpr Key kSunAngle[] = {{0.0f, 2.2165682f}, {0.25f, 1.9198623f}, {0.5f, 2.2165682f}, {0.75f, 1.9198623f}};
constexpr Key kSunDiscScale[] = {{0.25f, 2.0f}, {0.28125f, 1.0f}, {0.84375f, 1.0f}, {0.875f, 2.0f}};
// The last two keys lie before the sixth: the eighth serves only as the previous key once the
// sixth has passed, and the seventh never takes part. Kept as the day curve has always run.
constexpr Key kCloudGlow[] = {{0.16667f, 1.0f}, {0.19444f, 0.0f}, {0.20139f, 0.0f}, {0.22917f, 1.0f},
                              {0.89583f, 1.0f}, {0.92361f, 0.0f}, {0.88889f, 0.0f}, {0.91667f, 1.0f}};
constexpr Key kSidnNight[] = {{0.25f, 1.0f}, {0.2916667f, 0.0f}, {0.8541667f, 0.0f}, {0.8958333f, 1.0f}};
constexpr Key kCelestialSunAngle[] = {
    {0.2291667f, 1.7453293f}, {0.4965278f, 0.0872665f}, {0.5f, 0.0872665f}, {0.5034722f, 0.0872665f}, {0.8958333f, 1.7453293f}};
constexpr Key kSkyWarp[] = {{0.125f, 0.0f}, {0.2708f, 1.0f}, {0.2917f, 0.0f}, {0.8542f, 0.0f}, {0.8958f, 1.0f}, {0.9993f, 0.0f}};
constexpr Key kMoon02Azimuth[] = {{0.0f, 2.3561945f}, {0.166667f, 2.6179938f}, {0.916667f, 2.8797932f}};

float at(std::span<const Key> track, float minute) { return sample_track(track, minute / 1440.0f); }

// Tilts away from straight up by the angle a, toward negative x and z equally.
glm::vec3 toward_minus_xz(float a) {
    return glm::normalize(glm::vec3(-0.70710677f * std::sin(a), std::cos(a), -0.70710677f * std::sin(a)));
}

}  // namespace

float sample_track(std::span<const Key> track, float f) {
    if (track.empty()) return 0.0f;
    // Stays at the track's size when f lies past every key.
    size_t k = track.size();
    for (size_t i = 0; i < track.size(); ++i)
        if (f <= track[i].t) {
            k = i;
            break;
        }
    // Before the first key and past the last one, f lies on the same stretch through midnight,
    // from the last key to the first.
    const Key& next = (k == 0 || k == track.size()) ? track.front() : track[k];
    const Key& prev = (k == 0 || k == track.size()) ? track.back() : track[k - 1];
    float span = next.t - prev.t;
    // For the star track at 0.96875, the keys are 0.9375 (value 0) and 0.0 (value 1). The span
    // becomes -0.9375 + 1 = 0.0625, d is 0.03125, and the result is 0.5.
    if (span < 0) span += 1.0f;
    float u = 0;
    // A track with a single key has no span and yields that key's value.
    if (span != 0) {
        float d = f - prev.t;
        if (d < 0) d += 1.0f;
        u = d / span;
    }
    return prev.v + (next.v - prev.v) * u;
}

float star_alpha(float m) { return at(kStarAlpha, m); }
float sun_flare_dn(float m) { return at(kSunFlare, m); }
float moon_flare_dn(float m) { return at(kMoonFlare, m); }
float sun_disc_scale(float m) { return at(kSunDiscScale, m); }
float moon_disc_scale(float m) { return at(kMoonDiscScale, m); }
float sidn_night_fraction(float m) { return at(kSidnNight, m); }
float cloud_glow_track(float m) { return at(kCloudGlow, m); }
bool cloud_glow_is_sun(float m) {
    const float f = m / 1440.0f;
    return f >= 0.2013889f && f <= 0.9236111f;
}
float sky_warp(float m, float scale) { return scale * at(kSkyWarp, m); }

glm::vec3 sun_direction(float m) {
    const float a = at(kSunAngle, m);
    return glm::normalize(glm::vec3(0.7071069f * std::sin(a), std::cos(a), 0.70710665f * std::sin(a)));
}
glm::vec3 celestial_sun_direction(float m) { return toward_minus_xz(at(kCelestialSunAngle, m)); }
glm::vec3 moon_direction(float m) { return toward_minus_xz(at(kMoonElevation, m)); }

std::array<float, 4> moon02_state(double day) {
    // fmod keeps the sign of the day, so a negative remainder is shifted into the cycle.
    double g = std::fmod(day, 1.7);
    if (g < 0) g += 1.7;
    // The first day of the cycle runs through the tracks and the remaining 0.7 holds at their end:
    // day 2.0 samples at 0.3, day 3.0 at 1.0. Fraction 1.0 wraps to the same values as 0.0, so the
    // moon does not jump when the cycle restarts.
    const float p = std::fmin(float(g), 1.0f);
    const float e = sample_track(kMoonElevation, p);
    const float az = sample_track(kMoon02Azimuth, p);
    const glm::vec3 d = glm::normalize(glm::vec3(-std::sin(e) * std::sin(az), std::cos(e), -std::sin(e) * std::cos(az)));
    return {d.x, d.y, d.z, sample_track(kMoonDiscScale, p)};
}

}  // namespace quarnel_world::lighting::daynight
