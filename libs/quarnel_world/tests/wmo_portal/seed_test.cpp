// Seeding the flood and claiming groups by vertical rays, over rooms joined by a door, an exterior
// courtyard and a pass-3 group.
#include <gtest/gtest.h>

#include "quarnel_assets/wmo/grids.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace quarnel_world::wmo_portal::seed;

// Floor square at z = 0 over x in [x0, x0 + 10], y in [0, 10], with a box up to z = 50.
void add_room(WmoModel& m, float x0, uint32_t flags) {
    WmoGroupNav g;
    g.flags = flags;
    g.bounds_min = {x0, 0, -1};
    g.bounds_max = {x0 + 10, 10, 50};
    m.groups.push_back(g);
    m.collision_tris.push_back({Triangle{{{x0, 0, 0}, {x0 + 10, 0, 0}, {x0 + 10, 10, 0}}},
                                Triangle{{{x0, 0, 0}, {x0 + 10, 10, 0}, {x0, 10, 0}}}});
}

// Rooms 0 and 1 share a door in the plane x = 10 (y in [2, 4], z in [0, 3]); group 2 is an
// exterior courtyard, group 3 a pass-3 group.
WmoModel house() {
    WmoModel m;
    add_room(m, 0, 0);
    add_room(m, 10, 0);
    add_room(m, 30, 0x8);
    add_room(m, 50, 0x10000);
    m.portal_vertices = {{10, 2, 0}, {10, 4, 0}, {10, 4, 3}, {10, 2, 3}};
    m.portals = {{0, 4, {1, 0, 0, -10}}};
    m.portal_refs = {{0, 1, -1}, {0, 0, 1}};
    m.groups[0].portal_start = 0, m.groups[0].portal_count = 1;
    m.groups[1].portal_start = 1, m.groups[1].portal_count = 1;
    m.collision_grids = quarnel_assets::wmo::collision_tri_grids(m.collision_tris);
    m.collision_bounds = quarnel_assets::wmo::collision_tri_bounds(m.collision_tris).first;
    return m;
}

TEST(FloodSeeds, FloorsDoorsTerrainAndHeight) {
    const auto m = house();
    const std::optional<uint32_t> none;
    struct Case {
        glm::vec3 eye;
        bool terrain_known;
        float terrain_z;
        Seeds want;
    } cases[] = {
        {{5, 5, 1700}, false, 0, {0u, none}},
        {{5, 5, 2000}, false, 0, {}},                // too far above the floor
        {{35, 5, 2}, false, 0, {}},                  // on an exterior floor
        {{55, 5, 2}, false, 0, {3u, none}},
        {{5, 5, 6}, true, 5, {}},                    // on the terrain above a buried floor
        {{5, 5, 3}, true, 5, {0u, none}},            // below the terrain surface
        {{9.95f, 3, 1}, false, 0, {0u, 1u}},         // in the door from room 0
        {{10.05f, 3, 1}, false, 0, {1u, 0u}},        // in the door from room 1
        {{9.8f, 3, 1}, false, 0, {0u, none}},        // near the door, not in it
        {{9.95f, 6, 1}, false, 0, {0u, none}},       // in the door plane, beside the outline
        {{100, 5, 1}, false, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(down_ray_seeds(m, c.eye, c.terrain_known, c.terrain_z), c.want)
            << c.eye.x << "," << c.eye.y << "," << c.eye.z;
    EXPECT_EQ(down_ray_seeds(WmoModel{}, {0, 0, 0}, false, 0), Seeds{});
}

TEST(FloodSeeds, CameraOnlyFallback) {
    auto m = house();
    m.collision_tris[0].clear();
    m.collision_grids = quarnel_assets::wmo::collision_tri_grids(m.collision_tris);
    m.camera_only_tris.resize(4);
    m.camera_only_tris[0] = {Triangle{{{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}}};
    EXPECT_EQ(down_ray_seeds(m, {2, 2, 5}, false, 0), (Seeds{0u, std::nullopt}));
    EXPECT_EQ(down_ray_seeds(m, {2, 2, 5}, true, 4), Seeds{});  // above the terrain
}

TEST(RayClaims, DistanceMaskAndTerrain) {
    const auto m = house();
    auto down = down_ray_claim(m, {5, 5, 999}, false, 0, 0);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->group, 0u);
    EXPECT_FLOAT_EQ(down->distance, 999);
    EXPECT_FALSE(down_ray_claim(m, {5, 5, 1001}, false, 0, 0));
    EXPECT_FALSE(down_ray_claim(m, {5, 5, 3}, true, 1, 0));  // terrain between floor and point

    EXPECT_FALSE(area_down_ray(m, {35, 5, 1}, false, 0, 0x8));
    EXPECT_EQ(area_down_ray(m, {5, 5, 1}, false, 0, 0x8), 0u);

    auto up = up_ray_claim(m, {15, 5, -0.5f}, 0);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->group, 1u);
    EXPECT_FLOAT_EQ(up->distance, 0.5f);
    EXPECT_FALSE(up_ray_claim(m, {15, 5, 1}, 0));

    // A group missing from the group table counts as masked.
    auto c = ray_claim(m.collision_tris, m.collision_bounds, m.collision_grids, {}, {5, 5, 1}, false, 0, 0, false);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->masked);
}

TEST(RayClaims, VerticalTriangleTest) {
    const Triangle t{{{0, 0, 0}, {2, 0, 2}, {0, 2, 4}}};
    EXPECT_FLOAT_EQ(*vertical_height(t, 1, 0), 1);    // on an edge
    EXPECT_FLOAT_EQ(*vertical_height(t, 0, 0), 0);    // on a corner
    EXPECT_FALSE(vertical_height(t, 2, 2));
    EXPECT_FALSE(vertical_height(Triangle{{{0, 0, 0}, {0, 0, 1}, {1, 1, 2}}}, 0, 0));  // vertical
}

}  // namespace
