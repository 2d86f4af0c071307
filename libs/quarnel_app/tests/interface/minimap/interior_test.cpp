// The minimap's interior helpers: the view radius, the tile stem, the group flood through the
// portals of a small hand-built building, and the interior test over the installation's hut.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "quarnel_app/interface/minimap/interior.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::minimap::interior {
namespace {

TEST(MinimapViewRadius, ZoomLevelsReadTheirTablesAndClampAtFive) {
    struct Case {
        uint8_t outdoor, indoor;
        bool inside;
        float want;
    };
    for (const Case& c : {Case{0, 0, false, 233.33333f}, Case{3, 0, false, 133.33333f}, Case{5, 0, false, 66.666664f},
                          Case{6, 0, false, 66.666664f}, Case{255, 0, false, 66.666664f}, Case{0, 0, true, 150.0f},
                          Case{0, 3, true, 60.0f}, Case{0, 5, true, 25.0f}, Case{0, 9, true, 25.0f}, Case{0, 255, true, 25.0f}})
        EXPECT_FLOAT_EQ(view_radius_yd(c.outdoor, c.indoor, c.inside), c.want)
            << int(c.outdoor) << "/" << int(c.indoor) << " inside " << c.inside;
}

TEST(MinimapStem, LowersAndCutsFromWorldToTheExtension) {
    struct Case {
        const char* path;
        std::optional<std::string> want;
    };
    for (const Case& c : {Case{"World/wmo/Dungeon/Test/Test.WMO", "world\\wmo\\dungeon\\test\\test"},
                          Case{"mpq://world/wmo/testland/buildings/hut.wmo", "world\\wmo\\testland\\buildings\\hut"},
                          Case{"World\\wmo\\A\\B.wmo", "world\\wmo\\a\\b"},
                          Case{"wmo/Dungeon/Test.wmo", std::nullopt},      // no "world\"
                          Case{"World/wmo/Dungeon/Test.m2", std::nullopt},  // not a building
                          Case{"World/wmo/Dungeon/Test.wmo.bak", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(wmo_minimap_stem(c.path), c.want) << c.path;
}

// A row of rooms along X, each 10 yards wide: room i spans X 10i..10i+10, Y 0..10, Z 0..5, and the
// portal between rooms i and i+1 is the wall at X = 10i + 10. The placement is the identity.
struct Rooms {
    WmoModel model;
    explicit Rooms(const std::vector<uint32_t>& flags) {
        const size_t n = flags.size();
        for (size_t i = 0; i < n; ++i) {
            quarnel_assets::wmo::WmoGroupNav g;
            g.flags = flags[i];
            g.bounds_min = {float(i) * 10, 0, 0};
            g.bounds_max = {float(i) * 10 + 10, 10, 5};
            model.groups.push_back(g);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            const float x = float(i) * 10 + 10;
            model.portals.push_back({uint16_t(model.portal_vertices.size()), 4, {}});
            for (auto v : {std::array{x, 3.0f, 0.0f}, {x, 7.0f, 0.0f}, {x, 7.0f, 3.0f}, {x, 3.0f, 3.0f}})
                model.portal_vertices.push_back(v);
        }
        // Each room refers to its neighbours: left first, then right.
        for (size_t i = 0; i < n; ++i) {
            model.groups[i].portal_start = uint16_t(model.portal_refs.size());
            if (i > 0) model.portal_refs.push_back({uint16_t(i - 1), uint16_t(i - 1), 0});
            if (i + 1 < n) model.portal_refs.push_back({uint16_t(i), uint16_t(i + 1), 0});
            model.groups[i].portal_count = uint16_t(model.portal_refs.size() - model.groups[i].portal_start);
        }
    }
};

// The engine point of a served-game point.
glm::vec3 engine_at(float x, float y, float z) { return {-y, z, -x}; }

TEST(MinimapGroupSelection, FloodsThroughPortalsSkippingOutdoorAndHiddenRooms) {
    struct Case {
        const char* what;
        std::vector<uint32_t> flags;
        uint32_t start;
        float radius;
        std::vector<uint8_t> want;
    };
    const std::vector<Case> cases{
        {"all plain rooms", {0, 0, 0}, 0, 60, {1, 1, 1}},
        {"a hidden room is passed through", {0, 0x80, 0}, 0, 60, {1, 0, 1}},
        {"an outdoor room stops the flood", {0, 0x08, 0}, 0, 60, {1, 0, 0}},
        {"an outdoor start selects nothing", {0x08, 0, 0}, 0, 60, {0, 0, 0}},
        {"a start past the groups selects nothing", {0, 0}, 2, 60, {0, 0}},
        {"the box cuts far rooms", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 5, {1, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rooms r(c.flags);
        EXPECT_EQ(interior_group_selection(r.model, Affine{}, engine_at(5, 5, 1), c.radius, c.start), c.want) << c.what;
    }
}

TEST(MinimapGroupSelection, IgnoresDeadReferencesAndPortalsOutsideTheHeightWindow) {
    Rooms r({0, 0, 0});
    // Room 0's references are only dead ones, a reference to no group and one past the model; its
    // count runs past the list's end and is cut there.
    r.model.portal_refs.push_back({0, 0xFFFF, 0});
    r.model.portal_refs.push_back({0, 9, 0});
    r.model.groups[0].portal_start = uint16_t(r.model.portal_refs.size() - 2);
    r.model.groups[0].portal_count = 5;
    EXPECT_EQ(interior_group_selection(r.model, Affine{}, engine_at(5, 5, 1), 60, 0), (std::vector<uint8_t>{1, 0, 0}));
    r = Rooms({0, 0, 0});

    // Lift the portal between rooms 1 and 2 far above the player: the flood stops at room 1. At
    // radius 10 the window reaches 10 yards up and 15 down.
    for (size_t v = 4; v < 8; ++v) r.model.portal_vertices[v][2] += 40;
    EXPECT_EQ(interior_group_selection(r.model, Affine{}, engine_at(5, 5, 1), 10, 0), (std::vector<uint8_t>{1, 1, 0}));
    // Sunk far below it, the same.
    for (size_t v = 4; v < 8; ++v) r.model.portal_vertices[v][2] -= 80;
    EXPECT_EQ(interior_group_selection(r.model, Affine{}, engine_at(5, 5, 1), 10, 0), (std::vector<uint8_t>{1, 1, 0}));
    // A group whose references start beyond the list has none.
    Rooms s({0, 0});
    s.model.groups[0].portal_start = 50;
    EXPECT_EQ(interior_group_selection(s.model, Affine{}, engine_at(5, 5, 1), 60, 0), (std::vector<uint8_t>{1, 0}));
}

// The installation's hut: two rooms side by side, X 0..10 and 10..20, Y 0..10, floors at Z 0.
struct Hut : ::testing::Test {
    static void SetUpTestSuite() {
        namespace inst = quarnel_fixtures::installation;
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& a : inst::archives())
            for (const auto& f : a.files) files[f.name] = f.data;
        const std::string stem(inst::kWmoPath.substr(0, inst::kWmoPath.size() - 4));
        auto read = [&](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            for (uint32_t g = 0; g < inst::kWmoGroups; ++g)
                if (url.ends_with(fmt_group(g))) return files.at(stem + fmt_group(g));
            return std::nullopt;
        };
        auto loaded = quarnel_assets::wmo::load_wmo_model(files.at(std::string(inst::kWmoPath)), "mpq://" + path(), read,
                                                          [](std::string_view) { return engine::Handle<engine::Image>(); });
        ASSERT_TRUE(loaded) << loaded.error().to_string();
        model = new WmoModel(std::move(*loaded));
    }
    static void TearDownTestSuite() { delete model; }
    static std::string fmt_group(uint32_t g) { return "_00" + std::to_string(g) + ".wmo"; }
    static std::string path() { return "World/wmo/Testland/Buildings/Hut.wmo"; }
    static inline WmoModel* model = nullptr;

    InteriorProbe standing_at(float x, float y) const {
        return InteriorProbe{true, false, true, engine_at(x, y, 0.1f), {}};
    }
    std::vector<PlacedWmo> placed(const WmoModel* m, std::optional<std::string> p = path()) const {
        return {PlacedWmo{Affine{}, m, std::move(p)}};
    }
};

TEST_F(Hut, StandingInARoomGivesItsGroupAndTheHutsStem) {
    const auto left = find_interior(standing_at(5, 5), placed(model));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->group, 0u);
    EXPECT_EQ(left->stem, "world\\wmo\\testland\\buildings\\hut");
    EXPECT_EQ(left->model, model);
    const auto right = find_interior(standing_at(15, 5), placed(model));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->group, 1u);
    EXPECT_FALSE(find_interior(standing_at(40, 5), placed(model))) << "outside the hut";
}

TEST_F(Hut, NoInteriorWithoutAnActiveWalkerAKnownBuildingOrAStem) {
    auto probe = standing_at(5, 5);
    probe.player_active = false;
    EXPECT_FALSE(find_interior(probe, placed(model))) << "not active";
    probe = standing_at(5, 5);
    probe.free_fly = true;
    EXPECT_FALSE(find_interior(probe, placed(model))) << "free-fly";
    probe = standing_at(5, 5);
    probe.area_interior = false;
    EXPECT_FALSE(find_interior(probe, placed(model))) << "the world reports no interior";
    EXPECT_FALSE(find_interior(standing_at(5, 5), placed(nullptr))) << "model not loaded";
    EXPECT_FALSE(find_interior(standing_at(5, 5), placed(model, std::nullopt))) << "no asset path";
    EXPECT_FALSE(find_interior(standing_at(5, 5), placed(model, "Buildings/Hut.wmo"))) << "no stem";
    WmoModel unnamed = *model;
    unnamed.wmo_id = 0;
    EXPECT_FALSE(find_interior(standing_at(5, 5), placed(&unnamed))) << "WMO id 0";
}

}  // namespace
}  // namespace quarnel_app::minimap::interior
