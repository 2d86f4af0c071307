// The arena minimap: bilinear sampling, the picture stitched from the tiles that md5translate.trs
// names (missing and misshapen tiles black, the cache dropped with the map), the disc, the arrow
// and the foe dots, the buttons' zoom bounds and textures, and the zone text's colours.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/minimap.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/installation/arena_world.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/minimap_art.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace arena_skarrow_minimap_test_file {

namespace {

using namespace std::chrono_literals;
using namespace quarnel_app::skarrow;
using namespace quarnel_app::skarrow::minimap;
using Files = std::vector<quarnel_fixtures::NamedBytes>;
using Rgb = std::array<std::uint8_t, 3>;

Rgba solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    Rgba r{{}, w, h};
    for (std::uint32_t i = 0; i < w * h; ++i) r.pixels.insert(r.pixels.end(), px.begin(), px.end());
    return r;
}

std::vector<std::uint8_t> blp(std::uint32_t side, Rgb rgb) {
    auto w = quarnel_fixtures::BlpWriter::raw_bgra(side, side, false);
    std::vector<std::uint8_t> bgra;
    for (std::uint32_t i = 0; i < side * side; ++i) bgra.insert(bgra.end(), {rgb[2], rgb[1], rgb[0], 255});
    w.levels = {bgra};
    return w.bytes();
}

const std::uint8_t* px(const MiniMap& m, std::uint32_t c, std::uint32_t r) { return &m.pixels[(r * kSide + c) * 4]; }
Rgb rgb(const MiniMap& m, std::uint32_t c, std::uint32_t r) { return {px(m, c, r)[0], px(m, c, r)[1], px(m, c, r)[2]}; }

TEST(SkarrowMinimap, SampleIsBilinearWithClampedEdges) {
    // 2 × 1: red 0 on the left, 200 on the right.
    const Rgba img{{0, 10, 0, 255, 200, 10, 0, 255}, 2, 1};
    struct Case {
        float u, v, red;
    } cases[] = {{0.25f, 0.5f, 0}, {0.75f, 0.5f, 200}, {0.5f, 0.5f, 100}, {0.375f, 0.0f, 50},
                 {0.0f, 0.5f, 0},  {1.0f, 0.5f, 200},  {-3.0f, 9.0f, 0}};
    for (const auto& c : cases) {
        const auto s = img.sample(c.u, c.v);
        EXPECT_FLOAT_EQ(s[0], c.red) << c.u;
        EXPECT_FLOAT_EQ(s[1], 10.0f) << c.u;
        EXPECT_FLOAT_EQ(s[3], 255.0f) << c.u;
    }
    EXPECT_FLOAT_EQ(radius(0), 233.33332f);
    EXPECT_FLOAT_EQ(radius(5), 66.666664f);
}

// The four tiles around the grid's middle corner, where a hero at the engine origin stands.
constexpr Rgb kTopLeft{200, 0, 0}, kTopRight{0, 200, 0}, kBottomLeft{0, 0, 200}, kBottomRight{200, 200, 0};

Files tiles_and_translate(bool bottom_right_listed, bool top_right_misshapen) {
    std::string trs = "dir: Kalimdor\r\n";
    Files files;
    auto add = [&](std::uint32_t x, std::uint32_t y, std::uint32_t side, Rgb colour, bool listed) {
        const std::string hashed = "h" + std::to_string(x) + "x" + std::to_string(y) + ".blp";
        if (listed) trs += "Kalimdor\\Map" + std::to_string(x) + "_" + std::to_string(y) + ".blp\t" + hashed + "\r\n";
        files.emplace_back("textures\\Minimap\\" + hashed, blp(side, colour));
    };
    add(31, 31, 256, kTopLeft, true);
    add(32, 31, top_right_misshapen ? 128 : 256, kTopRight, true);
    add(31, 32, 256, kBottomLeft, true);
    add(32, 32, 256, kBottomRight, bottom_right_listed);
    files.emplace_back("textures\\Minimap\\md5translate.trs", std::vector<std::uint8_t>(trs.begin(), trs.end()));
    return files;
}

// compose on a headless app: map 1 is "Kalimdor", map 0 "Azeroth"; 100 ms a frame.
struct Composer {
    quarnel_fixtures::MemoryChain chain;
    engine::App app;
    engine::Entity hero{};

    explicit Composer(Files files, std::chrono::milliseconds step = 100ms) : chain(std::move(files)) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(step));
        app.insert_resource(engine::Assets<engine::Image>{});
        app.insert_resource(MiniMap::with_image(*w().res_mut<engine::Assets<engine::Image>>()));
        app.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
        catalog->directories = {{0, "Azeroth"}, {1, "Kalimdor"}};
        app.insert_resource(quarnel_world::terrain::MapCatalogRes{catalog});
        app.insert_resource(quarnel_world::terrain::CurrentMap{1});
        app.insert_resource(engine::State<Phase>{Phase::Playing});
        app.add_systems(engine::Update, make_compose());
        hero = w().spawn(Hero{}, engine::Transform{});
    }
    engine::World& w() { return app.world(); }
    MiniMap& map() { return *w().res_mut<MiniMap>(); }
};

TEST(SkarrowMinimap, PictureIsStitchedFromTheTilesTheTableNames) {
    Composer t(tiles_and_translate(true, false));
    t.app.update();
    const MiniMap& m = t.map();
    EXPECT_EQ(m.directory, "Kalimdor");
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
    EXPECT_EQ(rgb(m, 130, 60), kTopRight);
    EXPECT_EQ(rgb(m, 60, 130), kBottomLeft);
    EXPECT_EQ(rgb(m, 130, 130), kBottomRight);
    // No seam: the middle row and column mix their neighbours and are never black.
    for (std::uint32_t i = 2; i < kSide - 2; ++i) {
        EXPECT_NE(rgb(m, i, 96), (Rgb{0, 0, 0})) << i;
        EXPECT_NE(rgb(m, 96, i), (Rgb{0, 0, 0})) << i;
    }
    // Without a mask the picture is a disc of radius 96 with a one-pixel soft edge.
    EXPECT_EQ(px(m, 96, 96)[3], 255);
    EXPECT_EQ(std::vector<std::uint8_t>(px(m, 0, 0), px(m, 0, 0) + 4), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(px(m, 96, 191)[3], 127);  // 0.5 of a pixel inside the edge
    // The image asset shows the picture.
    const auto* image = t.w().res<engine::Assets<engine::Image>>()->get(m.image.id());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, m.pixels);
    EXPECT_EQ(m.tiles.size(), 4u);
}

TEST(SkarrowMinimap, MissingOrMisshapenTilesAreBlackAndNotFetchedAgain) {
    Composer t(tiles_and_translate(false, true));
    t.app.update();
    MiniMap& m = t.map();
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
    EXPECT_EQ(rgb(m, 130, 60), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(m, 130, 130), (Rgb{0, 0, 0}));
    EXPECT_EQ(px(m, 130, 130)[3], 255);
    ASSERT_EQ(m.tiles.size(), 4u);
    EXPECT_FALSE(m.tiles.at({32, 31}));
    EXPECT_FALSE(m.tiles.at({32, 32}));
    // Another map drops the cache; the way back fills it again.
    t.w().res_mut<quarnel_world::terrain::CurrentMap>()->id = 0;
    t.app.update();
    EXPECT_EQ(m.directory, "Azeroth");
    EXPECT_EQ(m.tiles.size(), 4u);
    for (const auto& [key, tile] : m.tiles) EXPECT_FALSE(tile);
    t.w().res_mut<quarnel_world::terrain::CurrentMap>()->id = 1;
    t.app.update();
    ASSERT_TRUE(m.tiles.at({31, 31}));
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
}

TEST(SkarrowMinimap, ComposesTwelveTimesASecondOutsideTheMenu) {
    Composer t(tiles_and_translate(true, false), 10ms);
    t.app.update();
    MiniMap& m = t.map();
    ASSERT_EQ(rgb(m, 60, 60), kTopLeft);
    // Half a tile further along x: the left half now shows the right tiles' colour, but only once
    // a twelfth of a second has passed.
    t.w().get_mut<engine::Transform>(t.hero)->translation.x = 266.0f;
    t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
    for (int i = 0; i < 8; ++i) t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopRight);
    // In the menu and while folded the picture keeps its content.
    t.w().get_mut<engine::Transform>(t.hero)->translation.x = 0.0f;
    t.w().res_mut<engine::State<Phase>>()->current = Phase::Menu;
    for (int i = 0; i < 10; ++i) t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopRight);
    t.w().res_mut<engine::State<Phase>>()->current = Phase::GameOver;
    m.open = false;
    for (int i = 0; i < 10; ++i) t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopRight);
    m.open = true;
    for (int i = 0; i < 10; ++i) t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
    // Two heroes: not updated.
    t.w().spawn(Hero{}, engine::Transform{});
    t.w().get_mut<engine::Transform>(t.hero)->translation.x = 266.0f;
    for (int i = 0; i < 10; ++i) t.app.update();
    EXPECT_EQ(rgb(m, 60, 60), kTopLeft);
}

TEST(SkarrowMinimap, WithoutTheTranslateTableTheMapFoldsAndRetriesWhenOpened) {
    Composer t(Files{{"other.txt", {1}}});
    const auto before = quarnel_fixtures::log_lines_with("skarrow: md5translate.trs failed, no minimap");
    t.app.update();
    MiniMap& m = t.map();
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(m.art);
    t.app.update();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("skarrow: md5translate.trs failed, no minimap"), before + 1);
    m.open = true;
    t.app.update();
    EXPECT_FALSE(m.open);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("skarrow: md5translate.trs failed, no minimap"), before + 2);
}

// A picture fully covered, all grey, with the art set directly.
MiniMap grey_picture(std::optional<Rgba> arrow, std::optional<Rgba> icons, std::optional<Rgba> mask = {}) {
    MiniMap m;
    m.zoom = 5;
    m.art = Art{std::move(mask), std::move(arrow), std::move(icons), {}};
    return m;
}

TEST(SkarrowMinimap, ArrowTurnsWithTheHeadingAboutItsTip) {
    // Top half opaque white, bottom half clear: a mark pointing the way the arrow points.
    Rgba arrow = solid(46, 46, {255, 255, 255, 255});
    for (std::size_t i = arrow.pixels.size() / 2; i < arrow.pixels.size(); ++i) arrow.pixels[i] = 0;
    struct Case {
        float yaw;
        std::uint32_t lit_c, lit_r, dark_c, dark_r;
    } cases[] = {
        {0.0f, 96, 80, 96, 110},                      // upright
        {std::numbers::pi_v<float>, 96, 110, 96, 80},  // turned round
        {std::numbers::pi_v<float> / 2, 80, 96, 110, 96},
    };
    for (const auto& c : cases) {
        MiniMap m = grey_picture(arrow, std::nullopt);
        paint(m, Viewer{0, 0, c.yaw}, {});
        EXPECT_EQ(px(m, c.lit_c, c.lit_r)[0], 255) << c.yaw;
        EXPECT_EQ(px(m, c.dark_c, c.dark_r)[0], 0) << c.yaw;
        EXPECT_EQ(px(m, c.lit_c, c.lit_r)[3], 255) << c.yaw;  // blending keeps the picture's alpha
    }
    // Upright, its centre lies 0.695 px right of and 2.359 px above the picture's, so its 45.8 px
    // square spans rows 70.7 to 116.5 and columns 73.8 to 119.6.
    MiniMap m = grey_picture(solid(46, 46, {255, 255, 255, 255}), std::nullopt);
    paint(m, Viewer{0, 0, 0}, {});
    struct Edge {
        std::uint32_t c, r;
        bool lit;
    } edges[] = {{96, 70, false}, {96, 71, true},  {96, 116, true}, {96, 117, false},
                 {73, 96, false}, {74, 96, true},  {119, 96, true}, {120, 96, false}};
    for (const auto& e : edges) EXPECT_EQ(px(m, e.c, e.r)[0] == 255, e.lit) << e.c << "," << e.r;
}

TEST(SkarrowMinimap, FoeDotsWithinTheRadiusAndInsideTheDisc) {
    const Rgba icons = solid(64, 64, {255, 0, 0, 255});
    const float r = radius(5);
    const auto red_pixels = [](const MiniMap& m) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < m.pixels.size(); i += 4) n += m.pixels[i] == 255 && m.pixels[i + 3] > 0;
        return n;
    };
    struct Case {
        std::string_view what;
        Blip foe;
        bool drawn;
    } cases[] = {
        {"near", {10, 5, false}, true},          {"exactly at R", {r, 0, false}, true},
        {"just beyond", {r * 1.001f, 0, false}, false}, {"dying", {10, 5, true}, false},
        {"at R, on the diagonal", {r * 0.70710678f, r * 0.70710678f, false}, true},
        {"at a broken position", {std::nanf(""), 0, false}, false},
    };
    for (const auto& c : cases) {
        MiniMap m = grey_picture(std::nullopt, icons);
        paint(m, Viewer{0, 0, 0}, {c.foe});
        EXPECT_EQ(red_pixels(m) > 0, c.drawn) << c.what;
        // Nothing is painted where the disc is clear.
        for (std::size_t i = 0; i < m.pixels.size(); i += 4)
            if (m.pixels[i + 3] == 0) {
                ASSERT_EQ(m.pixels[i], 0) << c.what << " " << i / 4;
            }
    }
    // A hero at a broken position or far off the grid draws black ground, no arrow and no dots.
    for (const Viewer v : {Viewer{std::nanf(""), 0, std::nanf("")}, Viewer{3.0e30f, -3.0e30f, 0}}) {
        MiniMap broken = grey_picture(solid(46, 46, {255, 255, 255, 255}), icons);
        paint(broken, v, {{0, 0, false}});
        EXPECT_EQ(rgb(broken, 96, 96)[0] == 255, v.yaw == 0) << v.x;
    }
    // A dot 10 yards east shows 10 / s pixels right of the centre, about 11 px across.
    MiniMap m = grey_picture(std::nullopt, icons);
    paint(m, Viewer{0, 0, 0}, {{20, 0, false}});
    const float cx = 20.0f / (2 * r / 192.0f) + 96.0f;
    EXPECT_EQ(px(m, std::uint32_t(cx), 96)[0], 255);
    EXPECT_EQ(px(m, std::uint32_t(cx + 7), 96)[0], 0);
    EXPECT_EQ(px(m, std::uint32_t(cx - 7), 96)[0], 0);
}

TEST(SkarrowMinimap, MaskDecidesCoverage) {
    // A 2 × 2 mask: only its top-left quarter covers, and only by the lesser of red and alpha.
    Rgba mask{{200, 0, 0, 90, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0}, 2, 2};
    MiniMap m = grey_picture(std::nullopt, std::nullopt, mask);
    paint(m, Viewer{0, 0, 0}, {});
    EXPECT_EQ(px(m, 0, 0)[3], 90);
    EXPECT_EQ(px(m, 95, 95)[3], 90);
    EXPECT_EQ(px(m, 96, 0)[3], 0);
    EXPECT_EQ(px(m, 0, 96)[3], 0);
    EXPECT_EQ(px(m, 191, 191)[3], 0);
}

// The cluster on a headless app with the button textures of the served game's names.
struct Cluster {
    quarnel_fixtures::MemoryChain chain;
    engine::App app;

    Cluster() : chain(button_files()) {
        app.insert_resource(engine::Assets<engine::Image>{});
        app.insert_resource(MiniMap::with_image(*app.world().res_mut<engine::Assets<engine::Image>>()));
        app.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        app.add_systems(engine::Startup, engine::system("spawn", [](engine::Commands c, engine::ResMut<MiniMap> m) {
                            spawn_cluster(c, c.spawn(engine::Node{}).id(), "font", *m);
                        }));
        app.add_systems(engine::Update, make_map_buttons());
        app.update();
    }
    static Files button_files() {
        Files f;
        std::uint8_t shade = 10;
        for (std::string_view base : {"Interface\\Minimap\\UI-Minimap-ZoomInButton-", "Interface\\Minimap\\UI-Minimap-ZoomOutButton-",
                                      "Interface\\Buttons\\UI-Panel-MinimizeButton-"})
            for (std::string_view state : {"Up", "Down", "Disabled"})
                f.emplace_back(std::string(base) + std::string(state) + ".blp", blp(4, {shade, shade, shade++}));
        return f;
    }
    engine::World& w() { return app.world(); }
    engine::Entity button(MapButton which) {
        for (auto [e, b] : w().query<engine::Entity, const MapButton&>())
            if (b == which) return e;
        ADD_FAILURE();
        return {};
    }
    std::optional<engine::Handle<engine::Image>> texture(std::string path) {
        return w().res_mut<quarnel_assets::WorldAssets>()->sprite_texture(path, *w().res_mut<engine::Assets<engine::Image>>());
    }
    void press(MapButton which) {
        *w().get_mut<engine::Interaction>(button(which)) = engine::Interaction::Pressed;
        app.update();
        *w().get_mut<engine::Interaction>(button(which)) = engine::Interaction::None;
        app.update();
    }
    const engine::ImageNode& image(MapButton which) { return *w().get<engine::ImageNode>(button(which)); }
    engine::Display body() {
        for (auto [n] : w().query<const engine::Node&, engine::With<MapBody>>()) return n.display;
        ADD_FAILURE();
        return engine::Display::Flex;
    }
};

TEST(SkarrowMinimap, ButtonsZoomWithinBoundsAndFoldTheMap) {
    Cluster t;
    MiniMap& m = *t.w().res_mut<MiniMap>();
    ASSERT_EQ(m.zoom, 5);
    EXPECT_EQ(t.image(MapButton::ZoomIn).image, *t.texture("Interface\\Minimap\\UI-Minimap-ZoomInButton-Disabled"));
    EXPECT_EQ(t.image(MapButton::ZoomOut).image, *t.texture("Interface\\Minimap\\UI-Minimap-ZoomOutButton-Up"));
    EXPECT_EQ(t.image(MapButton::Minimize).image, *t.texture("Interface\\Buttons\\UI-Panel-MinimizeButton-Up"));
    t.press(MapButton::ZoomIn);
    EXPECT_EQ(m.zoom, 5);
    for (int i = 0; i < 7; ++i) t.press(MapButton::ZoomOut);
    EXPECT_EQ(m.zoom, 0);
    EXPECT_EQ(t.image(MapButton::ZoomOut).image, *t.texture("Interface\\Minimap\\UI-Minimap-ZoomOutButton-Disabled"));
    EXPECT_EQ(t.image(MapButton::ZoomIn).image, *t.texture("Interface\\Minimap\\UI-Minimap-ZoomInButton-Up"));
    t.press(MapButton::ZoomIn);
    EXPECT_EQ(m.zoom, 1);
    // Held down: the "Down" face, and a press counts once.
    *t.w().get_mut<engine::Interaction>(t.button(MapButton::ZoomIn)) = engine::Interaction::Pressed;
    t.app.update();
    t.app.update();
    EXPECT_EQ(m.zoom, 2);
    EXPECT_EQ(t.image(MapButton::ZoomIn).image, *t.texture("Interface\\Minimap\\UI-Minimap-ZoomInButton-Down"));
    EXPECT_EQ(t.body(), engine::Display::Flex);
    t.press(MapButton::Minimize);
    EXPECT_FALSE(m.open);
    EXPECT_EQ(t.body(), engine::Display::None);
    t.press(MapButton::Minimize);
    EXPECT_TRUE(m.open);
    EXPECT_EQ(t.body(), engine::Display::Flex);
}

// The interface lays itself out again in every frame that marks the image store, so the buttons
// mark it (and the art store) only in a frame that loads a face they had not shown before.
TEST(SkarrowMinimap, ButtonsMarkTheStoresOnlyWhenTheyLoadAFace) {
    struct Marks {
        std::vector<std::pair<bool, bool>> frames;  // image store, art store
    };
    Cluster t;
    t.app.insert_resource(Marks{});
    t.app.add_systems(engine::PostUpdate,
                      engine::system("watch", [](engine::Res<engine::Assets<engine::Image>> images,
                                                 engine::Res<quarnel_assets::WorldAssets> assets, engine::ResMut<Marks> marks) {
                          marks->frames.emplace_back(images.is_changed(), assets.is_changed());
                      }));
    t.app.update();  // the watcher's first frame sees everything as new
    t.app.update();
    // The first press shows the "Down" face of zoom-out, loaded in that frame; the release and a
    // second press show faces loaded before.
    t.press(MapButton::ZoomOut);
    t.press(MapButton::ZoomOut);
    t.app.update();
    const std::vector<std::pair<bool, bool>> want{{true, true}, {false, false}, {true, true}, {false, false},
                                                  {false, false}, {false, false}, {false, false}};
    EXPECT_EQ(t.w().res<Marks>()->frames, want);
}

TEST(SkarrowMinimap, ZoneTextNamesTheAreaInItsSideColour) {
    using quarnel_formats::area_table::AreaTableCatalog;
    using quarnel_formats::area_table::AreaTableRow;
    const auto row = [](std::string name, std::uint32_t parent, std::uint32_t flags, std::uint32_t sides) {
        AreaTableRow r;
        r.name = std::move(name);
        r.parent_id = parent;
        r.flags = flags;
        r.faction_group_mask = sides;
        return r;
    };
    const AreaTableCatalog areas = AreaTableCatalog::from_rows({
        {10, row("Horde Land", 0, 0, 4)},
        {11, row("Horde Camp", 10, 0, 0)},
        {12, row("Mixed Land", 0, 0, 6)},
        {13, row("Nobody's", 0, 0, 0)},
        {14, row("Arena Pit", 13, 0x80, 0)},
        {15, row("Lost Child", 99, 0, 2)},
    });
    const std::array<float, 3> red{1.0f, 0.1f, 0.1f}, green{0.1f, 1.0f, 0.1f}, orange{1.0f, 0.7f, 0.0f};
    struct Case {
        std::uint32_t area;
        std::uint8_t race;
        std::string text;
        std::array<float, 3> colour;
    } cases[] = {
        {11, 2, "Horde Camp", green},  // a sub-area takes its zone's sides
        {11, 1, "Horde Camp", red},    {11, 4, "Horde Camp", red},   {10, 8, "Horde Land", green},
        {12, 5, "Mixed Land", red},    {13, 1, "Nobody's", orange},  {14, 6, "Arena Pit", red},
        {15, 3, "Lost Child", orange},  // its zone has no row
    };
    for (const auto& c : cases) {
        const auto look = zone_look(areas, c.area, c.race);
        ASSERT_TRUE(look) << c.area;
        EXPECT_EQ(*look, (ZoneLook{c.text, c.colour})) << c.area << " " << int(c.race);
    }
    EXPECT_FALSE(zone_look(areas, 77, 1));
}

// The system writes the name in its colour into the cluster's zone text, and only on a change.
TEST(SkarrowMinimap, ZoneTextSystemWritesTheClustersText) {
    Cluster t;
    quarnel_formats::area_table::AreaTableRow row;
    row.name = "Far Field";
    row.faction_group_mask = 2;
    t.app.insert_resource(quarnel_app::area::AreaTableRes{quarnel_formats::area_table::AreaTableCatalog::from_rows({{5, row}})});
    t.app.insert_resource(quarnel_world::terrain::CurrentArea{});
    quarnel_app::skarrow::Run run;
    run.race = 1;
    t.app.insert_resource(run);
    t.app.add_systems(engine::Update, make_zone_text());
    const auto text = [&t] {
        for (auto [e, text] : t.w().query<engine::Entity, const engine::Text&, engine::With<ZoneText>>()) return text;
        ADD_FAILURE();
        return engine::Text{};
    };
    t.app.update();
    EXPECT_EQ(text(), engine::Text::plain("", quarnel_app::glue::widgets::srgb(1.0f, 0.82f, 0.0f)));
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = 5;
    t.app.update();
    EXPECT_EQ(text(), engine::Text::plain("Far Field", quarnel_app::glue::widgets::srgb(0.1f, 1.0f, 0.1f)));
}

// The fixture installation holds what the minimap reads: at the arena's centre the picture shows
// its ground through the mask with the arrow on it, the buttons find their faces and the arena's
// zone has its name.
TEST(SkarrowMinimap, FixtureInstallationDrawsTheArena) {
    namespace inst = quarnel_fixtures::installation;
    quarnel_app_test::TempDir data;
    ASSERT_TRUE(inst::write_installation(data.path()));
    auto chain = quarnel_formats::open_chain(data.path());
    ASSERT_TRUE(chain) << chain.error().message();
    const auto shared = std::make_shared<const quarnel_formats::chain::Chain>(std::move(*chain));
    quarnel_assets::WorldAssets assets(shared);
    MiniMap map;
    map.directory = std::string(inst::kArenaMapDirectory);
    auto translate = quarnel_formats::minimap_translate::load_minimap_translate(*shared);
    ASSERT_TRUE(translate) << translate.error().message();
    const auto rgba = [&](std::string_view path) -> std::optional<Rgba> {
        auto d = assets.decode_rgba(path);
        if (!d) return std::nullopt;
        return Rgba{std::move(d->pixels), d->width, d->height};
    };
    map.art = Art{rgba("Textures\\MinimapMask"), rgba("Interface\\Minimap\\MinimapArrow"),
                  rgba("Interface\\Minimap\\ObjectIcons"), std::move(*translate)};
    ASSERT_TRUE(map.art->mask && map.art->arrow && map.art->icons);
    for (auto [c, r] : inst::arena_tiles()) {
        const auto hashed = map.art->translate.tile(map.directory, c, r);
        ASSERT_TRUE(hashed) << c << "," << r;
        auto tile = assets.decode_rgba("textures\\Minimap\\" + std::string(*hashed));
        ASSERT_TRUE(tile && tile->width == 256 && tile->height == 256) << c << "," << r;
        map.tiles[{c, r}] = std::move(tile->pixels);
    }
    // Engine x is the served game's −y, engine z its −x.
    const Viewer centre{-inst::kArenaOrigin[1], -inst::kArenaOrigin[0], 0};
    EXPECT_EQ(first_tile(radius(map.zoom), centre.x, centre.z), std::pair(inst::kArenaFirstColumn, inst::kArenaFirstRow));
    paint(map, centre, {{centre.x + 20, centre.z + 20, false}});
    EXPECT_EQ(px(map, 0, 0)[3], 0);
    EXPECT_EQ(px(map, 96, 40)[3], 255);
    EXPECT_NE(rgb(map, 96, 40), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(map, 96, 85), (Rgb{255, 214, 40}));  // the arrow's wedge above the centre
    const float s = 2 * radius(map.zoom) / 192;
    const auto dot = rgb(map, std::uint32_t(20 / s + 96), std::uint32_t(20 / s + 96));
    EXPECT_GT(dot[0], 200);
    EXPECT_LT(dot[1], 60);
    for (std::string_view face : {"Interface\\Minimap\\UI-Minimap-ZoomInButton-Disabled",
                                  "Interface\\Minimap\\UI-Minimap-ZoomOutButton-Down", "Interface\\Minimap\\UI-Minimap-Border",
                                  "Interface\\Minimap\\UI-TOD-Indicator", "Interface\\Buttons\\UI-Panel-MinimizeButton-Up"})
        EXPECT_TRUE(assets.decode_rgba(face)) << face;
    auto areas = quarnel_formats::area_table::load_area_table_catalog(*shared);
    ASSERT_TRUE(areas) << areas.error().message();
    EXPECT_EQ(zone_look(*areas, inst::kArenaAreaId, 2), (ZoneLook{"The Barrens", {0.1f, 1.0f, 0.1f}}));
}

}  // namespace
}  // namespace arena_skarrow_minimap_test_file
