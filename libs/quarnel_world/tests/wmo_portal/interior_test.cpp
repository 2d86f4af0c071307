// Interior point queries over placed buildings: claims, floors, lights, terrain, nearest placement
// and the room cast.
#include <gtest/gtest.h>

#include "quarnel_assets/wmo/grids.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace quarnel_world::wmo_portal::interior;
using quarnel_assets::wmo::Box;
using quarnel_assets::wmo::WmoGroupNav;
using quarnel_assets::wmo::Triangle;

// One group with a floor at file z = 0 over x, y in [0, 10]; world point (-y, z, -x) above it.
WmoModel room(uint32_t flags, uint8_t face_flags = 0) {
    WmoModel m;
    WmoGroupNav g;
    g.flags = flags;
    m.groups.push_back(g);
    m.collision_tris = {{Triangle{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, Triangle{{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}}}};
    m.collision_bounds = quarnel_assets::wmo::collision_tri_bounds(m.collision_tris).first;
    m.collision_grids.resize(1);
    m.bounds = Box{{0, 0, -5}, {10, 10, 20}};
    quarnel_assets::wmo::FootprintTris ft;
    ft.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    ft.indices = {0, 1, 2, 0, 2, 3};
    ft.colors = {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}};
    ft.face_flags = {face_flags, face_flags};
    ft.face_materials = {1, 255};
    m.footprints.push_back(ft);
    m.material_ground_types = {11, 22};
    quarnel_m2::models::records::WmoLight omni{{0.5f, 0.5f, 0.5f}, {1, 2, 3}, 2, 1, 4, 0, true};
    auto spot = omni;
    spot.kind = 1;
    auto dark = omni;
    dark.intensity = -1;
    m.lights = {omni, spot, dark};
    m.group_lights = {{0, 1, 9, 2}};
    m.wmo_id = 7;
    return m;
}

const glm::vec3 OVER{-5, 3, -6};  // file (6, 5, 3): above the second floor triangle

struct Placed : ::testing::Test {
    engine::Assets<WmoModel> models;
    std::vector<WmoPortalInstance> inst;
    std::vector<Candidate> cands;
    void place(WmoModel m, float lift = 0) {
        auto h = models.add(std::move(m));
        inst.push_back(WmoPortalInstance::spawned({glm::mat3(1.0f), {0, lift, 0}}, h, 1));
    }
    const std::vector<Candidate>& candidates() {
        cands.clear();
        for (size_t i = 0; i < inst.size(); ++i) cands.push_back({engine::Entity{uint32_t(i + 1), 0}, &inst[i]});
        return cands;
    }
    IndoorVerdict at(glm::vec3 p, const TerrainHeight& t = {}) { return indoor_verdict_at(models, candidates(), t, p, false); }
};

TEST_F(Placed, VerdictsByClaimAndFloor) {
    place(room(0));
    EXPECT_EQ(at({100, 3, 100}), IndoorVerdict{Outside{}});
    EXPECT_FALSE(indoors_at(models, candidates(), {}, {100, 3, 100}));

    const auto lit = at(OVER);
    ASSERT_TRUE(std::holds_alternative<IndoorLit>(lit));
    const auto& l = std::get<IndoorLit>(lit);
    EXPECT_EQ(l.colour, (std::array<uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(l.key, (engine::Entity{1, 0}));
    // The spot light and the reference past the list are skipped; a negative intensity is black.
    ASSERT_EQ(l.lights.size(), 2u);
    EXPECT_EQ(l.lights[0], (PropLobeLight{{-2, 3, -1}, {1, 1, 1}, 1, 4}));
    EXPECT_EQ(l.lights[1].colour, glm::vec3(0));
    EXPECT_TRUE(indoors_at(models, candidates(), {}, OVER));

    // The terrain between the floor and the point: outdoors on top of the ground.
    const TerrainHeight ground = [](glm::vec3) { return std::optional<float>(2.0f); };
    EXPECT_EQ(at(OVER, ground), IndoorVerdict{Outside{}});
}

TEST_F(Placed, ExteriorAndTransitionFloors) {
    place(room(0x8));
    EXPECT_EQ(at(OVER), IndoorVerdict{OutdoorGroup{}});
    EXPECT_FALSE(indoors_at(models, candidates(), {}, OVER));
    inst.clear();
    place(room(0, 0x01));
    EXPECT_EQ(at(OVER), (IndoorVerdict{IndoorUnlit{{1, 0}, 0}}));
}

TEST_F(Placed, NearestPlacementAndTies) {
    place(room(0));
    place(room(0), 1);  // its floor is nearer the point
    EXPECT_EQ(std::get<IndoorLit>(at(OVER)).key, (engine::Entity{2, 0}));
    inst.pop_back();
    place(room(0));  // an exact tie keeps the first
    EXPECT_EQ(std::get<IndoorLit>(at(OVER)).key, (engine::Entity{1, 0}));
}

TEST_F(Placed, RoomCast) {
    auto anonymous = room(0);
    anonymous.wmo_id = 0;
    place(std::move(anonymous));
    place(room(0));
    const glm::vec3 below{-5, -1.5f, -6};
    EXPECT_EQ(room_cast(models, candidates(), {}, below, 2), (WmoRoom{{2, 0}, 0}));  // probe 0.6 above the floor
    EXPECT_FALSE(room_cast(models, candidates(), {}, below, 0));
    inst.pop_back();
    EXPECT_FALSE(room_cast(models, candidates(), {}, OVER, 0));  // a root id of 0 is never claimed
}

TEST(Footprint, ColoursMaterialsAndBounds) {
    auto m = room(0);
    auto& ft = *m.footprints[0];
    ft.colors = {{254, 0, 0}, {255, 1, 0}, {255, 1, 0}, {254, 0, 0}};
    // Midway between corners 0 and 1: 254.5 and 0.5 round away from zero.
    auto edge = footprint_sample(m, {5, 0, 1});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->colour, (std::array<uint8_t, 3>{255, 1, 0}));
    EXPECT_EQ(footprint_sample(m, {5, 5, 1})->material, 255);  // the shared diagonal: the later triangle
    EXPECT_FALSE(footprint_sample(m, {5, 5, -1}));
    EXPECT_TRUE(footprint_sample_above(m, {5, 5, -1}));

    EXPECT_EQ(surface_terrain_sample(m, 0, {6, 2, 1}), 22u);
    EXPECT_FALSE(surface_terrain_sample(m, 0, {2, 6, 1}));  // material 255
    EXPECT_FALSE(surface_terrain_sample(m, 3, {6, 2, 1}));

    ft.colors.resize(2);  // corners without colours drop the hit
    EXPECT_FALSE(footprint_sample(m, {6, 2, 1}));

    const Box b{{0, 0, 0}, {1, 1, 1}};
    EXPECT_FALSE(column_in_collision_bounds(std::nullopt, {0, 0, 0}, false));
    EXPECT_TRUE(column_in_collision_bounds(b, {1, 1, 0}, false));
    EXPECT_TRUE(column_in_collision_bounds(b, {0, 0, 1}, true));
    EXPECT_FALSE(column_in_collision_bounds(b, {0.5f, 0.5f, -0.1f}, false));
    EXPECT_FALSE(column_in_collision_bounds(b, {0.5f, 0.5f, 1.1f}, true));

    glm::mat4 t(1.0f);
    t[3][1] = 4;
    t[0][1] = 0.5f;
    EXPECT_FLOAT_EQ(terrain_z_local(t, {2, 9, 3}, 1), 2 * 0.5f + 1 + 4);
}

// A floor whose corners have no colours is no floor to the scan: the nearest coloured floor beyond
// it answers, below and above alike, and a colourless triangle tied with a coloured one loses.
TEST(Footprint, ColourlessFloorsGiveWayToTheNextOne) {
    auto m = room(0);
    auto& ft = *m.footprints[0];
    // Over the first floor triangle (z = 0, material 1): a coloured ceiling at z = 4 (material 3) on
    // corners 4..6 and a colourless shelf at z = 2 (material 2) on corners 7..9.
    ft.vertices.insert(ft.vertices.end(), {{0, 0, 4}, {10, 0, 4}, {10, 10, 4}, {0, 0, 2}, {10, 0, 2}, {10, 10, 2}});
    ft.colors.resize(7, {10, 20, 30});
    ft.indices.insert(ft.indices.end(), {4, 5, 6, 7, 8, 9});
    ft.face_flags.resize(4, 0);
    ft.face_materials = {1, 255, 3, 2};
    struct Case {
        const char* name;
        glm::vec3 point;
        bool above;
        uint8_t material;
    } cases[] = {
        {"down from between the shelf and the ceiling", {6, 2, 3}, false, 1},
        {"up from between the floor and the shelf", {6, 2, 1}, true, 3},
        {"up from under the floor", {6, 2, -1}, true, 1},
    };
    for (const auto& c : cases) {
        const auto hit = footprint_scan(m, c.point, c.above, false, 0);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->material, c.material) << c.name;
        EXPECT_EQ(hit->colour, (std::array<uint8_t, 3>{10, 20, 30})) << c.name;
    }
    // A later colourless copy of the floor triangle at the same height does not take its place.
    ft.vertices.push_back({10, 10, 0});
    ft.indices.insert(ft.indices.end(), {0, 1, 10});
    ft.face_materials.push_back(4);
    EXPECT_EQ(footprint_scan(m, {6, 2, 1}, false, false, 0)->material, 1);
    // Nor does a face whose corner points past the vertex list, as stored by a damaged file.
    ft.indices.insert(ft.indices.end(), {0, 1, 4000});
    ft.face_materials.push_back(5);
    EXPECT_EQ(footprint_scan(m, {6, 2, 1}, false, false, 0)->material, 1);
}

}  // namespace
