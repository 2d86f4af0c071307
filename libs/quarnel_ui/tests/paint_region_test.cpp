// The paint methods of regions, run as snippets on real textures and font strings: texture states
// with and without a texture probe, desaturation, layout touches, coordinates, gradients,
// colours, blend modes, draw layers and alpha gradients.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "object_fixture.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/paint.hpp"

namespace quarnel_ui::script {
namespace {

using types::Color;
using types::RegionData;
using widget::RegionHandle;

class PaintMethods : public ::testing::Test {
protected:
    testing::ObjectHost host;

    // T and S are Lua globals holding regions that were created without a name. The usage errors
    // further down depend on this, as they print such a region as <unnamed>.
    void SetUp() override {
        ASSERT_EQ(host.first("P = CreateFrame('Frame', 'Panel') T = P:CreateTexture() "
                             "S = P:CreateFontString() return 1"),
                  "1");
    }

    // Uses EXPECT because the ASSERT macros can't be used in a function that returns a value. On
    // failure the test goes on with a default handle. The global is read from the stack top before
    // it is popped, leaving the stack as it was.
    RegionHandle handle(const char* global) {
        lua_State* L = host.L();
        lua_getglobal(L, global);
        auto region = region::region_handle_of(L, -1);
        lua_pop(L, 1);
        EXPECT_TRUE(region.has_value()) << global;
        return region.value_or(RegionHandle{});
    }

    // A copy of the region's record; the defaults when it has none.
    RegionData record(const char* global) {
        // A missing record and a stored default record look the same through this helper, so a
        // test that cares about the difference has to ask the map itself.
        const RegionHandle region = handle(global);
        auto model = host.model();
        auto found = model->region_data.find(region);
        return found == model->region_data.end() ? RegionData{} : found->second;
    }

    // Gives the same answer for each path. Until a test calls this, no probe is set, and
    // SetTexture stores a path but returns nil for it.
    void probe_answers(bool exists) {
        host.host.set_texture_probe([exists](std::string_view) { return exists; });
    }
};

TEST_F(PaintMethods, SetTextureMovesBetweenNoneFileAndSolidFill) {
    struct Case {
        const char* code;
        const char* result;  // SetTexture's result, then GetTexture's
    };
    // The rows share one texture, so their order matters. The boolean and the empty table are
    // refused with nil, and "Solid Texture" is still the fill from the row before them. GetTexture
    // cuts the name at a dot even when a backslash follows, so 'a.b\c' reads as 'a'.
    const Case cases[] = {
        {"return T:SetTexture('Interface\\\\Icons\\\\Foo.blp'), T:GetTexture()", "nil,Interface\\Icons\\Foo"},
        {"return T:SetTexture(nil), T:GetTexture()", "1,nil"},
        {"T:SetTexture('x') return T:SetTexture(''), T:GetTexture()", "nil,nil"},
        {"return T:SetTexture(0.2, 0.3, 0.4), T:GetTexture()", "1,Solid Texture"},
        {"return T:SetTexture(true), T:GetTexture()", "nil,Solid Texture"},
        {"return T:SetTexture({}), T:GetTexture()", "nil,Solid Texture"},
        {"return T:SetTexture('a.b\\\\c'), T:GetTexture()", "nil,a"},
        {"return T:SetTexture('Textures\\\\plain'), T:GetTexture()", "nil,Textures\\plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(host.all(c.code), c.result) << c.code;
    // The last rows set paths, which must have cleared the earlier solid fill: a texture holds
    // either a file or a fill.
    EXPECT_EQ(record("T").solid_color, std::nullopt);
    EXPECT_EQ(record("T").texture, "Textures\\plain");
    EXPECT_NE(host.first("T:SetTexture('bad\\255')").find("error: runtime error: "), std::string::npos);
}

TEST_F(PaintMethods, SolidFillComponentsParseWholeDecimalTexts) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* args;
        Color fill;
    };
    // The first argument is a real number, which selects the fill; the others may be text. Text
    // that does not parse as a whole, surrounding spaces included, falls back to its component's
    // default, 0 for a colour and 1 for alpha. Exponents, a leading dot and infinity in either
    // case are accepted, so '+1e1' gives 10.
    const Case cases[] = {
        {"0.25, 0.5, 0.75", Color{0.25f, 0.5f, 0.75f, 1}},
        {"1, '0.5'", Color{1, 0.5f, 0, 1}},
        {"1, ' 0.5'", Color{1, 0, 0, 1}},
        {"1, '0.5 '", Color{1, 0, 0, 1}},
        {"1, '+1e1', '-INF', '.5'", Color{1, 10, -inf, 0.5f}},
        {"1, 'x', {}, true", Color{1, 0, 0, 1}},
        {"1, '+-0.5', '-+0.5', '++1'", Color{1, 0, 0, 1}},  // one sign at most
        {"2, -1, 3, 4", Color{2, -1, 3, 4}},  // no clamping
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.first(std::string("return T:SetTexture(") + c.args + ")"), "1") << c.args;
        EXPECT_EQ(record("T").solid_color, c.fill) << c.args;
    }
    // NaN is unequal to itself, so this case cannot go through the colour comparison in the table.
    ASSERT_EQ(host.first("return T:SetTexture(1, 'NaN')"), "1");
    EXPECT_TRUE(std::isnan(record("T").solid_color->g));
}

TEST_F(PaintMethods, TextureProbeDecidesWhetherAPathIsKept) {
    probe_answers(true);
    EXPECT_EQ(host.all("return T:SetTexture('Interface\\\\Icons\\\\Foo.blp'), T:GetTexture()"),
              "1,Interface\\Icons\\Foo");

    probe_answers(false);
    {
        // The handle is fetched before the model is held, and the block lets the model go before
        // the next snippet runs, since SetTexture needs to change it. The flags are set directly
        // so that the refusal below has something to clear.
        const RegionHandle texture = handle("T");
        auto model = host.model();
        RegionData& data = model->region_data[texture];
        data.desaturated = true;
        data.circular = true;
        data.portrait_unit = "player";
    }
    // A path the probe rejects does not replace the stored one, yet the call is not without
    // effect: desaturation, the circular flag and the portrait unit are cleared all the same.
    EXPECT_EQ(host.all("return T:SetTexture('Missing.blp'), T:GetTexture()"), "nil,Interface\\Icons\\Foo");
    const RegionData kept = record("T");
    EXPECT_FALSE(kept.desaturated);
    EXPECT_FALSE(kept.circular);
    EXPECT_EQ(kept.portrait_unit, std::nullopt);
}

// The probe runs in the middle of SetTexture and borrows the model itself, so SetTexture must not
// hold an exclusive borrow across the call. The probe receives the path with its extension still
// on.
TEST_F(PaintMethods, TextureProbeMayReadTheModel) {
    lua_State* L = host.L();
    int seen = 0;
    host.host.set_texture_probe([L, &seen](std::string_view path) {
        auto model = model::borrow(L);  // a shared borrow beside SetTexture's own
        seen += int(model->region_data.size()) > 0 && path == "Seen.blp";
        return true;
    });
    EXPECT_EQ(host.first("return T:SetTexture('Seen.blp')"), "1");
    EXPECT_EQ(seen, 1);
}

TEST_F(PaintMethods, SetTextureKeepsDesaturationOnlyForTheSamePathOrANumber) {
    struct Case {
        const char* call;
        bool kept;
    };
    // The refused values, false and the empty table, clear the flag too, although they set no
    // texture.
    const Case cases[] = {
        {"T:SetTexture('A.blp')", true},  // the path already stored
        {"T:SetTexture(0.5)", true},
        {"T:SetTexture('B.blp')", false},
        {"T:SetTexture(nil)", false},
        {"T:SetTexture(false)", false},
        {"T:SetTexture({})", false},
    };
    for (const Case& c : cases) {
        // Starting from nil makes the rows independent: a flag left by the previous row is gone
        // before 'A.blp' is stored and desaturated again.
        const std::string code = std::string("T:SetTexture(nil) T:SetTexture('A.blp') T:SetDesaturated(1) ") + c.call;
        ASSERT_EQ(host.first(code + " return 1"), "1") << c.call;
        EXPECT_EQ(record("T").desaturated, c.kept) << c.call;
    }
}

TEST_F(PaintMethods, SetTextureTouchesLayoutOnlyForTexturesSizedByTheirFile) {
    struct Case {
        const char* what;
        bool anchored;
        std::optional<std::array<float, 2>> size;
        bool touched;
    };
    // A texture takes its size from the file when it has no size or when one side is zero, and it
    // has a place in the layout just when it is anchored. Both conditions are needed before a new
    // file can move anything.
    const Case cases[] = {
        {"anchored, no size", true, std::nullopt, true},
        {"anchored, zero height", true, std::array<float, 2>{10, 0}, true},
        {"anchored, sized", true, std::array<float, 2>{10, 20}, false},
        {"not anchored", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        uint64_t before = 0;
        const RegionHandle texture = handle("T");
        {
            auto model = host.model();
            RegionData& data = model->region_data[texture];
            data.anchors.clear();
            if (c.anchored) data.anchors.push_back(layout::Anchor{0, 0, 0, 4, 4});
            data.size = c.size;
            // Read after the direct edits and under the same borrow, so the comparison covers what
            // the script call does and not this setup.
            before = model->layout_epoch;
        }
        // Every outcome of the texture counts, even a refused value.
        for (const char* call : {"T:SetTexture('A.blp')", "T:SetTexture(true)"}) {
            ASSERT_EQ(host.first(std::string(call) + " return 1"), "1");
            const uint64_t after = host.model()->layout_epoch;
            EXPECT_EQ(after != before, c.touched) << c.what << ": " << call;
            // Moves the baseline on, so the second call has to change the epoch itself and cannot
            // pass on the first call's change.
            before = after;
        }
    }
}

TEST_F(PaintMethods, SetDesaturatedReadsItsFlag) {
    struct Case {
        const char* args;
        bool flag;
    };
    // Each text follows the receiver, hence the leading comma. No argument means true but an
    // explicit nil means false. The number 0.5 counts as false, 2 and NaN as true, and the text
    // 'false' is true like other text.
    const Case cases[] = {{"", true},       {", 0.5", false}, {", 2", true},     {", 'false'", true},
                          {", nil", false}, {", 0/0", true},  {", false", false}, {", {}", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(host.first(std::string("return T.SetDesaturated(T") + c.args + ")"), "1")
            << c.args;
        EXPECT_EQ(record("T").desaturated, c.flag) << c.args;
    }
    // A missing or numeric receiver gives nil instead of an error, unlike the methods tested
    // elsewhere here.
    EXPECT_EQ(host.all("return T.SetDesaturated()"), "nil");
    EXPECT_EQ(host.all("return T.SetDesaturated(5)"), "nil");
}

TEST_F(PaintMethods, TexCoordsRoundTripInBothForms) {
    struct Case {
        const char* set;
        const char* get;
    };
    // Four arguments are left, right, top, bottom. The getter answers with eight in the order
    // top-left, bottom-left, top-right, bottom-right, so 0.125, 0.75, 0.25, 0.5 begins with the
    // pairs (0.125, 0.25) and (0.125, 0.5). A call without arguments goes back to the full
    // texture.
    const Case cases[] = {
        {"", "0,0,0,1,1,0,1,1"},
        {"0.125, 0.75, 0.25, 0.5", "0.125,0.25,0.125,0.5,0.75,0.25,0.75,0.5"},
        {"1, 2, 3, 4, 5, 6, 7, 8", "1,2,3,4,5,6,7,8"},
        {"1, 2, 3, 4, 5, 6, 7, 8", "1,2,3,4,5,6,7,8"},
        {"0.5, '1', 0.25, 0.75", "0.5,0.25,0.5,0.75,0,0.25,0,0.75"},  // a numeric text counts as 0
        {"", "0,0,0,1,1,0,1,1"},
    };
    EXPECT_EQ(host.all("return T:GetTexCoord()"), "0,0,0,1,1,0,1,1");
    for (const Case& c : cases) {
        EXPECT_EQ(host.all(std::string("T:SetTexCoord(") + c.set + ") return T:GetTexCoord()"), c.get) << c.set;
    }
    ASSERT_EQ(host.first("T:SetTexCoord(1, 2, 3, 4, 5, 6, 7, 8) return 1"), "1");
    // The copy has to be a named local, because the pointer taken next looks inside it.
    const RegionData stored = record("T");
    const auto* corners = std::get_if<types::TexCoords::Corners>(&stored.tex_coords.value);
    ASSERT_NE(corners, nullptr);
    using Point = types::TexCoords::Point;
    // Storage goes round the rectangle, top-left, top-right, bottom-right, bottom-left, while the
    // script lists the left side first. The pair (3, 4), second in the call, is therefore last
    // here.
    EXPECT_EQ(corners->points, (std::array<Point, 4>{Point{1, 2}, Point{5, 6}, Point{7, 8}, Point{3, 4}}));
    // The count is checked before anything is stored, so the eight values set earlier are still
    // read back afterwards.
    EXPECT_EQ(host.first("T:SetTexCoord(1, 2, 3, 4, 5, 6)"),
              "error: runtime error: SetTexCoord: expected 4 (edges) or 8 (corner pairs) args, got 6");
    EXPECT_EQ(host.all("return T:GetTexCoord()"), "1,2,3,4,5,6,7,8");
}

TEST_F(PaintMethods, GradientsTakeOrientationAndComponents) {
    struct Case {
        const char* call;
        bool vertical;
        Color min;
        Color max;
    };
    // Only the exact word, in any case, is vertical; other text, numbers and nil mean horizontal.
    // Components must be real numbers, so the text '1' counts as 0. SetGradient fixes both alphas
    // at 1 and ignores extra arguments, whereas SetGradientAlpha reads them and takes a missing
    // final alpha as 0.
    const Case cases[] = {
        {"T:SetGradient('Vertical', 0.25, 0.5, 0.75, 1, 0, 0.5)", true, {0.25f, 0.5f, 0.75f, 1}, {1, 0, 0.5f, 1}},
        {"T:SetGradient('vErTiCaL', 1)", true, {1, 0, 0, 1}, {0, 0, 0, 1}},
        {"T:SetGradient('VERTICALLY', 1)", false, {1, 0, 0, 1}, {0, 0, 0, 1}},
        {"T:SetGradient('HORIZONTAL', '1')", false, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"T:SetGradient(5)", false, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"T:SetGradient(nil, 1, 1, 1, 1, 1, 1, 9)", false, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"T:SetGradientAlpha('VERTICAL', 1, 1, 1, 0.5, 1, 1, 1)", true, {1, 1, 1, 0.5f}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.first(std::string(c.call) + " return 1"), "1") << c.call;
        const auto gradient = record("T").gradient;
        ASSERT_TRUE(gradient) << c.call;
        EXPECT_EQ(gradient->vertical, c.vertical) << c.call;
        EXPECT_EQ(gradient->min, c.min) << c.call;
        EXPECT_EQ(gradient->max, c.max) << c.call;
    }
    EXPECT_EQ(host.first("T.SetGradient()"), "error: runtime error: expected a region");
    EXPECT_EQ(host.first("T.SetGradientAlpha('VERTICAL')"), "error: runtime error: expected a region");
    EXPECT_EQ(record("T").vertex_color, Color{});  // colours are left alone
}

TEST_F(PaintMethods, AlphaAndVertexColour) {
    // Alpha is clamped to the range 0 to 1 and accepts numeric text. NaN ends up as 0 here, while
    // a NaN backdrop colour component ends up as 1.
    EXPECT_EQ(host.first("return T:GetAlpha()"), "1");
    EXPECT_EQ(host.first("T:SetAlpha(2) return T:GetAlpha()"), "1");
    EXPECT_EQ(host.first("T:SetAlpha(-1) return T:GetAlpha()"), "0");
    EXPECT_EQ(host.first("T:SetAlpha('0.5') return T:GetAlpha()"), "0.5");
    EXPECT_EQ(host.first("T:SetAlpha(0/0) return T:GetAlpha()"), "0");
    EXPECT_NE(host.first("T:SetAlpha()").find("error: runtime error: "), std::string::npos);
    EXPECT_NE(host.first("T:SetAlpha('x')").find("error: runtime error: "), std::string::npos);

    EXPECT_EQ(host.all("return T:GetVertexColor()"), "1,1,1,1");
    // The colour components and the alpha are read by different rules: the text '1' as green
    // counts as 0, but the text '0.5' as alpha is taken as a number. Nothing is clamped, so red
    // stays 2.
    EXPECT_EQ(host.all("T:SetVertexColor(2, '1', 0) return T:GetVertexColor()"), "2,0,0,1");
    EXPECT_EQ(host.all("T:SetVertexColor(0.5, 0.25, 0, '0.5') return T:GetVertexColor()"), "0.5,0.25,0,0.5");
    EXPECT_TRUE(record("T").color_override);
    // An alpha that is not numeric raises an error before the store, and the previous colour is
    // read back unchanged.
    EXPECT_NE(host.first("T:SetVertexColor(1, 1, 1, 'x')").find("error: runtime error: "), std::string::npos);
    EXPECT_EQ(host.all("return T:GetVertexColor()"), "0.5,0.25,0,0.5");

    // On a font string the same method sets the text colour, with alpha 1 when none is given.
    EXPECT_EQ(host.first("S:SetVertexColor(0, 1, 0) return 1"), "1");
    EXPECT_EQ(record("S").text_color, (Color{0, 1, 0, 1}));
}

TEST_F(PaintMethods, BlendModesAndTheRectFlag) {
    EXPECT_EQ(host.first("return T:GetBlendMode()"), "BLEND");
    const RegionData before = record("T");
    EXPECT_EQ(host.first("T:SetBlendMode('ADDITIVE') return T:GetBlendMode()"), "BLEND");
    EXPECT_EQ(record("T"), before);  // an unknown mode changes nothing at all
    EXPECT_EQ(host.first("T:SetBlendMode('add') return T:GetBlendMode()"), "ADD");
    EXPECT_EQ(host.first("T:SetBlendMode('alphaKey') return T:GetBlendMode()"), "ALPHAKEY");
    // A number is accepted as text, names no known mode and so is ignored like 'ADDITIVE', whereas
    // a table raises an error.
    EXPECT_EQ(host.first("T:SetBlendMode(5) return T:GetBlendMode()"), "ALPHAKEY");
    EXPECT_NE(host.first("T:SetBlendMode({})").find("error: runtime error: "), std::string::npos);

    EXPECT_EQ(host.first("return T:GetTexCoordModifiesRect()"), "nil");
    EXPECT_EQ(host.first("T:SetTexCoordModifiesRect(1) return T:GetTexCoordModifiesRect()"), "1");
    // The text '0' turns the flag off, although it is a true value in plain Lua. No argument turns
    // it off as well, in contrast to SetDesaturated.
    EXPECT_EQ(host.first("T:SetTexCoordModifiesRect('0') return T:GetTexCoordModifiesRect()"), "nil");
    EXPECT_EQ(host.first("T:SetTexCoordModifiesRect(true) return T:GetTexCoordModifiesRect()"), "1");
    EXPECT_EQ(host.first("T:SetTexCoordModifiesRect() return T:GetTexCoordModifiesRect()"), "nil");
}

TEST_F(PaintMethods, DrawLayersLiveInTheFrameTree) {
    EXPECT_EQ(host.first("return T:GetDrawLayer()"), "ARTWORK");
    const RegionData before = record("T");
    const uint64_t epoch = host.model()->layout_epoch;
    // Layer names are matched without regard to case, and the spaces around ' Border ' are
    // ignored.
    EXPECT_EQ(host.first("T:SetDrawLayer('overlay') return T:GetDrawLayer()"), "OVERLAY");
    EXPECT_EQ(host.first("T:SetDrawLayer(' Border ') return T:GetDrawLayer()"), "BORDER");
    const RegionHandle texture = handle("T");
    EXPECT_EQ(host.model()->arena.region(texture)->layer, widget::draw_layer::border);
    EXPECT_EQ(record("T"), before);  // the layer is the tree's, and layout is not touched
    EXPECT_EQ(host.model()->layout_epoch, epoch);
    EXPECT_EQ(host.first("T:SetDrawLayer('TOP')"), "error: runtime error: Usage: <unnamed>:SetDrawLayer(\"layer\")");
    EXPECT_EQ(host.first("T:SetDrawLayer(2)"), "error: runtime error: Usage: <unnamed>:SetDrawLayer(\"layer\")");
    // A named region is needed to show that the usage text carries the region's own name.
    ASSERT_EQ(host.first("N = P:CreateTexture('PanelArt') return 1"), "1");
    EXPECT_EQ(host.first("N:SetDrawLayer()"), "error: runtime error: Usage: PanelArt:SetDrawLayer(\"layer\")");
    EXPECT_EQ(host.first("return T:GetDrawLayer()"), "BORDER");
}

// The result says whether the start lies before the end of the text. With no text, 0 is not below
// 0, so it is false, but the values are stored even then.
TEST_F(PaintMethods, AlphaGradientComparesItsStartWithTheTextLength) {
    EXPECT_EQ(host.first("return S:SetAlphaGradient(0, 10)"), "false");
    EXPECT_EQ(record("S").alpha_gradient, (std::array<float, 2>{0, 10}));
    const RegionHandle text = handle("S");
    // The length is counted in characters: start 2 is below 3 and gives true, start 3 gives false.
    // A count in bytes would be 4 and make the second call true.
    host.model()->region_data[text].text = "ab\xc3\xa9";  // three characters, four bytes
    EXPECT_EQ(host.first("return S:SetAlphaGradient(2, 1)"), "true");
    EXPECT_EQ(host.first("return S:SetAlphaGradient('3', -5)"), "false");
    EXPECT_EQ(record("S").alpha_gradient, (std::array<float, 2>{3, -5}));
    EXPECT_NE(host.first("S:SetAlphaGradient(1)").find("error: runtime error: "), std::string::npos);
}

TEST_F(PaintMethods, ForeignAndFreedReceiversAreRefused) {
    EXPECT_EQ(host.first("T.SetAlpha({}, 1)"),
              "error: runtime error: not a quarnel frame/region object (missing T[0] identity)");
    // A frame passes the identity check that stops the empty table, and is refused one step later
    // because it is no region.
    EXPECT_EQ(host.first("T.GetTexture(P)"), "error: runtime error: stale or invalid region handle");
    EXPECT_NE(host.first("T.GetTexture(7)").find("error: runtime error: "), std::string::npos);
    const RegionHandle texture = handle("T");
    region::free_region(*host.model(), texture);
    EXPECT_EQ(host.first("T:SetTexture('A.blp')"), "error: runtime error: stale or invalid region handle");

    // A region the tree no longer holds, still known by its id: setters pass over it.
    const RegionHandle font = handle("S");
    {
        auto model = host.model();
        // Goes round free_region, which would make the methods raise an error as above. Here the
        // handle is still found from the Lua object, so setters do nothing and getters give the
        // defaults, alpha 1 and ARTWORK.
        model->region_data.erase(font);
        model->arena.destroy_region(font);
    }
    EXPECT_EQ(host.all("S:SetAlpha(0.5) S:SetVertexColor(1, 0, 0) T.SetTexCoord(S, 0, 1, 0, 1) "
                       "return T.SetTexture(S, 'A.blp'), S:SetAlphaGradient(0, 1), S:GetAlpha(), S:GetDrawLayer()"),
              "nil,false,1,ARTWORK");
    // Checks the map itself, because a setter that indexed it with brackets would have created a
    // record for a region that is gone.
    EXPECT_FALSE(host.model()->region_data.contains(font));
}

TEST_F(PaintMethods, InstallersStopAtTheFirstFailingStore) {
    struct Case {
        const char* refused;
        Step (*install)(lua_State*, int);
        const char* stored_before;
        const char* never_stored;
    };
    // Each row relies on the order in which its installer stores the methods: one name stored
    // before the refused one, one that would come after it. Reordering an installer means choosing
    // these names again.
    const Case cases[] = {
        {"SetTexture", &region::paint::install, "SetGradient", "GetTexture"},
        {"SetBackdropColor", &backdrop::install, "GetBackdrop", "GetBackdropColor"},
    };
    lua_State* L = host.L();
    const int base = lua_gettop(L);
    for (const Case& c : cases) {
        // A table whose writes go through a metamethod that refuses one name.
        ASSERT_EQ(luaL_dostring(L, (std::string("local t = {} return t, setmetatable({}, { __newindex = "
                                                "function(_, k, v) if k == '") +
                                    c.refused + "' then error('refused ' .. k, 0) end rawset(t, k, v) end })")
                                       .c_str()),
                  0);
        const int target = lua_gettop(L);
        // The proxy stays empty because its metamethod writes into the plain table below it, so
        // the metamethod runs for each store. Error level 0 leaves out the position, which lets
        // the message be compared exactly.
        const Step step = c.install(L, target);
        ASSERT_FALSE(step.has_value()) << c.refused;
        EXPECT_EQ(step.error().message, std::string("refused ") + c.refused);
        // A failed installer must leave the stack as it found it, with the target still on top.
        // The lookups below then find the plain table one slot under it.
        EXPECT_EQ(lua_gettop(L), target);
        lua_getfield(L, target - 1, c.stored_before);
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << c.stored_before;
        lua_getfield(L, target - 1, c.never_stored);
        EXPECT_EQ(lua_type(L, -1), LUA_TNIL) << c.never_stored;
        lua_settop(L, base);
    }
}

}  // namespace
}  // namespace quarnel_ui::script
