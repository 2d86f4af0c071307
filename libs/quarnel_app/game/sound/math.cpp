// Decibel helpers and the distance gain of kit sounds.
#include "quarnel_app/game/sound/math.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::sound::math {

float db_from_gain(float gain) {
    if (!(gain > 0.001f)) return SILENCE_DB;
    return 20.0f * std::log10(gain);
}

float rolloff(float distance, float min_distance) {
    if (min_distance > 0.0f && distance > min_distance) return min_distance / (min_distance + 4.0f * (distance - min_distance));
    return 1.0f;
}

float near_field_atten(float distance_squared, float cutoff) {
    const float w = 0.1f * cutoff;
    if (!(w > 0.0f)) return 1.0f;
    const float d = std::sqrt(distance_squared);
    // fmax/fmin let a distance that is not a number fall back to full volume rather than poison the gain.
    return 1.0f - std::fmin(w, std::fmax(0.0f, d - 0.9f * cutoff)) / w;
}

float distance_gain(float distance, float min_distance, float cutoff) {
    return rolloff(distance, min_distance) * near_field_atten(distance * distance, cutoff);
}

}  // namespace quarnel_app::sound::math
