// The fixed day curves that the Light tables do not carry: sun, moons, stars, the sky's dawn and
// dusk warp and the cloud glow, over the 1440-minute day. Pure functions of the minute (or, for the
// second moon, of the continuous day count).
#pragma once

#include <array>
#include <span>

#include <glm/glm.hpp>

namespace quarnel_world::lighting::daynight {

struct Key {
    float t;  // fraction of the day
    float v;
};

// The value of a track at fraction f. The keys are searched in list order, not sorted, so a track
// whose keys run backwards (the cloud glow) keeps its odd shape; the track wraps from its last key
// to its first through midnight.
float sample_track(std::span<const Key> track, float f);

float star_alpha(float minute);
float sun_flare_dn(float minute);
float moon_flare_dn(float minute);
float sun_disc_scale(float minute);
float moon_disc_scale(float minute);
float sidn_night_fraction(float minute);
float cloud_glow_track(float minute);
// Minutes 290 to 1330: the sun lights the clouds, else the white moon.
bool cloud_glow_is_sun(float minute);
float sky_warp(float minute, float scale);

// The direction sunlight travels (downward).
glm::vec3 sun_direction(float minute);
// From the eye to the sun disc.
glm::vec3 celestial_sun_direction(float minute);
// From the eye to the white moon.
glm::vec3 moon_direction(float minute);

// Direction x, y, z and disc scale of the second moon, on its 1.7-day cycle.
std::array<float, 4> moon02_state(double day);

}  // namespace quarnel_world::lighting::daynight
