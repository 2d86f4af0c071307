// Tooltip arithmetic as the served game does it: single-precision adds, multiplies and integer
// conversions that truncate instead of rounding, so that modified spell values print to the same
// last digit. Inputs and outputs are ordinary IEEE-754 bit patterns; values whose exponent field is
// 0 (zero and subnormals) count as zero, and infinities or NaN are not treated apart.
#pragma once

#include <cstdint>

namespace quarnel_formats::spells::soft_float {

// float(n): exact below 2^24, otherwise the low bits are dropped (16777219 gives 16777218).
float from_i32(int32_t n);
float from_u32(uint32_t n);
float add_f32(float a, float b);
float mul_f32(float a, float b);
// Round to a multiple of 1/128, halves upward.
float quantize(float x);
// (value ⊕ float(flat)) ⊗ float(percent) ⊗ 0.01.
float modify(float value, int32_t flat, int32_t percent);

}  // namespace quarnel_formats::spells::soft_float
