// Decibel conversions shared by the engine and its callers.
#include "engine/audio/frame.hpp"

#include <cmath>

namespace engine::audio {

float db_to_amplitude(float db) {
    if (!(db > SILENCE_DB)) return 0.0f;  // NaN is silence too
    return std::pow(10.0f, db / 20.0f);
}

float amplitude_to_db(float gain) {
    if (!(gain > 0.001f)) return SILENCE_DB;
    return 20.0f * std::log10(gain);
}

}  // namespace engine::audio
