// The minimap drawing as its quads: a golden table of rectangles, texture corners and depths at a
// fixed pose and zoom, the tile cache (a tile the index lacks is looked up once), the composite path
// indoors, the player arrow and corpse icon, and the widget checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/platform/window.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_assets/world_assets/images.hpp"

namespace quarnel_app::minimap::view {
namespace {

using ui_pass::UiQuad;
using ui_pass::UiRect;

ImageHandle image(uint32_t n) { return ImageHandle::fixed(n); }

// A 140 × 140 widget at (100, 50): d = 140, centre (170, 120).
MinimapWidget widget_at(uint8_t zoom = 0) {
    MinimapWidget w;
    w.placed = true;
    w.rect = {100, 50, 240, 190};
    w.z = 7000;
    w.alpha = 0.75f;
    w.zoom = zoom;
    w.inside_zoom = 3;
    return w;
}

struct Loads {
    std::vector<std::string> names;
    TileLoader loader() {
        return [this](std::string_view hashed) {
            names.emplace_back(hashed);
            return image(uint32_t(100 + names.size()));
        };
    }
};

// Three of the four tiles around the served point (100, −50) are in the index; map 31_32 is not.
MinimapAssets outdoor_assets() {
    MinimapAssets a;
    a.translate.entries = {{"testmap\\map31_31.blp", "aa.blp"}, {"testmap\\map32_31.blp", "bb.blp"},
                           {"testmap\\map32_32.blp", "cc.blp"}, {"house\\x_000_00_00.blp", "hx.blp"}};
    a.mask = image(1);
    a.arrow = image(2);
    a.poi_icons = image(3);
    return a;
}

MapFrame outdoor_frame(const MinimapWidget& w, const MinimapAssets& a) {
    MapFrame f;
    f.widget = &w;
    f.assets = &a;
    f.map_id = 7;
    f.directory = "TestMap";
    f.player = {50, 10, -100};  // served (100, −50, 10)
    f.zoom = w.zoom;
    f.inside_zoom = w.inside_zoom;
    return f;
}

void expect_rect(const UiRect& got, const UiRect& want, const std::string& what) {
    EXPECT_NEAR(got.min_x, want.min_x, 1e-3) << what;
    EXPECT_NEAR(got.min_y, want.min_y, 1e-3) << what;
    EXPECT_NEAR(got.max_x, want.max_x, 1e-3) << what;
    EXPECT_NEAR(got.max_y, want.max_y, 1e-3) << what;
}

TEST(MinimapOutdoor, TilesAtAFixedPoseAndZoomMatchTheirTable) {
    const MinimapWidget w = widget_at(0);  // radius 233.33 yards: k = 0.3, a tile is 160 pixels
    const MinimapAssets a = outdoor_assets();
    MinimapTileCache cache;
    composite::MinimapComposite comp;
    ui_pass::UiQuads quads;
    Loads loads;
    const float k = emit_map(outdoor_frame(w, a), cache, loads.loader(), comp, quads);
    EXPECT_NEAR(k, 0.3f, 1e-6);
    EXPECT_FALSE(comp.active);

    // Rows (tile y) outside, columns inside; tile 31_32 is absent from the index.
    struct Row {
        uint32_t texture;
        UiRect rect;
    };
    const std::vector<Row> want{{101, {-5, -10, 155, 150}}, {102, {155, -10, 315, 150}}, {103, {155, 150, 315, 310}}};
    ASSERT_EQ(quads.overlay.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const UiQuad& q = quads.overlay[i];
        const std::string what = "tile quad " + std::to_string(i);
        expect_rect(q.rect, want[i].rect, what);
        ASSERT_TRUE(q.texture) << what;
        EXPECT_EQ(q.texture->id(), image(want[i].texture).id()) << what;
        EXPECT_EQ(q.z, 7000u) << what;
        EXPECT_EQ(q.uvs, ui_pass::kUnitUvs) << what;
        EXPECT_EQ(q.color, glm::vec4(1, 1, 1, 0.75f)) << what << ": white without lights";
        EXPECT_TRUE(q.gamma_texel) << what;
        EXPECT_EQ(q.rotation, 0.0f) << what;
        ASSERT_TRUE(q.mask) << what;
        EXPECT_EQ(q.mask->rect, w.rect) << what;
    }
    EXPECT_EQ(loads.names, (std::vector<std::string>{"aa.blp", "bb.blp", "cc.blp"}));
    ASSERT_TRUE(cache.outdoor.contains({31, 32}));
    EXPECT_FALSE(cache.outdoor.at({31, 32})) << "the missing tile is remembered as none";

    // The next frame asks for nothing; another map starts over, and coming back asks again.
    quads.overlay.clear();
    emit_map(outdoor_frame(w, a), cache, loads.loader(), comp, quads);
    EXPECT_EQ(loads.names.size(), 3u);
    EXPECT_EQ(quads.overlay.size(), 3u);
    MapFrame other = outdoor_frame(w, a);
    other.map_id = 8;
    emit_map(other, cache, loads.loader(), comp, quads);
    emit_map(outdoor_frame(w, a), cache, loads.loader(), comp, quads);
    EXPECT_EQ(loads.names.size(), 9u);
}

TEST(MinimapOutdoor, ZoomTheMapEdgeAndAMapWithoutDirectory) {
    const MinimapAssets a = outdoor_assets();
    Loads loads;
    composite::MinimapComposite comp;
    // Zoom 5: radius 66.67 yards, k = 1.05.
    {
        const MinimapWidget w = widget_at(5);
        MinimapTileCache cache;
        ui_pass::UiQuads quads;
        EXPECT_NEAR(emit_map(outdoor_frame(w, a), cache, loads.loader(), comp, quads), 1.05f, 1e-5);
    }
    // At the northern edge and beyond the western one the window clamps to tile 0.
    {
        const MinimapWidget w = widget_at(0);
        MinimapTileCache cache;
        ui_pass::UiQuads quads;
        MapFrame f = outdoor_frame(w, a);
        f.player = {-20000, 0, -17066.666f};
        emit_map(f, cache, loads.loader(), comp, quads);
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        for (const auto& [key, entry] : cache.outdoor) asked.push_back(key);
        EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
    }
    // Without a directory: no tiles and k = 0.
    {
        const MinimapWidget w = widget_at(0);
        MinimapTileCache cache;
        ui_pass::UiQuads quads;
        MapFrame f = outdoor_frame(w, a);
        f.directory.reset();
        EXPECT_EQ(emit_map(f, cache, loads.loader(), comp, quads), 0.0f);
        EXPECT_TRUE(quads.overlay.empty());
    }
}

TEST(MinimapOutdoor, TheTintLiftsTheAmbientAndAddsAQuarterOfTheDiffuse) {
    EXPECT_EQ(outdoor_tint(std::nullopt), glm::vec3(1.0f));
    // Black ambient: g = 96 / 256 lifts it to 0.375; three quarters of that, plus a quarter diffuse.
    const glm::vec3 t = outdoor_tint(Lights{glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f)});
    EXPECT_NEAR(t.r, 0.375f * 0.75f + 0.25f, 1e-6);
    EXPECT_NEAR(t.g, 0.375f * 0.75f, 1e-6);
    // White ambient stays white whatever its brightness.
    const glm::vec3 white = outdoor_tint(Lights{glm::vec3(1.0f), glm::vec3(1.0f)});
    EXPECT_NEAR(white.b, 1.0f, 1e-6);
}

TEST(MinimapZoomOverride, OnlyWholeNumbersUpTo255) {
    struct Case {
        const char* text;
        std::optional<uint8_t> want;
    };
    for (const Case& c : {Case{"9", 9}, Case{"+3", 3}, Case{"0", 0}, Case{"255", 255}, Case{"300", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"", std::nullopt}, Case{"+", std::nullopt},
                          Case{"-1", std::nullopt}, Case{"2.5", std::nullopt}, Case{" 4", std::nullopt},
                          Case{"0005", 5}, Case{"+0255", 255}, Case{"00000000000000000000", 0},
                          Case{"4294967296", std::nullopt}})
        EXPECT_EQ(parse_zoom_override(c.text), c.want) << c.text;
}

// A building of one 100 × 60 yard room, turned a quarter turn about the up axis, the player in it.
struct OneRoom {
    interior::WmoModel model;
    interior::InteriorView view;
    OneRoom() {
        quarnel_assets::wmo::WmoGroupNav g;
        g.bounds_min = {0, 0, 0};
        g.bounds_max = {100, 60, 8};
        model.groups.push_back(g);
        view.placement.linear = glm::mat3(glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0));
        view.stem = "house\\x";
        view.model = &model;
        view.group = 0;
    }
};

TEST(MinimapIndoor, TheCompositeQuadStandsInForTheTilesAndListsTheRoomsTiles) {
    const MinimapWidget w = widget_at(0);
    const MinimapAssets a = outdoor_assets();
    OneRoom room;
    MapFrame f = outdoor_frame(w, a);
    f.interior = room.view;
    f.composite_image = image(50);
    f.player = room.view.placement.apply({-30, 1, -50});  // the room's middle
    MinimapTileCache cache;
    composite::MinimapComposite comp;
    ui_pass::UiQuads quads;
    Loads loads;
    const float k = emit_map(f, cache, loads.loader(), comp, quads);
    EXPECT_NEAR(k, 70.0f / 60.0f, 1e-5) << "indoor zoom 3 is 60 yards";
    EXPECT_TRUE(comp.active);
    ASSERT_EQ(quads.overlay.size(), 1u);
    const UiQuad& q = quads.overlay[0];
    expect_rect(q.rect, {100, 50, 240, 190}, "composite quad");
    EXPECT_EQ(q.texture->id(), image(50).id());
    constexpr float lo = 1.0f / 6.0f, hi = 5.0f / 6.0f;
    EXPECT_EQ(q.uvs, (ui_pass::UiCorners{glm::vec2{lo, lo}, glm::vec2{hi, lo}, glm::vec2{hi, hi}, glm::vec2{lo, hi}}));
    EXPECT_FALSE(q.gamma_texel);
    EXPECT_EQ(q.z, 7000u);

    // Each axis is one tile (128 and 64 yards by the grid), widened a yard at both edges and
    // stretched by the seam factor; tile 0_0 of group 0 is in the index.
    EXPECT_EQ(loads.names, (std::vector<std::string>{"hx.blp"}));
    ASSERT_EQ(comp.tiles.size(), 1u);
    const auto& t = comp.tiles[0];
    EXPECT_EQ(t.order, 0u);
    const float s = 128.0f / 90.0f;
    const auto gx = quarnel_assets::minimap_grid::group_axis_grid(100), gy = quarnel_assets::minimap_grid::group_axis_grid(60);
    EXPECT_NEAR(t.size.x, (gx.span + 2) * s * (2 * gx.span) / (2 * gx.span - 1), 1e-3);
    EXPECT_NEAR(t.size.y, (gy.span + 2) * s * (2 * gy.span) / (2 * gy.span - 1), 1e-3);
    // The building's X axis points along the engine's −x, served west: screen left, half a turn.
    EXPECT_NEAR(std::abs(t.rotation), glm::pi<float>(), 1e-6);

    // Leaving keeps the interior table; the outdoor tiles come back without new interior loads.
    quads.overlay.clear();
    comp.tiles.clear();
    emit_map(outdoor_frame(w, a), cache, loads.loader(), comp, quads);
    EXPECT_EQ(cache.stem, std::optional<std::string>("house\\x"));
    EXPECT_EQ(quads.overlay.size(), 3u);
}

TEST(MinimapArrowAndCorpse, PlacedFromTheWidgetAndTheFacing) {
    const MinimapWidget w = widget_at(0);
    ui_pass::UiQuads quads;
    emit_player_arrow(w, 0.0f, image(2), quads);
    ASSERT_EQ(quads.overlay.size(), 1u);
    const float size = 0.23863634f * 140.0f;
    const glm::vec2 c{170 + 140 / 140.8f * 0.51f, 120 - 140 / 140.8f * 1.73f};
    expect_rect(quads.overlay[0].rect, {c.x - size / 2, c.y - size / 2, c.x + size / 2, c.y + size / 2}, "arrow");
    EXPECT_FALSE(quads.overlay[0].mask);

    // A quarter turn moves the offset with it and turns the quad the other way.
    emit_player_arrow(w, glm::half_pi<float>(), image(2), quads);
    const auto& turned = quads.overlay[1];
    EXPECT_NEAR((turned.rect.min_x + turned.rect.max_x) / 2, 170 - 140 / 140.8f * 1.73f, 1e-3);
    EXPECT_NEAR((turned.rect.min_y + turned.rect.max_y) / 2, 120 - 140 / 140.8f * 0.51f, 1e-3);
    EXPECT_FLOAT_EQ(turned.rotation, -glm::half_pi<float>());

    // The corpse 100 yards north at k = 0.3 is 30 pixels up; 300 yards away it is off the map.
    quads.overlay.clear();
    emit_corpse_icon(w, 0.3f, {100, -50}, {200, -50}, image(3), quads);
    ASSERT_EQ(quads.overlay.size(), 1u);
    expect_rect(quads.overlay[0].rect, {170 - 7.7f, 90 - 7.7f, 170 + 7.7f, 90 + 7.7f}, "corpse");
    EXPECT_EQ(quads.overlay[0].uvs[0], glm::vec2(0.875f, 0.0f));
    emit_corpse_icon(w, 0.3f, {100, -50}, {400, -50}, image(3), quads);
    EXPECT_EQ(quads.overlay.size(), 1u);
}

TEST(MinimapWidget, BrokenSizesSkipTheirQuadsAndNonFiniteWidgetsAreNotPlaced) {
    MinimapWidget w = widget_at(0);
    EXPECT_TRUE(widget_usable(w));
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        MinimapWidget b = w;
        b.rect.max_x = bad;
        EXPECT_FALSE(widget_usable(b)) << bad;
        b = w;
        b.alpha = bad;
        EXPECT_FALSE(widget_usable(b)) << bad;
    }
    MinimapWidget unplaced = w;
    unplaced.placed = false;
    EXPECT_FALSE(widget_usable(unplaced));

    // An upside-down rectangle gives a negative side: its arrow is skipped, nothing stops.
    MinimapWidget flipped = w;
    std::swap(flipped.rect.min_x, flipped.rect.max_x);
    ui_pass::UiQuads quads;
    emit_player_arrow(flipped, 0.0f, image(2), quads);
    emit_player_arrow(flipped, 0.0f, image(2), quads);
    EXPECT_TRUE(quads.overlay.empty());
    EXPECT_FLOAT_EQ(widget_diameter({0, 0, 30, 20}), 20.0f);
    EXPECT_TRUE(std::isnan(widget_diameter({0, 0, NAN, 20}))) << "undecided: the width";
}

TEST(MinimapBlipView, SnapsThePlayerToHalfAPixelAndScalesTheCursor) {
    const MinimapWidget w = widget_at(0);
    const BlipView v = blip_view(w, 0.5f, {10.2f, 3, -20.3f}, 2.0f, glm::vec2{50, 100}, 600);
    EXPECT_EQ(v.centre, glm::vec2(170, 120));
    EXPECT_EQ(v.diameter, 140.0f);
    EXPECT_FLOAT_EQ(v.radius_yd, 140.0f);
    EXPECT_EQ(v.player, glm::vec2(20.0f, -10.0f)) << "steps of one yard at 0.5 pixels per yard";
    EXPECT_EQ(v.player_height, 3.0f);
    ASSERT_TRUE(v.cursor_ui);
    EXPECT_EQ(*v.cursor_ui, glm::vec2(25, 250));
    EXPECT_EQ(blip_view(w, 0.5f, {}, 0.0f, std::nullopt, 600).ui_scale, 1.0f);
}

// The blips' scale is the interface's own: the window's logical height over 768 times the scale
// the interface is laid out with, whatever the stored setting's text says.
TEST(MinimapBlipView, TheInterfaceScaleIsTheOneTheInterfaceIsLaidOutWith) {
    engine::platform::Window window;
    window.physical = {2048, 1200};
    window.scale_factor = 2.0f;
    const ui_script::UiScaleCvar laid_out{1.5f};
    const MinimapWidget w = widget_at(0);
    EXPECT_FLOAT_EQ(blip_view(w, 0.5f, {}, ui_scale_of(&window, &laid_out), std::nullopt, 600).ui_scale,
                    600.0f / 768.0f * 1.5f);
    EXPECT_FLOAT_EQ(ui_scale_of(&window, nullptr), 600.0f / 768.0f) << "no setting: 1";
    EXPECT_EQ(ui_scale_of(nullptr, &laid_out), 1.0f) << "no window";
    window.physical = {0, 0};
    EXPECT_EQ(ui_scale_of(&window, &laid_out), 1.0f) << "not positive";
}

}  // namespace
}  // namespace quarnel_app::minimap::view
