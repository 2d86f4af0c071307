// The plate border's crisp resampling on small pixel fixtures: flat texels with one blended band at
// their edges when scaling up, alpha-weighted bilinear filtering when scaling down, and what comes
// back for empty or short inputs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_app/game/vplates/border.hpp"

namespace quarnel_app::vplates::border {
namespace {

using Pixel = std::array<uint8_t, 4>;
using Pixels = std::vector<uint8_t>;

Pixels image(std::initializer_list<Pixel> texels) {
    Pixels out;
    for (const Pixel& p : texels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Pixel at(const Pixels& img, uint32_t width, uint32_t x, uint32_t y) {
    const size_t i = (size_t(y) * width + x) * 4;
    return {img[i], img[i + 1], img[i + 2], img[i + 3]};
}

std::string show(const Pixel& p) {
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]) + ")";
}

constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// The opaque 2 × 2 quarters: red, green on top; blue, white below.
const Pixels kQuarters = image({kRed, kGreen, kBlue, kWhite});

// The quarters' colour at blend fractions (tx, ty) between their columns and rows.
Pixel quarters_at(double tx, double ty) {
    Pixel out{};
    for (int c = 0; c < 3; ++c) {
        const double top = kRed[c] * (1 - tx) + kGreen[c] * tx;
        const double bottom = kBlue[c] * (1 - tx) + kWhite[c] * tx;
        out[c] = uint8_t(std::round(top * (1 - ty) + bottom * ty));
    }
    out[3] = 255;
    return out;
}

TEST(ResampleSharp, ScalingUpKeepsTexelsFlatAndBlendsOnlyWhereAnEdgeCrossesAPixel) {
    struct Case {
        uint32_t size;
        // The blend fraction of each destination column (and row) between the two source texels.
        std::vector<double> t;
    };
    const Case cases[] = {
        // Eight pixels: each texel covers four whole pixels, the edge falls between pixels 3 and 4.
        {8, {0, 0, 0, 0, 1, 1, 1, 1}},
        // Seven pixels: the edge crosses the middle pixel, which is an even blend.
        {7, {0, 0, 0, 0.5, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Pixels out = resample_sharp(kQuarters, 2, 2, c.size, c.size);
        ASSERT_EQ(out.size(), size_t(c.size) * c.size * 4);
        for (uint32_t y = 0; y < c.size; ++y)
            for (uint32_t x = 0; x < c.size; ++x)
                EXPECT_EQ(show(at(out, c.size, x, y)), show(quarters_at(c.t[x], c.t[y])))
                    << c.size << " × " << c.size << " at (" << x << ", " << y << ")";
    }
}

TEST(ResampleSharp, ScalingDownIsBilinearWithAlphaWeightedColour) {
    struct Case {
        const char* what;
        Pixels src;
        uint32_t src_w, dst_w;
        std::vector<Pixel> want;
    };
    const Case cases[] = {
        {"opaque pairs average",
         image({{0, 0, 0, 255}, {255, 255, 255, 255}, {10, 20, 30, 255}, {30, 40, 50, 255}}),
         4,
         2,
         {{128, 128, 128, 255}, {20, 30, 40, 255}}},
        // Only the alpha halves beside a transparent texel: its black does not darken the colour.
        {"transparent neighbour", image({{200, 100, 50, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}), 4, 2,
         {{200, 100, 50, 128}, {0, 0, 0, 0}}},
        {"uneven alpha weighs the colour", image({{255, 0, 0, 192}, {0, 0, 255, 64}}), 2, 1, {{191, 0, 64, 128}}},
    };
    for (const Case& c : cases) {
        const Pixels out = resample_sharp(c.src, c.src_w, 1, c.dst_w, 1);
        ASSERT_EQ(out.size(), size_t(c.dst_w) * 4) << c.what;
        for (uint32_t x = 0; x < c.dst_w; ++x) EXPECT_EQ(show(at(out, c.dst_w, x, 0)), show(c.want[x])) << c.what << " " << x;
    }
}

TEST(ResampleSharp, AnOpaqueTexelBesideTransparencyKeepsItsColourAtTheBlendedEdge) {
    // Scaled up 1.5 times, the middle pixel straddles the edge: half alpha, full red.
    const Pixels out = resample_sharp(image({kRed, {0, 0, 0, 0}}), 2, 1, 3, 1);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(show(at(out, 3, 0, 0)), show(kRed));
    EXPECT_EQ(show(at(out, 3, 1, 0)), show({255, 0, 0, 128}));
    EXPECT_EQ(show(at(out, 3, 2, 0)), show({0, 0, 0, 0}));
}

TEST(ResampleSharp, EmptyDestinationsAndUnreadableSourcesGiveEmptyOrTransparentImages) {
    struct Case {
        const char* what;
        Pixels src;
        uint32_t src_w, src_h, dst_w, dst_h;
    };
    const Case cases[] = {
        {"no columns", kQuarters, 2, 2, 0, 5},
        {"no rows", kQuarters, 2, 2, 5, 0},
        {"a source shorter than its size", Pixels(8, 255), 2, 2, 3, 3},
        {"no source texels", {}, 0, 0, 3, 2},
        {"a source width without a height", Pixels(16, 255), 4, 0, 2, 2},
    };
    for (const Case& c : cases) {
        const Pixels out = resample_sharp(c.src, c.src_w, c.src_h, c.dst_w, c.dst_h);
        EXPECT_EQ(out, Pixels(size_t(c.dst_w) * c.dst_h * 4, 0)) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::vplates::border
