// Backdrops: the pieces a backdrop is cut into, the half-texel inset of edge cells, and the frame
// methods that set and read a backdrop and its colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/backdrop.hpp"

namespace quarnel_ui::script {
namespace {

using backdrop::Backdrop;
using backdrop::BackdropPiece;
using backdrop::Quad;
using backdrop::Vec2;

// Sets both files, so a usable edge size gives background plus border, while zero, infinity or NaN
// leaves the background alone. The remaining fields keep their defaults, which means an untiled
// background without insets.
Backdrop framed(float edge_size) {
    Backdrop b;
    b.bg_file = "Interface\\Bg";
    b.edge_file = "Interface\\Edge";
    b.edge_size = edge_size;
    return b;
}

// bottom, left, top, right
constexpr layout::Rect panel{100, 10, 150, 110};  // 100 x 50

// Pins the order that the later tests index by: background, left, right, top, bottom, then the
// top-left, top-right, bottom-left and bottom-right corners. Each quad lists its corners as
// top-left, top-right, bottom-right, bottom-left, with y growing upwards, so the panel's top-left
// is (10, 150).
TEST(BackdropPieces, CutsBackgroundThenEightBorderPiecesInOrder) {
    const auto pieces = backdrop::pieces(panel, framed(16));
    ASSERT_EQ(pieces.size(), 9u);

    const BackdropPiece& bg = pieces[0];
    EXPECT_TRUE(bg.background);
    EXPECT_FALSE(bg.tile);
    EXPECT_EQ(bg.corners, (Quad{Vec2{10, 150}, Vec2{110, 150}, Vec2{110, 100}, Vec2{10, 100}}));
    EXPECT_EQ(bg.tex_coords, (Quad{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}));

    // 100 / 16 - 2 and 50 / 16 - 2.
    const float h_rep = 4.25f;
    // The 2 taken off stands for the two corner pieces, each one edge size long. The left edge
    // runs from 116 to 134, which is 18 units or 1.125 times 16, and the top edge from 26 to 94,
    // which is 68 units or 4.25 times 16.
    const float v_rep = 1.125f;
    // The edge texture is a strip of eight cells, each 0.125 wide in u, taken in piece order. The
    // top and bottom edges use their cells turned by a quarter: v runs along the width, from h_rep
    // at the left end to 0 at the right, while u goes across the thickness. The corners show their
    // cell once, with v from 0 to 1.
    const std::vector<BackdropPiece> border{
        {{Vec2{10, 134}, Vec2{26, 134}, Vec2{26, 116}, Vec2{10, 116}},
         {Vec2{0, 0}, Vec2{0.125f, 0}, Vec2{0.125f, v_rep}, Vec2{0, v_rep}}, true, false},
        {{Vec2{94, 134}, Vec2{110, 134}, Vec2{110, 116}, Vec2{94, 116}},
         {Vec2{0.125f, 0}, Vec2{0.25f, 0}, Vec2{0.25f, v_rep}, Vec2{0.125f, v_rep}}, true, false},
        {{Vec2{26, 150}, Vec2{94, 150}, Vec2{94, 134}, Vec2{26, 134}},
         {Vec2{0.25f, h_rep}, Vec2{0.25f, 0}, Vec2{0.375f, 0}, Vec2{0.375f, h_rep}}, true, false},
        {{Vec2{26, 116}, Vec2{94, 116}, Vec2{94, 100}, Vec2{26, 100}},
         {Vec2{0.375f, h_rep}, Vec2{0.375f, 0}, Vec2{0.5f, 0}, Vec2{0.5f, h_rep}}, true, false},
        {{Vec2{10, 150}, Vec2{26, 150}, Vec2{26, 134}, Vec2{10, 134}},
         {Vec2{0.5f, 0}, Vec2{0.625f, 0}, Vec2{0.625f, 1}, Vec2{0.5f, 1}}, true, false},
        {{Vec2{94, 150}, Vec2{110, 150}, Vec2{110, 134}, Vec2{94, 134}},
         {Vec2{0.625f, 0}, Vec2{0.75f, 0}, Vec2{0.75f, 1}, Vec2{0.625f, 1}}, true, false},
        {{Vec2{10, 116}, Vec2{26, 116}, Vec2{26, 100}, Vec2{10, 100}},
         {Vec2{0.75f, 0}, Vec2{0.875f, 0}, Vec2{0.875f, 1}, Vec2{0.75f, 1}}, true, false},
        {{Vec2{94, 116}, Vec2{110, 116}, Vec2{110, 100}, Vec2{94, 100}},
         {Vec2{0.875f, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0.875f, 1}}, true, false},
    };
    // The offset of one skips the background. Exact comparison works here because the sizes and
    // cell borders are binary fractions that a float holds without rounding.
    for (size_t i = 0; i < border.size(); ++i) EXPECT_EQ(pieces[i + 1], border[i]) << "border piece " << i;
}

// Two corners of 16 need 32 units but the frame has 20. The left edge therefore starts at 20 - 16
// = 4 and ends at 0 + 16 = 16, upside down, and its repeat count of 20 / 16 - 2 = -0.75 is held at
// 0. The crossed pieces still count towards the nine.
TEST(BackdropPieces, SmallFrameCrossesMiddleEdgesButKeepsFullCorners) {
    const auto pieces = backdrop::pieces(layout::Rect{0, 0, 20, 20}, framed(16));
    ASSERT_EQ(pieces.size(), 9u);
    const BackdropPiece& left = pieces[1];
    EXPECT_EQ(left.corners[0], (Vec2{0, 4}));   // listed top, below the bottom
    EXPECT_EQ(left.corners[3], (Vec2{0, 16}));
    EXPECT_EQ(left.tex_coords[2].y, 0.0f);       // no repeats
    EXPECT_EQ(pieces[3].tex_coords[0].y, 0.0f);
    const BackdropPiece& top_left = pieces[5];
    EXPECT_EQ(top_left.corners, (Quad{Vec2{0, 20}, Vec2{16, 20}, Vec2{16, 4}, Vec2{0, 4}}));
}

// The same arithmetic runs with the sign flipped: the left edge goes from x 10 to 10 - (-16)...
// that is, outwards to -6, and from y 150 + 16 = 166 down to 100 - 16 = 84. The repeat count, 50 /
// -16 - 2, is negative and so held at 0. Corner quads come out mirrored about the panel's own
// corner.
TEST(BackdropPieces, ANegativeEdgeSizeCutsTheBorderOutwards) {
    const auto pieces = backdrop::pieces(panel, framed(-16));
    ASSERT_EQ(pieces.size(), 9u);
    const BackdropPiece& left = pieces[1];
    EXPECT_EQ(left.corners, (Quad{Vec2{10, 166}, Vec2{-6, 166}, Vec2{-6, 84}, Vec2{10, 84}}));
    EXPECT_EQ(left.tex_coords, (Quad{Vec2{0, 0}, Vec2{0.125f, 0}, Vec2{0.125f, 0}, Vec2{0, 0}})) << "no repeats";
    const BackdropPiece& top_left = pieces[5];
    EXPECT_EQ(top_left.corners, (Quad{Vec2{10, 150}, Vec2{-6, 150}, Vec2{-6, 166}, Vec2{10, 166}}));
}

// Repeat counts are the inset area divided by the tile size: 64 / 16 = 4 across and 32 / 16 = 2
// down. Without an edge file the edge size draws no border and serves just as the fallback tile
// size.
TEST(BackdropPieces, TiledBackgroundRepeatsOverTheInsetArea) {
    Backdrop b;
    b.bg_file = "Interface\\Tile";
    b.tile = true;
    b.edge_size = 16;  // stands in for the tile size of 0
    b.insets = {4, 4, 4, 4};
    const auto pieces = backdrop::pieces(layout::Rect{0, 0, 40, 72}, b);  // inner 64 x 32
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].tile);
    EXPECT_EQ(pieces[0].corners, (Quad{Vec2{4, 36}, Vec2{68, 36}, Vec2{68, 4}, Vec2{4, 4}}));
    EXPECT_EQ(pieces[0].tex_coords, (Quad{Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 2}, Vec2{0, 2}}));

    // A tile size of its own takes precedence over the edge size, giving 64 / 32 = 2 and 32 / 32 =
    // 1. The bottom-right corner, index 2, holds both counts at once.
    b.tile_size = 32;
    EXPECT_EQ(backdrop::pieces(layout::Rect{0, 0, 40, 72}, b)[0].tex_coords[2], (Vec2{2, 1}));
}

// These sizes would otherwise end up as divisors or coordinates. A bad edge size drops the border,
// and a bad tile size turns the background into a single stretched image with its tile flag
// cleared.
TEST(BackdropPieces, DegenerateSizesNeverReachTheRenderer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float edge_size;
        float tile_size;
        bool tile;
    };
    // The two tiling rows also use edge size 0, so they lose the border as well and one expected
    // count fits the whole table.
    const Case cases[] = {
        {"edge size 0", 0, 0, false},
        {"infinite edge size", std::numeric_limits<float>::infinity(), 0, false},
        {"NaN edge size", nan, 0, false},
        {"tile size falling back to edge size 0", 0, 0, true},
        {"NaN tile size", 0, nan, true},
    };
    for (const Case& c : cases) {
        Backdrop b = framed(c.edge_size);
        b.tile = c.tile;
        b.tile_size = c.tile_size;
        const auto pieces = backdrop::pieces(panel, b);
        ASSERT_EQ(pieces.size(), 1u) << c.what;  // the background alone, no border
        EXPECT_FALSE(pieces[0].tile) << c.what;
        EXPECT_EQ(pieces[0].tex_coords, (Quad{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}})) << c.what;
    }
}

// An empty name counts as no file. With just an edge file the border starts at index 0 instead of
// 1, so code that walks the pieces has to look at the background flag and not at the position.
TEST(BackdropPieces, AbsentOrEmptyFilesGiveNoPieces) {
    Backdrop none;
    EXPECT_TRUE(backdrop::pieces(panel, none).empty());
    Backdrop empty;
    empty.bg_file = "";
    empty.edge_file = "";
    EXPECT_TRUE(backdrop::pieces(panel, empty).empty());
    Backdrop edge_only;
    edge_only.edge_file = "Interface\\Edge";
    const auto pieces = backdrop::pieces(panel, edge_only);
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_FALSE(pieces[0].background);
}

// Half a texel is 0.5 / 128 = 1/256 in u and 0.5 / 64 = 1/128 in v. Each corner moves towards the
// middle of its cell, so the left side gains du and the right side loses it, which keeps filtering
// from picking up the neighbouring cell.
TEST(BackdropAtlasBleed, InsetsSingleCellsByHalfATexel) {
    const float h = 64;
    const Quad corner{Vec2{0.5f, 0}, Vec2{0.625f, 0}, Vec2{0.625f, 1}, Vec2{0.5f, 1}};
    const Quad moved = backdrop::inset_atlas_bleed(corner, 128, h);
    const float du = 1.0f / 256;
    const float dv = 0.5f / h;
    EXPECT_EQ(moved, (Quad{Vec2{0.5f + du, dv}, Vec2{0.625f - du, dv}, Vec2{0.625f - du, 1 - dv},
                           Vec2{0.5f + du, 1 - dv}}));

    // A repeating left edge keeps v; only u is moved.
    const Quad left{Vec2{0, 0}, Vec2{0.125f, 0}, Vec2{0.125f, 1.125f}, Vec2{0, 1.125f}};
    const Quad left_moved = backdrop::inset_atlas_bleed(left, 128, h);
    EXPECT_EQ(left_moved, (Quad{Vec2{du, 0}, Vec2{0.125f - du, 0}, Vec2{0.125f - du, 1.125f}, Vec2{du, 1.125f}}));
}

// Width and height are judged separately, so an unusable size on one axis does not decide the
// other.
TEST(BackdropAtlasBleed, KeepsAxesItCannotInset) {
    const Quad corner{Vec2{0.5f, 0}, Vec2{0.625f, 0}, Vec2{0.625f, 1}, Vec2{0.5f, 1}};
    // Sizes below 2 (and NaN) leave their axis alone.
    EXPECT_EQ(backdrop::inset_atlas_bleed(corner, 1, 1), corner);
    EXPECT_EQ(backdrop::inset_atlas_bleed(corner, std::nanf(""), 0), corner);
    // A span of one texel or less stays.
    const Quad texel{Vec2{0, 0}, Vec2{0.125f, 0}, Vec2{0.125f, 1}, Vec2{0, 1}};
    // At a width of 8 a cell of 0.125 is exactly one texel. Taking half a texel from both sides
    // would shrink it to nothing, so u stays. The height of 1 leaves v alone too.
    const Quad kept = backdrop::inset_atlas_bleed(texel, 8, 1);
    EXPECT_EQ(kept, texel);
}

// ---- the frame methods ---------------------------------------------------------------------------

class BackdropMethods : public ::testing::Test {
protected:
    testing::ObjectHost host;

    // The trailing return gives the fixture a value to check: a script error would come back as
    // text starting with "error:". A failed assertion here also keeps the test body from running
    // without its frame.
    void SetUp() override { ASSERT_EQ(host.first("CreateFrame('Frame', 'Panel') return 1"), "1"); }

    // Hands out a copy, so the result stays usable while later Lua calls change or erase the
    // backdrop. An unknown frame and a frame without a backdrop both give nullopt.
    std::optional<Backdrop> stored() {
        auto model = host.model();
        auto frame = model->arena.lookup("Panel");
        if (!frame) return std::nullopt;
        auto found = model->backdrops.find(*frame);
        if (found == model->backdrops.end()) return std::nullopt;
        return found->second;
    }
};

// Having no backdrop returns no value at all, which prints as an empty string, whereas a default
// backdrop returns a table. Setting nil erases the stored entry instead of storing defaults.
TEST_F(BackdropMethods, EmptyTableReadsBackTheDefaults) {
    EXPECT_EQ(host.all("return Panel:GetBackdrop()"), "");
    EXPECT_EQ(host.all("Panel:SetBackdrop({}) local b = Panel:GetBackdrop() "
                       "return b.bgFile, b.edgeFile, b.tile, b.tileSize, b.edgeSize, "
                       "b.insets.left, b.insets.right, b.insets.top, b.insets.bottom"),
              ",,nil,0,32,0,0,0,0");
    EXPECT_EQ(stored(), Backdrop{});
    EXPECT_TRUE(backdrop::pieces(panel, *stored()).empty());
    EXPECT_EQ(host.all("Panel:SetBackdrop(nil) return Panel:GetBackdrop()"), "");
    EXPECT_EQ(stored(), std::nullopt);
}

// Keys are judged one by one: a value of the wrong type falls back to that key's default while its
// neighbours are still taken, as with the bottom inset given as text. Each call replaces the whole
// backdrop, so no row inherits sizes from the row before it.
TEST_F(BackdropMethods, ReadsTheKeysOfATable) {
    struct Case {
        const char* table;
        const char* read;  // tile, tileSize, edgeSize, insets
    };
    const Case cases[] = {
        {"{ tile = 0 }", "1,0,32,0,0,0,0"},  // 0 is true in Lua
        {"{ tile = false }", "nil,0,32,0,0,0,0"},
        {"{ tile = true, tileSize = 16, edgeSize = 8.5 }", "1,16,8.5,0,0,0,0"},
        {"{ tileSize = '16', edgeSize = '8' }", "nil,0,32,0,0,0,0"},  // numeric texts are no numbers
        {"{ insets = { left = 1, right = 2, top = 3, bottom = '4' } }", "nil,0,32,1,2,3,0"},
        {"{ insets = 5 }", "nil,0,32,0,0,0,0"},
    };
    for (const Case& c : cases) {
        const std::string code = std::string("Panel:SetBackdrop(") + c.table +
                                 ") local b = Panel:GetBackdrop() return b.tile, b.tileSize, b.edgeSize, "
                                 "b.insets.left, b.insets.right, b.insets.top, b.insets.bottom";
        EXPECT_EQ(host.all(code), c.read) << c.table;
    }
    EXPECT_EQ(host.all("Panel:SetBackdrop({ bgFile = 'A\\\\B.blp', edgeFile = 7 }) local b = Panel:GetBackdrop() "
                       "return b.bgFile, b.edgeFile"),
              "A\\B.blp,");
}

// The table is read through its metamethods, and an error raised there is caught for that key. The
// edge file is a raw entry and survives, the edge size falls back to 32, and SetBackdrop itself
// does not fail.
TEST_F(BackdropMethods, ReadErrorsInsideTheTableKeepTheirDefaults) {
    EXPECT_EQ(host.all("local t = setmetatable({ edgeFile = 'E' }, { __index = function(_, k) "
                       "  if k == 'edgeSize' then error('boom') end return nil end }) "
                       "Panel:SetBackdrop(t) local b = Panel:GetBackdrop() return b.edgeFile, b.edgeSize"),
              "E,32");
}

TEST_F(BackdropMethods, RefusesOtherValuesAndBadFileNames) {
    struct Case {
        const char* value;
        const char* type;
    };
    const Case cases[] = {{"5", "integer"}, {"5.5", "number"}, {"'x'", "string"}, {"true", "boolean"},
                          {"function() end", "function"}};
    for (const Case& c : cases) {
        EXPECT_EQ(host.first(std::string("Panel:SetBackdrop(") + c.value + ")"),
                  std::string("error: runtime error: SetBackdrop: expected a table or nil, got ") + c.type);
    }
    // Byte 255 cannot occur in UTF-8, so the name is refused with an error. The check comes before
    // the store, which is why the earlier backdrop is still there afterwards.
    ASSERT_EQ(host.first("Panel:SetBackdrop({ bgFile = 'kept' }) return 1"), "1");
    EXPECT_NE(host.first("Panel:SetBackdrop({ bgFile = 'bad\\255' })").find("error: runtime error: "), std::string::npos);
    EXPECT_EQ(stored()->bg_file, "kept");
    EXPECT_NE(host.first("Panel.SetBackdrop(7, {})").find("error: runtime error: "), std::string::npos);
    EXPECT_EQ(host.first("Panel.SetBackdrop({}, {})"),
              "error: runtime error: not a quarnel frame/region object (missing T[0] identity)");
}

// A frame without a backdrop has nowhere to keep colours: the setter does nothing, creates no
// entry, and the getter answers white.
TEST_F(BackdropMethods, ColoursAreQuantisedAndResetByANewBackdrop) {
    EXPECT_EQ(host.all("Panel:SetBackdropColor(0, 0, 0, 0) return Panel:GetBackdropColor()"), "1,1,1,1");
    EXPECT_EQ(stored(), std::nullopt);

    // Components are rounded to 255 steps: 0.5 gives 127.5 and becomes 128, and 0.25 gives 63.75
    // and becomes 64. Numeric text is accepted here, unlike in the table's sizes. A missing blue
    // becomes 0 and a missing alpha 1, while 2 and -1 are clamped to 1 and 0.
    ASSERT_EQ(host.first("Panel:SetBackdrop({}) Panel:SetBackdropColor(0.5, '0.25') "
                         "Panel:SetBackdropBorderColor(2, -1, 0/0, 'x', 'extra') return 1"),
              "1");
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->bg_color, (types::Color{128 / 255.0f, 64 / 255.0f, 0, 1}));
    EXPECT_EQ(stored()->border_color, (types::Color{1, 0, 1, 1}));  // NaN counts as 1; 'x' keeps alpha 1
    EXPECT_EQ(host.all("local _, _, b, a = Panel:GetBackdropColor() return b, a"), "0,1");

    ASSERT_EQ(host.first("Panel:SetBackdrop({ bgFile = 'B' }) return 1"), "1");
    EXPECT_EQ(stored()->bg_color, types::Color{});
    EXPECT_EQ(stored()->border_color, types::Color{});
}

// A table passed in is filled and returned itself, not a new one. Keys the backdrop does not know
// survive, and an insets table already inside is reused, so references the script holds to it see
// the new values.
TEST_F(BackdropMethods, GetBackdropFillsTheGivenTable) {
    EXPECT_EQ(host.all("Panel:SetBackdrop({ bgFile = 'B', tile = true, insets = { left = 2 } }) "
                       "local insets = { keep = 1 } "
                       "local t = { extra = 'x', tile = 'old', insets = insets } "
                       "local got = Panel:GetBackdrop(t) "
                       "return got == t, t.extra, t.bgFile, t.tile, t.insets == insets, insets.keep, insets.left"),
              "true,x,B,1,true,1,2");
    // An untiled backdrop has to write nil over the old value, or a reused table would still look
    // tiled. A missing insets table is created.
    EXPECT_EQ(host.all("Panel:SetBackdrop({}) local t = { tile = 'old' } Panel:GetBackdrop(t) "
                       "return t.tile, type(t.insets)"),
              "nil,table");
}

}  // namespace
}  // namespace quarnel_ui::script
