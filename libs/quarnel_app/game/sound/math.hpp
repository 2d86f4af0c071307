// Gain arithmetic shared by the mixer and the kit player: linear gain to decibels (with −60 dB as
// silence), and the distance gain of a 3D kit sound (rolloff from the kit's minimum distance times
// the near-field fade over the last tenth of its cutoff).
#pragma once

namespace quarnel_app::sound::math {

// The engine treats this level as silence.
inline constexpr float SILENCE_DB = -60.0f;

// −60 dB for a gain of 0.001 or less (and for a gain that is not a number), else 20·log10(gain).
[[nodiscard]] float db_from_gain(float gain);

// md / (md + 4 (d − md)) beyond a positive minimum distance md, else 1.
[[nodiscard]] float rolloff(float distance, float min_distance);
// 1 up to 90 % of the cutoff, falling linearly to 0 at the cutoff; 1 when the cutoff's tenth is
// not above 0 (a cutoff of 0, negative or not a number).
[[nodiscard]] float near_field_atten(float distance_squared, float cutoff);
// The gain a kit sound at this distance plays with: rolloff × near-field attenuation.
[[nodiscard]] float distance_gain(float distance, float min_distance, float cutoff);

}  // namespace quarnel_app::sound::math
