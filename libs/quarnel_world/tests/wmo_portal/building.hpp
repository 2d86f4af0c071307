// A small building for the flood, tracking and cull tests, in the game's axes (Z up): room 0
// (x 0..10) with a door into room 1 and a window onto the exterior yard 2 in its front wall x = 10,
// and group 3, drawn whenever it is in view, far ahead at x 40..45. Placed at the identity, a file
// point (x, y, z) is the world point (-y, z, -x), so a camera without rotation looks along file +x.
#pragma once

#include <numbers>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/wmo/grids.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace wmo_portal_test {

using quarnel_assets::wmo::Triangle;
using quarnel_assets::wmo::WmoGroupNav;
using quarnel_world::wmo_portal::WmoModel;

inline void add_group(WmoModel& m, uint32_t flags, glm::vec3 lo, glm::vec3 hi, bool floor) {
    WmoGroupNav g;
    g.flags = flags;
    g.bounds_min = {lo.x, lo.y, lo.z};
    g.bounds_max = {hi.x, hi.y, hi.z};
    g.group_id = 100 + uint32_t(m.groups.size());
    m.groups.push_back(g);
    m.collision_tris.emplace_back();
    if (floor)
        m.collision_tris.back() = {Triangle{{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}}},
                                   Triangle{{{lo.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}}};
}

// A portal in the wall x = `x` (normal +x), over y in [y0, y1] and z in [0, 3].
inline uint16_t add_wall_portal(WmoModel& m, float x, float y0, float y1) {
    const auto start = uint16_t(m.portal_vertices.size());
    m.portal_vertices.insert(m.portal_vertices.end(), {{x, y0, 0}, {x, y1, 0}, {x, y1, 3}, {x, y0, 3}});
    m.portals.push_back({start, 4, {1, 0, 0, -x}});
    return uint16_t(m.portals.size() - 1);
}

inline void finish(WmoModel& m) {
    m.collision_grids = quarnel_assets::wmo::collision_tri_grids(m.collision_tris);
    m.collision_bounds = quarnel_assets::wmo::collision_tri_bounds(m.collision_tris).first;
    m.bounds = quarnel_assets::wmo::Box{{0, -5, 0}, {45, 10, 5}};
}

inline WmoModel building() {
    WmoModel m;
    m.wmo_id = 7;
    add_group(m, 0, {0, -5, 0}, {10, 5, 5}, true);          // room
    add_group(m, 0, {10, -5, 0}, {20, 0, 5}, true);         // back room through the door
    add_group(m, 0x8, {10, 0, 0}, {30, 10, 5}, false);      // yard seen through the window
    add_group(m, 0x10000, {40, -2, 0}, {45, 2, 3}, false);  // drawn whenever in view
    const uint16_t door = add_wall_portal(m, 10, -4, -1);
    const uint16_t window = add_wall_portal(m, 10, 1, 4);
    // Each reference's side is the side of the plane its own group lies on.
    m.portal_refs = {{door, 1, -1}, {window, 2, -1}, {door, 0, 1}, {window, 0, 1}};
    m.groups[0].portal_start = 0, m.groups[0].portal_count = 2;
    m.groups[1].portal_start = 2, m.groups[1].portal_count = 1;
    m.groups[2].portal_start = 3, m.groups[2].portal_count = 1;
    finish(m);
    return m;
}

// Runs a system once on the world, as a schedule would (its commands applied before returning).
template <class F>
void run_once(engine::World& w, F f) {
    const auto id = w.register_system("under test", f);
    EXPECT_TRUE(w.run_system(id).has_value());
    w.unregister_system(id);
}

inline glm::vec3 world_of(glm::vec3 file) { return {-file.y, file.z, -file.x}; }

// A camera at a file-space point looking along file +x (or -x when turned).
inline engine::GlobalTransform camera_at(glm::vec3 file, bool turned = false) {
    engine::Transform t;
    t.translation = world_of(file);
    if (turned) t.rotation = glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(0, 1, 0));
    return engine::GlobalTransform::from(t);
}

inline engine::Projection square_projection() {
    engine::Perspective p;
    p.fov = std::numbers::pi_v<float> / 2;
    p.aspect = 1;
    p.near = 0.1f;
    return engine::Projection{p};
}

}  // namespace wmo_portal_test
