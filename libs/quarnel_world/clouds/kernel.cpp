/*
 * Builds the cloud image in bands of rows and decides on each frame whether to redo all of it,
 * recolour it or advance one band. A band goes from noise field to slopes and alpha mask, and then
 * to lit pixels; the colour step reads the stored mask and slopes, so it can run again without new
 * noise. The row cursor and noise phase carry over between calls, which is how separate bands join
 * into one image. The dome mesh, the glow and the coverage lookup share one geometry: a unit
 * sphere whose centre lies kDrop below the eye.
 */
#include "quarnel_world/clouds/kernel.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_assets/switches.hpp"

namespace quarnel_world::clouds {

namespace tables {

// clang-format off
const std::array<uint8_t, 256> perm{225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70, 213, 69, 158, 33, 252, 5, 82, 173, 133, 222, 139, 174, 27, 9, 71, 90, 246, 75, 130, 91, 191, 169, 138, 2, 151, 194, 235, 81, 7, 25, 113, 228, 159, 205, 253, 134, 142, 248, 65, 224, 217, 22, 121, 229, 63, 89, 103, 96, 104, 156, 17, 201, 129, 36, 8, 165, 110, 237, 117, 231, 56, 132, 211, 152, 20, 181, 111, 239, 218, 170, 163, 51, 172, 157, 47, 80, 212, 176, 250, 87, 49, 99, 242, 136, 189, 162, 115, 44, 43, 124, 94, 150, 16, 141, 247, 32, 10, 198, 223, 255, 72, 53, 131, 84, 57, 220, 197, 58, 50, 208, 11, 241, 28, 3, 192, 62, 202, 18, 215, 153, 24, 76, 41, 15, 179, 39, 46, 55, 6, 128, 167, 23, 188, 106, 34, 187, 140, 164, 73, 112, 182, 244, 195, 227, 13, 35, 77, 196, 185, 26, 200, 226, 119, 31, 123, 168, 125, 249, 68, 183, 230, 177, 135, 160, 180, 12, 1, 243, 148, 102, 166, 38, 238, 251, 37, 240, 126, 64, 74, 161, 40, 184, 149, 171, 178, 101, 66, 29, 59, 146, 61, 254, 107, 42, 86, 154, 4, 236, 232, 120, 21, 233, 209, 45, 98, 193, 114, 78, 19, 206, 14, 118, 127, 48, 79, 147, 85, 30, 207, 219, 54, 88, 234, 190, 122, 95, 67, 143, 109, 137, 214, 145, 93, 92, 100, 245, 0, 216, 186, 60, 83, 105, 97, 204, 52};
const std::array<uint8_t, 256> alpha{0, 6, 12, 18, 23, 29, 34, 40, 45, 50, 55, 60, 65, 69, 74, 78, 82, 87, 91, 95, 98, 102, 106, 110, 113, 116, 120, 123, 126, 129, 132, 135, 138, 141, 144, 147, 149, 152, 154, 157, 159, 161, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182, 183, 185, 187, 188, 190, 192, 193, 195, 196, 197, 199, 200, 202, 203, 204, 205, 206, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 220, 221, 222, 223, 224, 224, 225, 226, 227, 227, 228, 229, 229, 230, 230, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238, 238, 239, 239, 239, 240, 240, 240, 241, 241, 241, 242, 242, 242, 243, 243, 243, 243, 244, 244, 244, 245, 245, 245, 245, 245, 246, 246, 246, 246, 247, 247, 247, 247, 247, 247, 248, 248, 248, 248, 248, 248, 249, 249, 249, 249, 249, 249, 249, 249, 250, 250, 250, 250, 250, 250, 250, 250, 250, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254};
// clang-format on

std::array<float, 256> gradient_table() {
    std::array<float, 256> t{};
    uint32_t s = 1;
    for (float& v : t) {
        s = s * 214013u + 2531011u;
        v = 1.0f - float((s >> 15) & 0xFFFEu) / 32767.0f;
    }
    return t;
}

// Cosine easing from 0 at index 0 through 0.5 at 128 to just under 1 at 255, so that the blend
// between lattice values flattens out at the cell borders.
std::array<float, 256> fade_table() {
    std::array<float, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = float((1.0 - std::cos(3.141592653589793 * double(i) / 256.0)) / 2.0);
    return t;
}

}  // namespace tables

namespace {

constexpr float kDrop = 0.70710677f;
constexpr float kQuarterPi = 0.78539816f;

// Estimates 1 / sqrt(x) from the float's bits, with no refinement step, so results are slightly
// off. It needs a positive x.
float rsqrt_approx(float x) { return std::bit_cast<float>(0x5F3997BBu - (std::bit_cast<uint32_t>(x) >> 1)); }

struct Octave {
    float amplitude;
    uint16_t step, y, x;
};

}  // namespace

uint8_t byte_of(double v) {
    const float f = float(v + 512.0);
    return uint8_t((std::bit_cast<uint32_t>(f) >> 14) & 0xFFu);
}

std::optional<glm::vec2> image_position(glm::vec3 p) {
    const float len = glm::length(p);
    // Written as a negated comparison so that a NaN length is turned away too.
    if (!(len >= 0.000001f)) return std::nullopt;
    // Straight up, (0, 1, 0), gives 1.707, clamped to 1 because acos needs it, and lands on the
    // centre (64, 64). Level, (1, 0, 0), gives about 0.707, a 45 degree angle, and lands on the
    // rim at (128, 64); lower points stay on the rim.
    const float k = std::clamp((p.y + kDrop) / len, -1.0f, 1.0f);
    const float r = std::min(std::acos(k), kQuarterPi) / kQuarterPi * 0.5f;
    const float h = std::sqrt(p.x * p.x + p.z * p.z);
    float ux = 0, uz = 0;
    if (h > 0.00001f) {
        ux = p.x / h;
        uz = p.z / h;
    }
    return glm::vec2((ux * r + 0.5f) * 128.0f, (uz * r + 0.5f) * 128.0f);
}

CloudKernel::CloudKernel()
    : gradient_table(tables::gradient_table()), fade_table(tables::fade_table()) {
    rgba.assign(size_t(kPixels) * 4, 255);
    for (size_t i = 0; i < kPixels; ++i) rgba[i * 4 + 3] = 0;
}

// Computes up to n rows from the cursor, each texel a sum of four octaves of value noise in x, y
// and time. The phase's high byte picks two neighbouring time slices and its low byte the blend
// between them. The phase moves on only after the last row, so the bands of one image share a
// moment in time; density and colours are those passed for the band.
void CloudKernel::regen(float c, uint32_t n, const CloudColours& colours) {
    const auto& perm = tables::perm;
    // Density 0.5 gives 127. Density 0 gives 255, above the largest noise byte of 248, so the mask
    // is empty.
    const int threshold = int(std::trunc((1.0f - std::clamp(c, 0.0f, 1.0f)) * 255.0f));
    const uint32_t ti = phase >> 8;
    const float st = fade_table[phase & 255u];
    const uint32_t p0 = perm[ti], p1 = perm[(ti + 1) & 255u];
    std::array<Octave, 4> oct{{{1.0f, 16, 0, 0}, {0.5f, 32, 0, 0}, {0.25f, 64, 0, 0}, {0.125f, 128, 0, 0}}};
    // Starts y where the previous band stopped, so the noise runs on unbroken: at cursor 32 the
    // first octave starts at 512, which is lattice cell 2.
    for (Octave& o : oct) o.y = uint16_t(o.step * cursor);
    const uint32_t end = std::min(cursor + n, kSize);
    const auto value = [&](uint32_t h, uint32_t k) { return gradient_table[perm[(h + k) & 255u]]; };
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    for (uint32_t r = cursor; r < end; ++r) {
        float* row = &field[size_t(r) * kSize];
        std::fill(row, row + kSize, 0.0f);
        std::array<std::array<uint32_t, 4>, 4> h{};
        for (size_t i = 0; i < 4; ++i) {
            oct[i].x = phase;
            const uint32_t yi = oct[i].y >> 8;
            // Hashes of the two lattice rows around this y, first in the earlier time slice and
            // then in the later one. The masks wrap the indices into the 256 entries, so the noise
            // repeats instead of reading past the table.
            h[i] = {perm[(p0 + yi) & 255u], perm[(p0 + yi + 1) & 255u], perm[(p1 + yi) & 255u], perm[(p1 + yi + 1) & 255u]};
        }
        float left = 0;
        for (uint32_t col = 0; col < kSize; ++col) {
            for (size_t i = 0; i < 4; ++i) {
                Octave& o = oct[i];
                const uint32_t xi = o.x >> 8;
                const float sx = fade_table[o.x & 255u], sy = fade_table[o.y & 255u];
                const auto slice = [&](uint32_t a, uint32_t b) {
                    return lerp(lerp(value(a, xi), value(a, xi + 1), sx), lerp(value(b, xi), value(b, xi + 1), sx), sy);
                };
                // Blends eight lattice values: along x and y within each slice, then between the
                // slices by st.
                row[col] += o.amplitude * lerp(slice(h[i][0], h[i][1]), slice(h[i][2], h[i][3]), st);
                o.x = uint16_t(o.x + o.step);
                // Slopes are taken after three octaves, so the finest one shapes the mask but not
                // the lighting. They are differences to the left texel and to the row above;
                // prev_row is a member so that a band's first row can use the last row of the band
                // before.
                if (i == 2) {
                    const float v = row[col];
                    slopes[size_t(r) * kSize + col] = {left - v, prev_row[col] - v};
                    prev_row[col] = v;
                    left = v;
                }
            }
        }
        for (Octave& o : oct) o.y = uint16_t(o.y + o.step);
        for (uint32_t col = 0; col < kSize; ++col) {
            const size_t i = size_t(r) * kSize + col;
            // The amplitudes add up to 1.875, so the sum lies between 8 and 248 and fits a byte.
            // With threshold 127, a byte of 160 looks up alpha[33] and one of 100 is clear sky.
            const int b = byte_of(64.0 * double(field[i]) + 128.0);
            mask[i] = b >= threshold ? tables::alpha[size_t(b - threshold)] : 0;
        }
    }
    // Must run before the cursor moves, as it colours the rows just computed.
    color_band(cursor, n, colours);
    cursor += n;
    if (cursor >= kSize) {
        phase = uint16_t(phase + 1);
        cursor = 0;
    }
}

bool CloudKernel::tick(float dt, float c, const CloudColours& colours) {
    timer -= dt;
    if (timer > 0.0f) return false;
    // Set afresh rather than added to, so a long frame produces one band and no catch-up. Four
    // bands of 32 rows make an image, about 0.4 s at best.
    timer = 0.1f;
    regen(c, 32, colours);
    return true;
}

void CloudKernel::rebuild(float c, const CloudColours& colours) {
    // Drops a half-finished pass, so the whole image gets one phase, density and colour set.
    cursor = 0;
    regen(c, kSize, colours);
    timer = 0.1f;
}

// Lights rows from the stored mask and slopes. The glow point is where the ray along glow_dir
// meets the dome sphere; a zero direction leaves it empty and the clouds get their base shade
// alone.
void CloudKernel::color_band(uint32_t first, uint32_t count, const CloudColours& k) {
    std::optional<glm::vec2> glow;
    {
        const glm::vec3 d = k.glow_dir;
        const float a = glm::dot(d, d), b = 2.0f * kDrop * d.y;
        const float disc = b * b + 2.0f * a;
        if (disc > 0.0f && a > 0.0f) {
            // Solves a*t*t + b*t - 0.5 = 0 without subtracting nearly equal numbers. The roots
            // have opposite signs, so the larger is the one ahead of the eye. For (0, 1, 0), q is
            // -1.707 and t is 0.293, the dome's top at 1 - kDrop.
            const float q = b > 0.0f ? -0.5f * (b + std::sqrt(disc)) : -0.5f * (b - std::sqrt(disc));
            const float t = std::max(q / a, -0.5f / q);
            const glm::vec3 p = t * d;
            if (glm::length(p) >= 0.000001f) glow = image_position(p);
        }
    }
    const float light_h = 64.0f + 192.0f * k.bcc;
    const float strength = (1.0f - 0.75f * k.bcc) * k.track;
    const uint32_t end = std::min(first + count, kSize);
    for (uint32_t r = first; r < end; ++r) {
        for (uint32_t col = 0; col < kSize; ++col) {
            const size_t i = size_t(r) * kSize + col;
            uint8_t* px = &rgba[i * 4];
            const uint8_t m = mask[i];
            if (m == 0) {
                // A clear texel takes the colour to its left, so that colour runs on past a
                // cloud's edge and a sampler blending neighbours finds a similar one there. Column
                // 0 keeps what it had.
                if (col > 0) std::copy(px - 4, px - 1, px);
                px[3] = 0;
                continue;
            }
            // Thicker cloud gets less of the slope colour: a mask of 1 gives 191 / 255, and 255
            // gives 64 / 255.
            const float v = float(191 - m / 2) / 255.0f;
            glm::vec3 colour = k.gbase + v * k.slope;
            if (glow) {
                const glm::vec3 n(slopes[i].x, slopes[i].y, 1.0f);
                const glm::vec3 l(glow->x - float(col), glow->y - float(r), light_h);
                // Approximate cosine between the surface normal and the direction to the glow, in
                // texel units. The normal's z of 1 keeps its squared length at 1 or more, as
                // rsqrt_approx needs.
                const float lit = glm::dot(n, l) * rsqrt_approx(glm::dot(n, n)) * rsqrt_approx(glm::dot(l, l));
                if (lit > 0.0f) colour += lit * strength * k.sun;
            }
            // Clamped below as well: a negative channel would wrap to a bright byte.
            for (int c = 0; c < 3; ++c) px[c] = byte_of(double(std::clamp(colour[c], 0.0f, 1.0f)) * 255.0);
            px[3] = m;
        }
    }
}

// Reads the mask, not the pixels, so the answer follows each new band and ignores colours. A point
// at the eye uses the centre texel.
float CloudKernel::coverage(glm::vec3 point) const {
    const auto pos = image_position(point);
    uint32_t col = 64, row = 64;
    if (pos) {
        // The rim can give exactly 128, which the mask wraps to index 0 to stay inside the image.
        col = uint32_t(int64_t(std::trunc(pos->x)) & 127);
        row = uint32_t(int64_t(std::trunc(pos->y)) & 127);
    }
    return float(mask[size_t(row) * kSize + col]) / 255.0f;
}

CloudCoverage::CloudCoverage() : capture(quarnel_assets::switches::capture.set()) {}

// The first frame and surfacing come before the capture test, so they rebuild in either mode. In
// capture runs the timer is never consulted: the noise phase moves with rebuilds alone, and a
// colour change relights the same shapes.
bool CloudCoverage::frame(float dt, float density, const CloudColours& colours, bool surfaced) {
    const auto full = [&] {
        initialized = true;
        last_density = density;
        stored_colours = colours;
        colours_stored = true;
        kernel.rebuild(density, colours);
        return true;
    };
    if (!initialized || surfaced) return full();
    if (capture) {
        if (density != last_density) return full();
        if (colours_stored && stored_colours == colours) return false;
        stored_colours = colours;
        colours_stored = true;
        kernel.recolor(colours);
        return true;
    }
    return kernel.tick(dt, density, colours);
}

engine::Mesh cloud_dome_mesh() {
    constexpr float f[12] = {0, 0.025f, 0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f, 0.205f, 0.23f, 0.245f, 0.25f};
    constexpr float a[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5019608f, 0, 0};
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> colour;
    for (int i = 0; i < 12; ++i) {
        const float theta = f[i] * 3.14159265f;
        for (int j = 0; j < 16; ++j) {
            const float phi = float(j) * 6.2831853f / 16.0f;
            // Ring 11, at 45 degrees, has a height of cos(45) - kDrop, about 0, so the rim is
            // level with the eye. Normalizing puts the vertices at distance 1 from the eye, which
            // lets the entity's scale set the dome's distance.
            pos.push_back(glm::normalize(glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta) - kDrop,
                                                   std::sin(theta) * std::cos(phi))));
            uv.emplace_back(std::sin(phi) * float(i) / 24.0f + 0.5f, std::cos(phi) * float(i) / 24.0f + 0.5f);
            colour.emplace_back(1.0f, 1.0f, 1.0f, a[i]);
        }
    }
    std::vector<uint32_t> idx;
    for (uint32_t i = 0; i < 11; ++i)
        for (uint32_t j = 0; j < 16; ++j) {
            // The modulo joins the last vertex of a ring to its first. Ring 0 is 16 vertices at
            // one point, so one triangle of each quad there has no area.
            const uint32_t v = 16 * i + j, w = 16 * i + (j + 1) % 16;
            idx.insert(idx.end(), {v, v + 16, w, w, v + 16, w + 16});
        }
    engine::Mesh m;
    m.set_positions(pos);
    // Unit positions around the eye serve as outward normals too.
    m.set_normals(pos);
    m.set_uvs(uv);
    m.set_colors(colour);
    m.set_indices(std::move(idx));
    return m;
}

}  // namespace quarnel_world::clouds
