#include "quarnel_formats/spells/soft_float.hpp"

#include <bit>

namespace quarnel_formats::spells::soft_float {

namespace {

constexpr uint32_t kSign = 0x80000000u;
constexpr uint32_t kFraction = 0x007FFFFFu;

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
float from_bits(uint32_t b) { return std::bit_cast<float>(b); }
uint32_t exponent(uint32_t b) { return (b >> 23) & 0xFFu; }
int highest_bit(uint64_t v) { return 63 - std::countl_zero(v); }

// Sign, magnitude and exponent field to a float; the magnitude is normalised by dropping bits.
// The exponent field is taken modulo 256 as the client's packing does; callers keep it in range.
float pack(bool negative, uint64_t magnitude, int32_t exponent_of_bit23) {
    const int k = highest_bit(magnitude);
    uint64_t m = k > 23 ? magnitude >> (k - 23) : magnitude << (23 - k);
    const auto e = static_cast<uint32_t>(exponent_of_bit23 + k - 23);
    return from_bits((negative ? kSign : 0u) | ((e & 0xFFu) << 23) | (static_cast<uint32_t>(m) & kFraction));
}

float from_magnitude(bool negative, uint32_t m) {
    if (m == 0) return 0.0f;
    return pack(negative, m, 127 + 23);
}

}  // namespace

float from_i32(int32_t n) {
    const bool negative = n < 0;
    // The magnitude of INT32_MIN is 2^31, which fits the unsigned type.
    const uint32_t m = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return from_magnitude(negative, m);
}

float from_u32(uint32_t n) { return from_magnitude(false, n); }

float add_f32(float a, float b) {
    const uint32_t ba = bits(a);
    const uint32_t bb = bits(b);
    const uint32_t ea = exponent(ba);
    const uint32_t eb = exponent(bb);
    if (ea == 0) return b;
    if (eb == 0) return a;
    auto signed_significand = [](uint32_t v) {
        const int32_t m = static_cast<int32_t>(((v & kFraction) | 0x800000u) << 1);  // hidden bit at 24
        return (v & kSign) ? -m : m;
    };
    int32_t ma = signed_significand(ba);
    int32_t mb = signed_significand(bb);
    uint32_t e = ea;
    if (ea > eb) {
        if (ea - eb >= 24) return a;
        mb >>= (ea - eb);  // arithmetic: a negative operand rounds toward minus infinity
    } else if (eb > ea) {
        if (eb - ea >= 24) return b;
        ma >>= (eb - ea);
        e = eb;
    }
    const int32_t sum = ma + mb;  // at most 2^26 in magnitude: no overflow
    if (sum == 0) return 0.0f;
    const bool negative = sum < 0;
    const auto magnitude = static_cast<uint64_t>(negative ? -static_cast<int64_t>(sum) : sum);
    // The sum's bit 24 stands for the larger operand's exponent.
    return pack(negative, magnitude, static_cast<int32_t>(e) - 1);
}

float mul_f32(float a, float b) {
    const uint32_t ba = bits(a);
    const uint32_t bb = bits(b);
    const uint32_t ea = exponent(ba);
    const uint32_t eb = exponent(bb);
    const uint32_t fa = ba & kFraction;
    const uint32_t fb = bb & kFraction;
    const uint32_t sign = (ba ^ bb) & kSign;
    const uint32_t esum = ea + eb;
    uint32_t e = esum - 127;
    // A zero exponent field (zero or subnormal) is zero in every operation, a fraction beside it too.
    if (ea == 0 || eb == 0) return 0.0f;
    if (fa == 0 || fb == 0) {
        if (esum < 128) return 0.0f;
        // One operand is a power of two: the other's fraction is exact.
        return from_bits(sign | ((e & 0xFFu) << 23) | (fa | fb));
    }
    if (esum < 128) return 0.0f;
    const uint64_t p = uint64_t{fa | 0x800000u} * uint64_t{fb | 0x800000u};
    uint32_t fraction;
    if (p >= (uint64_t{1} << 47)) {
        fraction = static_cast<uint32_t>(p >> 24) & kFraction;
        e += 1;
    } else {
        fraction = static_cast<uint32_t>(p >> 23) & kFraction;
    }
    return from_bits(sign | ((e & 0xFFu) << 23) | fraction);
}

float quantize(float x) {
    const uint32_t bx = bits(x);
    if (exponent(bx) == 0) {
        // y = 0 gives z = 0.5, whose floor is 0.
        return 0.0f;
    }
    const uint32_t ey = exponent(bx) + 7;
    const float y = from_bits((bx & ~(0xFFu << 23)) | ((ey & 0xFFu) << 23));
    const float z = ey >= 149 ? y : add_f32(y, 0.5f);
    float w;
    const uint32_t bz = bits(z);
    const uint32_t ez = exponent(bz);
    if (ez < 127) {
        // |z| < 1 (zero included)
        w = (bz & kSign) && ez != 0 ? -1.0f : 0.0f;
    } else if (ez >= 150) {
        w = z;  // already whole
    } else {
        // Clear the fraction bits below the units; for a negative value with a fraction, step down.
        const uint32_t drop = 150 - ez;
        const uint32_t mask = (1u << drop) - 1;
        const uint32_t whole = bz & ~mask;
        w = from_bits(whole);
        if ((bz & kSign) && (bz & mask)) w = add_f32(w, -1.0f);
    }
    const uint32_t bw = bits(w);
    if (exponent(bw) == 0) return 0.0f;
    return from_bits((bw & ~(0xFFu << 23)) | (((exponent(bw) - 7) & 0xFFu) << 23));
}

float modify(float value, int32_t flat, int32_t percent) {
    const float t = add_f32(value, from_i32(flat));
    const float u = mul_f32(t, from_i32(percent));
    return mul_f32(u, from_bits(0x3C23D70Au));
}

}  // namespace quarnel_formats::spells::soft_float
