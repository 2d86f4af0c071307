// Outlined glyph cells: the pad from outline and scale, the ring's alphas and colours, agreement
// with growing the outline one ring per pass, and the refusals of masks that cannot be made a cell.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "quarnel_app/render2d/ui_text/outline.hpp"
#include "quarnel_app/render2d/ui_text/pack.hpp"

namespace quarnel_app::ui_text::outline {
namespace {

using Px = std::array<uint8_t, 4>;
// Groups the flat bytes into one RGBA value per pixel, so that a failed comparison prints whole
// pixels.
std::vector<Px> pixels_of(const OutlinedCell& c) {
    std::vector<Px> out(c.pixels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {c.pixels[i * 4], c.pixels[i * 4 + 1], c.pixels[i * 4 + 2], c.pixels[i * 4 + 3]};
    return out;
}

// The outline grown the slow way: one ring per pass, labels set in a pass spreading only in the next.
std::vector<uint8_t> grown_by_passes(const std::vector<uint8_t>& mask, uint32_t w, uint32_t h, uint32_t n) {
    // The outline needs n pixels on every side, so mask pixel (x, y) sits at (x + n, y + n) in the
    // grid.
    const uint32_t gw = w + 2 * n, gh = h + 2 * n;
    std::vector<uint8_t> grid(size_t(gw) * gh, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (mask[size_t(y) * w + x] > 0) grid[size_t(y + n) * gw + x + n] = 1;
    for (uint32_t i = 0; i < n; ++i) {
        // Mask pixels carry label 1 and the ring of pass i carries i + 2. The label has to fit a
        // byte; the largest pad used with this function is 4, which makes the last label 5.
        const uint8_t f = uint8_t(i + 2);
        std::vector<uint8_t> next = grid;
        for (uint32_t y = 0; y < gh; ++y)
            for (uint32_t x = 0; x < gw; ++x) {
                // A labelled pixel keeps its first label, so covered pixels and earlier rings are
                // not overwritten.
                if (grid[size_t(y) * gw + x]) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Signed and wider than the coordinates, so a step left from column 0
                        // gives -1 and is skipped, where an unsigned one would wrap to a huge
                        // column.
                        const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
                        if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
                        const uint8_t g = grid[size_t(ny) * gw + size_t(nx)];
                        if (g > 0 && g < f) next[size_t(y) * gw + x] = f;
                    }
            }
        grid = std::move(next);
    }
    // Indexed by how many pixels of the 3 by 3 block around a pixel are labelled, itself included.
    // Unlabelled pixels are skipped below, so the index runs from 1 to 9.
    static constexpr std::array<uint8_t, 10> alpha = {0, 17, 17, 51, 85, 119, 153, 187, 221, 255};
    std::vector<uint8_t> out(size_t(gw) * gh * 4, 0);
    for (int64_t y = 0; y < gh; ++y)
        for (int64_t x = 0; x < gw; ++x) {
            if (!grid[size_t(y) * gw + size_t(x)]) continue;
            int k = 0;
            for (int64_t ny = y - 1; ny <= y + 1; ++ny)
                for (int64_t nx = x - 1; nx <= x + 1; ++nx)
                    if (nx >= 0 && ny >= 0 && nx < gw && ny < gh && grid[size_t(ny) * gw + size_t(nx)]) ++k;
            const int64_t mx = x - n, my = y - n;
            // Ring pixels lie outside the mask or on an uncovered part of it, so their colour is 0
            // and the outline is black.
            const uint8_t d = mx >= 0 && my >= 0 && mx < w && my < h ? mask[size_t(my) * w + size_t(mx)] : 0;
            uint8_t* p = out.data() + (size_t(y) * gw + size_t(x)) * 4;
            // Coverage goes into the colour channels, while alpha depends only on the labelled
            // neighbours; a faintly covered pixel can therefore be fully opaque.
            p[0] = p[1] = p[2] = d;
            p[3] = alpha[size_t(k)];
        }
    return out;
}

TEST(OutlinedCell, SinglePixelGetsAFullRingFadingAtTheCorners) {
    // In the 3 by 3 cell every pixel is labelled. A corner sees 4 labelled pixels counting itself,
    // giving 85, the middle of a side sees 6, giving 153, and the centre sees all 9, giving 255.
    const Px mid{0, 0, 0, 153}, corner{0, 0, 0, 85};
    // Any coverage above 0 counts as covered: 1 grows the same ring with the same alphas as 255,
    // and only the centre's colour differs.
    for (uint8_t coverage : {uint8_t(255), uint8_t(1)}) {
        SCOPED_TRACE(int(coverage));
        const auto cell = outlined_cell(std::vector<uint8_t>{coverage}, 1, 1, 1, 1.0f);
        ASSERT_TRUE(cell) << cell.error().to_string();
        EXPECT_EQ((std::array{cell->width, cell->height, cell->pad}), (std::array<uint32_t, 3>{3, 3, 1}));
        const Px centre{coverage, coverage, coverage, 255};
        EXPECT_EQ(pixels_of(*cell), (std::vector<Px>{corner, mid, corner, mid, centre, mid, corner, mid, corner}));
    }
}

TEST(OutlinedCell, PadIsTheRoundedScaleTimesTheOutlineAndAtLeastOne) {
    struct Case {
        uint8_t outline;
        float scale;
        uint32_t pad;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The scale is rounded before it is multiplied: 2 at 1.5 gives 2 * 2 = 4, where rounding the
    // product would give 3. A half rounds up, so 2.5 becomes 3. Not-a-number acts as a scale of 1,
    // and an outline of 0 still gets a pad of 1, even at a huge scale.
    const std::vector<Case> cases = {
        {1, 1.0f, 1},  {3, 1.0f, 3},  {0, 3.0f, 1},   {2, 1.5f, 4},   {1, 0.4f, 1}, {1, 1.49f, 1},
        {1, 2.5f, 3},  {2, 2.0f, 4},  {1, -5.0f, 1},  {2, nan, 2},    {0, nan, 1},  {0, 1e30f, 1},
        {255, 1.0f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.outline) << " at " << c.scale);
        const auto cell = outlined_cell(std::vector<uint8_t>(6, 255), 3, 2, c.outline, c.scale);
        ASSERT_TRUE(cell) << cell.error().to_string();
        EXPECT_EQ(cell->pad, c.pad);
        EXPECT_EQ(cell->width, 3 + 2 * c.pad);
        EXPECT_EQ(cell->height, 2 + 2 * c.pad);
        EXPECT_EQ(cell->pixels.size(), size_t(cell->width) * cell->height * 4);
    }
}

TEST(OutlinedCell, FullMaskStaysOpaqueAndFadesOnlyInItsOuterRing) {
    const uint32_t w = 4, h = 3;
    const auto cell = outlined_cell(std::vector<uint8_t>(w * h, 255), w, h, 1, 1.0f);
    ASSERT_TRUE(cell);
    const auto px = pixels_of(*cell);
    for (uint32_t y = 0; y < cell->height; ++y)
        for (uint32_t x = 0; x < cell->width; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const bool edge_x = x == 0 || x == cell->width - 1, edge_y = y == 0 || y == cell->height - 1;
            // Pixels inside the outer ring have all nine neighbours labelled and stay opaque. On a
            // side three of the nine fall outside the cell, and at a corner five do.
            const Px want = edge_x && edge_y ? Px{0, 0, 0, 85}
                            : edge_x || edge_y ? Px{0, 0, 0, 153}
                                               : Px{255, 255, 255, 255};
            EXPECT_EQ(px[size_t(y) * cell->width + x], want);
        }
}

TEST(OutlinedCell, MatchesGrowingOneRingPerPass) {
    struct Case {
        uint32_t w, h;
        uint8_t outline;
        float scale;
        int density;  // covered pixels per hundred
    };
    // The extremes are included: fully covered, wholly blank, and masks without width or height. A
    // 0 by 6 mask with a pad of 1 still makes a cell, 2 by 8 and fully transparent.
    const std::vector<Case> cases = {
        {7, 9, 1, 1.0f, 30}, {12, 5, 2, 1.0f, 10}, {9, 9, 1, 3.0f, 5}, {16, 11, 3, 1.0f, 2},
        {1, 14, 2, 1.5f, 50}, {13, 1, 1, 2.0f, 20}, {8, 8, 0, 1.0f, 100}, {10, 10, 2, 1.0f, 0},
        {0, 6, 1, 1.0f, 50}, {5, 0, 2, 1.0f, 50}, {0, 0, 1, 1.0f, 50},
    };
    // A fixed seed, with the engine's raw output reduced by remainder and no library distribution,
    // gives the same masks on every platform, so a failure can be repeated.
    std::mt19937 rng(31109);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " outline " << int(c.outline) << " at " << c.scale);
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> mask(size_t(c.w) * c.h);
            // A covered pixel gets 1 to 255, never 0, so the density is really the share of
            // covered pixels.
            for (uint8_t& m : mask) m = int(rng() % 100) < c.density ? uint8_t(1 + rng() % 255) : 0;
            const auto cell = outlined_cell(mask, c.w, c.h, c.outline, c.scale);
            ASSERT_TRUE(cell) << cell.error().to_string();
            // The pad is taken from the cell itself, so this compares only the pixels; the pad has
            // its own test above.
            EXPECT_EQ(cell->pixels, grown_by_passes(mask, c.w, c.h, cell->pad));
        }
    }
}

TEST(OutlinedCell, RefusesShortMasksAndCellsLargerThanTheSheet) {
    constexpr uint32_t N = pack::kSheetSize;
    struct Case {
        uint32_t w, h;
        size_t mask_bytes;
        uint8_t outline;
        float scale;
        bool ok;
    };
    // A 3 by 3 mask needs 9 bytes. The size limit applies to the padded cell: 255 at scale 5 pads
    // by 1275 and would be 2551 pixels wide. An outline of 0 still adds 2 pixels, so a height of N
    // - 1 is too much. In the last row the sides plus 2 would wrap to 1 in 32 bits, so the refusal
    // must not rest on a wrapped sum.
    const std::vector<Case> cases = {
        {3, 3, 8, 1, 1.0f, false},
        {3, 3, 0, 1, 1.0f, false},
        {3, 3, 9, 1, 1.0f, true},
        {N - 2, 1, N - 2, 1, 1.0f, true},   // grows to exactly the sheet's width
        {N - 1, 1, N - 1, 1, 1.0f, false},  // one pixel more
        {1, N - 1, N - 1, 0, 1.0f, false},
        {1, 1, 1, 255, 4.0f, true},         // 2041 pixels wide
        {1, 1, 1, 255, 5.0f, false},
        {1, 1, 1, 1, 1e30f, false},
        {1, 1, 1, 1, std::numeric_limits<float>::infinity(), false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 16, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " with " << c.mask_bytes << " bytes");
        const std::vector<uint8_t> mask(c.mask_bytes, 128);
        const auto cell = outlined_cell(mask, c.w, c.h, c.outline, c.scale);
        EXPECT_EQ(cell.has_value(), c.ok);
        if (!cell) {
            // Each refusal names its source at the start of the message, whichever of the checks
            // caused it.
            EXPECT_TRUE(cell.error().message().starts_with("outlined cell: ")) << cell.error().to_string();
        }
    }
}

}  // namespace
}  // namespace quarnel_app::ui_text::outline
