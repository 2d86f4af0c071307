/*
 * Finds the largest key of a float track and reads such tracks through track_keys_with.
 */
#include "quarnel_m2/value_track.hpp"

#include <cmath>
#include <limits>

namespace quarnel_m2::value_track {

float peak(const ValueTrack<float>& track) {
    // lowest(), not min(): for float, min() is the smallest positive normal number and would hide
    // negative keys.
    float best = std::numeric_limits<float>::lowest();
    for (const auto& k : track.keys)
        if (!std::isnan(k.second)) best = std::max(best, k.second);
    return best;
}

ValueTrack<float> track_keys_f32(Bytes b, uint64_t at, uint32_t band_start, uint32_t band_end,
                                 quarnel_bytes::Budget* budget) {
    return track_keys_with<float>(b, at, band_start, band_end, 4, 0.0f,
                                  [](Bytes f, uint64_t o) { return rd_f32(f, o); }, budget);
}

}  // namespace quarnel_m2::value_track
