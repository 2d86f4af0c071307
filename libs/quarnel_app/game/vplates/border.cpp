/*
 * Resamples an image with one tap per destination column, worked out once up front, and one per
 * row; each output pixel blends the four texels where its two taps cross. The blend runs on colour
 * multiplied by alpha and is divided by the blended alpha at the end.
 */
#include "quarnel_app/game/vplates/border.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quarnel_app::vplates::border {

namespace {

// Where destination index i of `dst` samples a source axis of `src` texels: the two texels and the
// blend between them, sharpened by k (blends only within 1/k of a texel's edge).
struct AxisTap {
    uint32_t a = 0, b = 0;
    float t = 0;
};

AxisTap tap(uint32_t i, uint32_t src, uint32_t dst, float k) {
    // Maps the destination pixel's centre onto texel centres: scaling 2 texels to 8 pixels, i = 3
    // gives 3.5 * 2 / 8 - 0.5 = 0.375, between texels 0 and 1.
    const float f = (float(i) + 0.5f) * float(src) / float(dst) - 0.5f;
    const float fl = std::floor(f);
    const auto clamp_index = [src](float v) { return uint32_t(std::clamp(v, 0.0f, float(src - 1))); };
    AxisTap out;
    // At i = 0 the same scaling gives f = -0.375 and a floor of -1; clamping makes both taps texel
    // 0, so the border repeats the edge.
    out.a = clamp_index(fl);
    out.b = clamp_index(fl + 1.0f);
    // With k = 4, the 0.375 above gives t = 0, purely texel 0, and the next pixel at 0.625 gives t
    // = 1, purely texel 1. With k = 1 this is the plain fraction.
    out.t = std::clamp((f - fl - 0.5f) * k + 0.5f, 0.0f, 1.0f);
    return out;
}

uint8_t to_byte(float fraction) {
    // std::round rounds halves away from zero.
    return uint8_t(std::clamp(std::round(fraction * 255.0f), 0.0f, 255.0f));
}

}  // namespace

std::vector<uint8_t> resample_sharp(std::span<const uint8_t> src, uint32_t src_w, uint32_t src_h, uint32_t dst_w,
                                    uint32_t dst_h) {
    std::vector<uint8_t> out(size_t(dst_w) * dst_h * 4, 0);
    if (dst_w == 0 || dst_h == 0) return out;
    // Nothing to sample from: the destination stays transparent rather than reading past the source.
    if (src_w == 0 || src_h == 0 || src.size() / 4 / src_w < src_h) return out;
    // Held at 1 or more, so scaling down does not widen the blend.
    const float kx = std::max(float(dst_w) / float(src_w), 1.0f);
    const float ky = std::max(float(dst_h) / float(src_h), 1.0f);
    std::vector<AxisTap> columns(dst_w);
    for (uint32_t i = 0; i < dst_w; ++i) columns[i] = tap(i, src_w, dst_w, kx);
    const auto texel = [&](uint32_t x, uint32_t y) { return &src[(size_t(y) * src_w + x) * 4]; };
    for (uint32_t j = 0; j < dst_h; ++j) {
        const AxisTap row = tap(j, src_h, dst_h, ky);
        for (uint32_t i = 0; i < dst_w; ++i) {
            const AxisTap& col = columns[i];
            const uint8_t* A = texel(col.a, row.a);
            const uint8_t* B = texel(col.b, row.a);
            const uint8_t* C = texel(col.a, row.b);
            const uint8_t* D = texel(col.b, row.b);
            const float tx = col.t, ty = row.t;
            const float aA = float(A[3]) / 255.0f, aB = float(B[3]) / 255.0f;
            const float aC = float(C[3]) / 255.0f, aD = float(D[3]) / 255.0f;
            const float a = (aA * (1 - tx) + aB * tx) * (1 - ty) + (aC * (1 - tx) + aD * tx) * ty;
            uint8_t* o = &out[(size_t(j) * dst_w + i) * 4];
            // At zero alpha the colour stays at its initial zeros, which also avoids dividing by
            // zero.
            if (a > 0.0f) {
                for (int ch = 0; ch < 3; ++ch) {
                    const float cA = float(A[ch]) / 255.0f, cB = float(B[ch]) / 255.0f;
                    const float cC = float(C[ch]) / 255.0f, cD = float(D[ch]) / 255.0f;
                    const float weighted =
                        (cA * aA * (1 - tx) + cB * aB * tx) * (1 - ty) + (cC * aC * (1 - tx) + cD * aD * tx) * ty;
                    o[ch] = to_byte(weighted / a);
                }
            }
            o[3] = to_byte(a);
        }
    }
    return out;
}

}  // namespace quarnel_app::vplates::border
