// Glyph sheet packing: row-by-row placement, row wraps, refusals that leave the sheet untouched,
// the publication flags and the pixels of the recorded uploads with their apron.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/pack.hpp"

namespace quarnel_app::ui_text::pack {
namespace {

constexpr uint32_t N = kSheetSize;

// The cursor, flags and upload count: everything a refusal must leave alone.
struct SheetState {
    uint32_t x, y, row_height;
    bool created, publish_pending;
    size_t uploads;
    bool operator==(const SheetState&) const = default;
};
SheetState state_of(const Sheet& s) {
    return {s.x, s.y, s.row_height, s.created, s.publish_pending, s.uploads.size()};
}

CellRect rect_at(uint32_t left, uint32_t top, uint32_t w, uint32_t h) {
    const float f = float(N);
    return {float(left) / f, float(top) / f, float(left + w) / f, float(top + h) / f};
}

std::optional<CellRect> alloc_blank(Sheet& s, uint32_t w, uint32_t h) {
    // Sizes far past the sheet get no buffer: they are refused before their pixels are read.
    const bool near = w <= N + 1 && h <= N + 1;
    std::vector<uint8_t> mask(near ? size_t(w) * h : 0, 200);
    return s.alloc(w, h, CellPixels::mask(mask));
}

struct Fresh {
    engine::Assets<engine::Image> images;
    Sheet sheet{images};
};

TEST(GlyphSheet, NewSheetReservesItsImageWithoutInsertingOne) {
    Fresh f;
    EXPECT_TRUE(f.sheet.image.valid());
    EXPECT_TRUE(f.sheet.image.is_strong());
    EXPECT_EQ(f.images.len(), 0u);
    EXPECT_EQ(state_of(f.sheet), (SheetState{0, 0, 0, false, true, 0})) << "the image is asked for before any cell";
    // The reserved id is the one the publication step inserts under.
    EXPECT_TRUE(f.images.insert(f.sheet.image.id(), engine::Image::solid(1, 1, {0, 0, 0, 0})));
}

// Each case allocates its cells in order; `at` is where a cell lands, none for a refusal.
TEST(GlyphSheet, PlacesCellsRowByRowAndRefusesWhatDoesNotFit) {
    struct Cell {
        uint32_t w, h;
        std::optional<std::array<uint32_t, 2>> at;
    };
    struct Case {
        std::string name;
        std::vector<Cell> cells;
        uint32_t x, y, row_height;  // the cursor afterwards
    };
    const std::vector<Case> cases = {
        {"first cell at the origin, next starts one column on", {{10, 20, {{0, 0}}}, {5, 5, {{11, 0}}}}, 17, 0, 20},
        {"exact fit stays in the row", {{1000, 10, {{0, 0}}}, {1047, 12, {{1001, 0}}}}, N + 1, 0, 12},
        {"one pixel wider opens a row below the tallest",
         {{1000, 10, {{0, 0}}}, {1048, 12, {{0, 11}}}, {3, 3, {{1049, 11}}}},
         1053,
         11,
         12},
        {"row height is the tallest cell",
         {{4, 20, {{0, 0}}}, {4, 35, {{5, 0}}}, {4, 12, {{10, 0}}}, {2040, 1, {{0, 36}}}},
         2041,
         36,
         1},
        {"a full-width cell fits an empty sheet", {{N, 1, {{0, 0}}}, {1, 1, {{0, 2}}}}, 2, 2, 1},
        {"a full-height cell fits an empty sheet", {{1, N, {{0, 0}}}, {1, 1, {{2, 0}}}}, 4, 0, N},
        {"sizes of 0 or above the sheet are refused",
         {{0, 5, {}}, {5, 0, {}}, {N + 1, 1, {}}, {1, N + 1, {}}, {0xFFFFFFFFu, 0xFFFFFFFFu, {}}},
         0,
         0,
         0},
        {"a cell below the last row is refused, a smaller one still fits",
         {{N, 2000, {{0, 0}}}, {10, 48, {}}, {10, 47, {{0, 2001}}}, {N - 11, 48, {}}, {N - 11, 47, {{11, 2001}}}},
         N + 1,
         2001,
         47},
        {"a full row refuses into a sheet whose rows are used up",
         {{N, N - 1, {{0, 0}}}, {1, 1, {}}, {N, 1, {}}},
         N + 1,
         0,
         N - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh f;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            SCOPED_TRACE(i);
            const Cell& cell = c.cells[i];
            const SheetState before = state_of(f.sheet);
            const auto rect = alloc_blank(f.sheet, cell.w, cell.h);
            if (!cell.at) {
                EXPECT_FALSE(rect);
                EXPECT_EQ(state_of(f.sheet), before);
                continue;
            }
            ASSERT_TRUE(rect);
            EXPECT_EQ(*rect, rect_at((*cell.at)[0], (*cell.at)[1], cell.w, cell.h));
            EXPECT_EQ(f.sheet.uploads.size(), before.uploads + 1);
        }
        EXPECT_EQ(f.sheet.x, c.x);
        EXPECT_EQ(f.sheet.y, c.y);
        EXPECT_EQ(f.sheet.row_height, c.row_height);
    }
}

TEST(GlyphSheet, ShortPixelBuffersAreRefusedWithoutChange) {
    Fresh f;
    const std::vector<uint8_t> bytes(4 * 3 * 4 - 1, 9);
    // 4 x 3 needs 12 mask bytes or 48 RGBA bytes.
    EXPECT_FALSE(f.sheet.alloc(4, 3, CellPixels::mask(std::span(bytes).first(11))));
    EXPECT_FALSE(f.sheet.alloc(4, 3, CellPixels::rgba(bytes)));
    EXPECT_FALSE(f.sheet.alloc(4, 3, CellPixels::rgba({})));
    EXPECT_EQ(state_of(f.sheet), (SheetState{0, 0, 0, false, true, 0}));
    // Longer buffers are fine: only the cell's own pixels are read.
    EXPECT_TRUE(f.sheet.alloc(4, 3, CellPixels::mask(bytes)));
}

TEST(GlyphSheet, TheImageIsAskedForOnceInTheSheetsLife) {
    Fresh f;
    EXPECT_TRUE(f.sheet.publish_pending);
    f.sheet.publish_pending = false;  // the first publication inserted the image
    EXPECT_FALSE(alloc_blank(f.sheet, N + 1, 1));
    EXPECT_FALSE(f.sheet.created);
    ASSERT_TRUE(alloc_blank(f.sheet, 3, 3));
    EXPECT_TRUE(f.sheet.created);
    EXPECT_FALSE(f.sheet.publish_pending) << "the first cell does not insert the image again";

    ASSERT_TRUE(alloc_blank(f.sheet, 3, 3));
    EXPECT_FALSE(f.sheet.publish_pending);

    // A reset after a full sheet rewinds the cursor; the image stays.
    f.sheet.x = f.sheet.y = f.sheet.row_height = 0;
    const auto again = alloc_blank(f.sheet, 3, 3);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, rect_at(0, 0, 3, 3));
    EXPECT_TRUE(f.sheet.created);
    EXPECT_FALSE(f.sheet.publish_pending);
}

using Px = std::array<uint8_t, 4>;
std::vector<Px> pixels_of(const CellUpload& u) {
    std::vector<Px> out(u.pixels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {u.pixels[i * 4], u.pixels[i * 4 + 1], u.pixels[i * 4 + 2], u.pixels[i * 4 + 3]};
    return out;
}

TEST(GlyphSheet, UploadsCarryTheCellWithAClearApronOfItsEdgeColours) {
    Fresh f;
    // A mask cell at the origin: the apron is clipped at the top and left edges.
    const std::vector<uint8_t> mask = {0, 64, 128, 255};
    ASSERT_TRUE(f.sheet.alloc(2, 2, CellPixels::mask(mask)));
    // An RGBA cell inside the sheet gets the apron on all four sides.
    const Px a{10, 20, 30, 40}, b{50, 60, 70, 80}, c{90, 100, 110, 120}, d{130, 140, 150, 160};
    std::vector<uint8_t> rgba;
    for (const Px& p : {a, b, c, d}) rgba.insert(rgba.end(), p.begin(), p.end());
    ASSERT_TRUE(f.sheet.alloc(2, 2, CellPixels::rgba(rgba)));

    ASSERT_EQ(f.sheet.uploads.size(), 2u);
    const CellUpload& m = f.sheet.uploads[0];
    EXPECT_EQ(m.image, f.sheet.image.id());
    EXPECT_EQ((std::array{m.x, m.y, m.width, m.height}), (std::array<uint32_t, 4>{0, 0, 3, 3}));
    const Px w0{255, 255, 255, 0};
    EXPECT_EQ(pixels_of(m), (std::vector<Px>{{255, 255, 255, 0}, {255, 255, 255, 64}, w0,  //
                                             {255, 255, 255, 128}, {255, 255, 255, 255}, w0,  //
                                             w0, w0, w0}));

    const CellUpload& r = f.sheet.uploads[1];
    EXPECT_EQ(r.image, f.sheet.image.id());
    EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}), (std::array<uint32_t, 4>{2, 0, 4, 3}));
    auto clear = [](Px p) { return Px{p[0], p[1], p[2], 0}; };
    EXPECT_EQ(pixels_of(r), (std::vector<Px>{clear(a), a, b, clear(b),  //
                                             clear(c), c, d, clear(d),  //
                                             clear(c), clear(c), clear(d), clear(d)}));
    EXPECT_EQ(r.pixels.size(), size_t(r.width) * r.height * 4);
}

TEST(GlyphSheet, UploadsAreClippedAtTheRightAndBottomEdges) {
    Fresh f;
    ASSERT_TRUE(alloc_blank(f.sheet, 1, 1));
    ASSERT_TRUE(alloc_blank(f.sheet, N - 2, 1));  // ends at the right edge
    ASSERT_TRUE(alloc_blank(f.sheet, 5, N - 2));  // a new row at y 2, down to the bottom edge
    ASSERT_EQ(f.sheet.uploads.size(), 3u);
    const auto box = [](const CellUpload& u) { return std::array{u.x, u.y, u.width, u.height}; };
    EXPECT_EQ(box(f.sheet.uploads[1]), (std::array<uint32_t, 4>{1, 0, N - 1, 2}));
    EXPECT_EQ(box(f.sheet.uploads[2]), (std::array<uint32_t, 4>{0, 1, 6, N - 1}));
    for (const CellUpload& u : f.sheet.uploads) EXPECT_EQ(u.pixels.size(), size_t(u.width) * u.height * 4);
    // The bottom apron row is gone: the upload's last row is the cell's own, then its right apron.
    const CellUpload& tall = f.sheet.uploads[2];
    const size_t last_row = size_t(tall.height - 1) * tall.width * 4;
    EXPECT_EQ(tall.pixels[last_row + 3], 200);
    EXPECT_EQ(tall.pixels[last_row + 5 * 4 + 3], 0);
}

}  // namespace
}  // namespace quarnel_app::ui_text::pack
