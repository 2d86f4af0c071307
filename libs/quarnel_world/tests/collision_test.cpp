// One-sided casts, move and slide and the layer filters, against real Bullet with quads of two
// triangles. Walls face -X at x = 1 unless said otherwise.
#include "quarnel_world/collision.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace coll = quarnel_world::collision;
namespace os = quarnel_world::collision::one_sided;

namespace {

// A quad a-b-c-d, counter-clockwise seen from its front.
coll::MeshData quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    return {{a, b, c, d}, {{{0, 1, 2}}, {{0, 2, 3}}}};
}
// A 10 x 10 wall in the plane x = x0, its front towards -X.
coll::MeshData wall_x(float x0) {
    return quad({x0, -5, -5}, {x0, -5, 5}, {x0, 5, 5}, {x0, 5, -5});
}
coll::MeshCollider built(coll::MeshData d) {
    auto c = coll::build_mesh_collider(std::move(d));
    EXPECT_TRUE(c);
    return c ? *c : coll::MeshCollider{};
}
constexpr engine::Entity kA{1, 0}, kB{2, 0}, kC{3, 0};
const coll::QueryFilter kAll{};

}  // namespace

TEST(OneSidedRay, StopsOnlyAtTheFrontAndChecksIndices) {
    coll::CollisionWorld w;
    w.add_mesh(kA, built(wall_x(1.0f)));
    auto front = os::cast_ray(w, {0, 0, 0}, {1, 0, 0}, 10.0f, kAll);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->entity, kA);
    EXPECT_NEAR(front->distance, 1.0f, 1e-5f);
    EXPECT_FALSE(os::cast_ray(w, {2, 0, 0}, {-1, 0, 0}, 10.0f, kAll)) << "back side passes";
    EXPECT_FALSE(os::cast_ray(w, {0, 0, 0}, {1, 0, 0}, 1.0f, kAll)) << "hit must lie strictly inside";
    EXPECT_FALSE(os::cast_ray(w, {0.5f, 0, -4}, {0, 0, 1}, 10.0f, kAll)) << "parallel";
    // A slant with n · d between -1e-5 and 0 is ignored too.
    const glm::vec3 slant = glm::normalize(glm::vec3(5e-6f, 0, 1));
    EXPECT_FALSE(os::cast_ray(w, {1.0f - 1e-6f, 0, -4}, slant, 10.0f, kAll));

    // A corrupt mesh: the triangle past the vertex list is dropped, the good one stays.
    coll::MeshData bad = wall_x(3.0f);
    bad.triangles[1] = {0, 2, 99};
    auto c = coll::build_mesh_collider(bad);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->triangle_count(), 1u);
    EXPECT_EQ(c->dropped_triangles(), 1u);
    EXPECT_FALSE(coll::build_mesh_collider({{{0, 0, 0}}, {{{0, 1, 2}}}})) << "nothing left to build";

    // A ray starting inside a box hits it at 0; equal distances keep the first found.
    coll::CollisionWorld b;
    b.add_box(kB, {0, 0, 0}, {1, 1, 1});
    auto in = os::cast_ray(b, {0, 0, 0}, {0, 1, 0}, 5.0f, kAll);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->distance, 0.0f);
}

TEST(OneSidedMove, SkinGrazeBandAndZeroMotion) {
    coll::CollisionWorld w;
    w.add_mesh(kA, built(wall_x(1.0f)));
    const auto ball = coll::Shape::sphere(0.5f);

    auto head_on = os::cast_move(w, ball, {0, 0, 0}, {2, 0, 0}, 0.01f, kAll);
    ASSERT_TRUE(head_on);
    EXPECT_EQ(head_on->entity, kA);
    EXPECT_NEAR(head_on->distance, 0.49f, 1e-3f);
    EXPECT_NEAR(head_on->normal.x, -1.0f, 1e-3f);
    EXPECT_FALSE(os::cast_move(w, ball, {2, 0, 0}, {-2, 0, 0}, 0.01f, kAll)) << "from behind";

    // Grazing: -d·n = 0.004 is floored at 0.005, so the skin backs off 2 yd, more than the
    // 1.25 yd of travel: the mover may not move at all.
    const glm::vec3 graze = glm::normalize(glm::vec3(0.004f, 0, 1));
    auto g = os::cast_move(w, ball, {0.495f, 0, 0}, graze * 4.0f, 0.01f, kAll);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->distance, 0.0f);

    // Sunk 0.02 yd past the wall (within the band): held at 0. Sunk 0.05: passes. Backing out:
    // the triangles do not face the motion.
    auto held = os::cast_move(w, ball, {0.52f, 0, 0}, {1, 0, 0}, 0.01f, kAll);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->distance, 0.0f);
    EXPECT_FALSE(os::cast_move(w, ball, {0.55f, 0, 0}, {1, 0, 0}, 0.01f, kAll));
    EXPECT_FALSE(os::cast_move(w, ball, {0.55f, 0, 0}, {-1, 0, 0}, 0.01f, kAll));

    // Zero motion: with no skin nothing lies below 0; with skin it probes +X over the skin alone.
    EXPECT_FALSE(os::cast_move(w, ball, {0.495f, 0, 0}, {0, 0, 0}, 0.0f, kAll));
    auto probe = os::cast_move(w, ball, {0.495f, 0, 0}, {0, 0, 0}, 0.01f, kAll);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->distance, 0.0f);
}

// A capsule resting on a box slides over its top wherever it stands, and a head-on cast tells where
// it touches.
TEST(OneSidedMove, RestingContactsDoNotStopASlideAndHitsGiveTheirPoint) {
    coll::CollisionWorld w;
    w.add_box(kB, {-10, 0.075f, 0}, {10, 0.075f, 10});
    const auto cap = coll::Shape::capsule(1.0f / 3.0f, 0.68055546f);
    const float centre_y = 0.15f + 1.0138888f;
    for (const float x : {-0.0667f, -0.0666666f, -0.0666f, -0.5f}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(os::cast_move(w, cap, {x, centre_y, 0}, {0.1167f, 0, 0}, 0.02f, kAll));
    }
    auto down = os::cast_move(w, cap, {-1, centre_y + 0.5f, 0}, {0, -1, 0}, 0.0f, kAll);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->point.y, 0.15f, 1e-3f);
    EXPECT_NEAR(down->point.x, -1.0f, 1e-3f);

    coll::CollisionWorld m;
    m.add_mesh(kA, built(wall_x(1.0f)));
    auto wall = os::cast_move(m, coll::Shape::sphere(0.5f), {0, 0.25f, 0}, {2, 0, 0}, 0.01f, kAll);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->point.x, 1.0f, 1e-3f) << "on the wall, in world axes";
    EXPECT_NEAR(wall->point.y, 0.25f, 1e-3f);
}

TEST(OneSidedMove, BandTestReadsTheLeadingPoint) {
    const std::array<glm::vec3, 3> tri{glm::vec3(1, -1, -1), glm::vec3(1, -1, 1), glm::vec3(1, 1, 1)};
    const glm::quat id(1, 0, 0, 0);
    const auto cap = coll::Shape::capsule(0.3f, 0.5f);
    // The capsule's leading point along +X is 0.3 ahead of its centre.
    EXPECT_FALSE(os::behind_the_band(tri, id, {0.72f, 0, 0}, cap, {1, 0, 0}));  // 0.02 past
    EXPECT_TRUE(os::behind_the_band(tri, id, {0.74f, 0, 0}, cap, {1, 0, 0}));   // 0.04 past
    const auto [lo, hi] = os::aabb_to_local({-1, -1, -1}, {1, 1, 1}, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(lo, glm::vec3(-11, -1, -1));
    EXPECT_EQ(hi, glm::vec3(-9, 1, 1));
}

TEST(OneSidedFaces, NearestFirstAndCapped) {
    coll::CollisionWorld w;
    w.add_mesh(kA, built(wall_x(1.0f)));
    w.add_mesh(kB, built(wall_x(3.0f)));
    EXPECT_TRUE(os::faces_near(w, {2, 0, 0}, {2, 2, 2}, kAll, 0).empty());
    auto f = os::faces_near(w, {0.5f, 0, 0}, {3, 1, 1}, kAll, 3);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].entity, kA);
    EXPECT_EQ(f[1].entity, kA);
    EXPECT_EQ(f[2].entity, kB);
    EXPECT_NEAR(f[0].normal.x, -1.0f, 1e-5f);
}

TEST(MoveAndSlide, StopsSlidesAndMergesNearParallelPlanes) {
    coll::CollisionWorld w;
    w.add_mesh(kA, built(wall_x(1.0f)));
    const auto ball = coll::Shape::sphere(0.5f);
    const os::SlideConfig cfg;
    int calls = 0;
    const os::PlaneCallback count = [&](glm::vec3, glm::vec3&) { ++calls; };

    glm::vec3 v(0.0f);
    auto still = os::move_and_slide(w, ball, {0, 0, 0}, v, 1.0f, cfg, kAll, count);
    EXPECT_EQ(still.position, glm::vec3(0, 0, 0));
    EXPECT_EQ(calls, 0);

    v = {0, 0, 2};
    auto free = os::move_and_slide(w, ball, {0, 0, 0}, v, 1.0f, cfg, kAll, count);
    EXPECT_NEAR(free.position.z, 2.0f, 1e-5f);

    // At 45° into the wall: stop the skin short, drop the part into the wall, slide on with the
    // time left. The wall's gathered plane is within 5° of the hit plane: one callback.
    v = {2, 0, 2};
    calls = 0;
    auto slid = os::move_and_slide(w, ball, {0, 0, 0}, v, 1.0f, cfg, kAll, count);
    EXPECT_NEAR(slid.position.x, 0.49f, 2e-3f);
    EXPECT_NEAR(slid.position.z, 2.0f, 2e-2f);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 2.0f, 1e-4f);
    EXPECT_EQ(calls, 1);

    v = {2, 0, 0};
    auto stopped = os::move_and_slide(w, ball, {0, 0, 0}, v, 1.0f, cfg, kAll, count);
    EXPECT_NEAR(stopped.position.x, 0.49f, 2e-3f);
    EXPECT_NEAR(glm::length(v), 0.0f, 1e-4f);

    // A corner of two walls: both planes hold, the velocity dies.
    w.add_mesh(kB, built(quad({-5, -5, 1}, {-5, 5, 1}, {5, 5, 1}, {5, -5, 1})));  // faces -Z at z = 1
    v = {2, 0, 2};
    auto corner = os::move_and_slide(w, ball, {0, 0, 0}, v, 1.0f, cfg, kAll, {});
    EXPECT_LT(corner.position.x, 0.5f);
    EXPECT_LT(corner.position.z, 0.5f);
    EXPECT_NEAR(glm::length(v), 0.0f, 1e-3f);
}

TEST(MoveAndSlide, VelocityProjection) {
    const glm::vec3 n1(-1, 0, 0), n2 = glm::normalize(glm::vec3(-1, 0, -1));
    EXPECT_EQ(os::project_velocity({1, 2, 3}, {}), glm::vec3(1, 2, 3));
    EXPECT_EQ(os::project_velocity({-1, 0, 0}, {n1}), glm::vec3(-1, 0, 0)) << "already leaving";
    const glm::vec3 p = os::project_velocity({1, 0, 1}, {n1});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    const glm::vec3 crease = os::project_velocity({1, 1, 1}, {n1, n2});
    EXPECT_NEAR(crease.x, 0.0f, 1e-5f);
    EXPECT_NEAR(crease.y, 1.0f, 1e-5f);
    EXPECT_NEAR(crease.z, 0.0f, 1e-5f);
}

TEST(MoveAndSlide, PlaneCallbacksOfTheMoverSteps) {
    const glm::vec3 steep = glm::normalize(glm::vec3(-1, 0.2f, 0));  // faces -X, 78° from up
    const glm::vec3 slope = glm::normalize(glm::vec3(-1, 2, 0));     // walkable, rising towards +X
    // Airborne: the horizontal speed alone is bent until the velocity runs along the face; the
    // vertical speed stays.
    glm::vec3 v(3, -4, 1);
    os::airborne_plane(steep, v);
    EXPECT_NEAR(glm::dot(steep, v), 0.0f, 1e-5f);
    EXPECT_EQ(v.y, -4.0f);
    EXPECT_EQ(v.z, 1.0f);

    struct Case {
        const char* what;
        glm::vec3 n, v;
        std::optional<float> h;
        glm::vec3 want;
        bool climbed;
    };
    const Case cases[] = {
        {"walkable: follow the floor", slope, {2, 0, 0}, std::nullopt, {2, 1, 0}, false},
        {"steep, height above: climb", steep, {2, 0, 0}, 0.5f, {2, 2 * 1.84939897f, 0}, true},
        {"steep, height below: no climb", steep, {2, 0, 0}, -0.5f, {0, 0, 0}, false},
        {"steep, no height: push removed", steep, {2, -1, 1}, std::nullopt, {-0.2f, -1, 1}, false},
        {"moving away: untouched", steep, {-2, 0, 0}, std::nullopt, {-2, 0, 0}, false},
    };
    for (const auto& c : cases) {
        os::GroundedPlane g{c.h, 0.0f, false};
        glm::vec3 vv = c.v;
        g(c.n, vv);
        EXPECT_NEAR(vv.x, c.want.x, 1e-4f) << c.what;
        EXPECT_NEAR(vv.y, c.want.y, 1e-4f) << c.what;
        EXPECT_NEAR(vv.z, c.want.z, 1e-4f) << c.what;
        EXPECT_EQ(g.climbed, c.climbed) << c.what;
    }
}

TEST(WorldCollisionLayers, MoverCameraLiquidAndExclusions) {
    coll::CollisionWorld w;
    w.add_mesh(kA, built(wall_x(1.0f)), coll::walk_layers());    // a walk mesh or impassable wall
    w.add_mesh(kB, built(wall_x(3.0f)), coll::camera_layers());  // a WMO camera mesh
    w.add_mesh(kC, built(wall_x(2.0f)), coll::liquid_layers());  // water
    coll::MoverTraceExclusions ex;
    const coll::WorldCollision wc(w, &ex);
    const auto ball = coll::Shape::sphere(0.5f);

    auto m = wc.cast_mover(ball, {0, 0, 0}, {10, 0, 0}, 0.02f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->entity, kA);
    auto cam = wc.cast_camera({0, 0, 0}, {10, 0, 0}, false);
    ASSERT_TRUE(cam);
    EXPECT_NEAR(*cam, 2.7f, 1e-3f) << "through the walk layer to the camera mesh";
    auto wet = wc.cast_camera({0, 0, 0}, {10, 0, 0}, true);
    ASSERT_TRUE(wet);
    EXPECT_NEAR(*wet, 2.0f, 1e-3f);
    auto back = wc.cast_camera({5, 0, 0}, {-10, 0, 0}, false);
    ASSERT_TRUE(back) << "the camera's cast is two-sided";
    EXPECT_NEAR(*back, 1.7f, 1e-3f);
    EXPECT_TRUE(wc.cast_camera({0, 0, 0}, {0, 0, 0}, true).value_or(-1) <= 0.0f);

    ex.entities.insert(kA);
    EXPECT_FALSE(wc.cast_mover(ball, {0, 0, 0}, {10, 0, 0}, 0.02f));
    glm::vec3 v(4, 0, 0);
    auto through = wc.slide_mover(ball, {0, 0, 0}, v, 1.0f, {}, {});
    EXPECT_NEAR(through.position.x, 4.0f, 1e-4f);
    EXPECT_TRUE(wc.cast_body(ball, {0, 0, 0}, {10, 0, 0}, 0.02f));
    auto ray = wc.ray_body({0, 0, 0}, {1, 0, 0}, 10.0f);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->entity, kA);
    v = {4, 0, 0};
    EXPECT_LT(wc.slide_body(ball, {0, 0, 0}, v, 1.0f, {}, {}).position.x, 0.5f);
}

TEST(WorldCollisionLayers, RemovalsAndSwitchesLeaveTheWorldAndRaiseTheEpochOncePerFrame) {
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    auto& world = app.world();
    std::vector<engine::Entity> es;
    for (int i = 0; i < 3; ++i) {
        auto e = world.spawn(coll::Collider{});
        world.res_mut<coll::CollisionWorld>()->add_mesh(e, built(wall_x(float(i + 1))));
        es.push_back(e);
    }
    app.update();
    const auto before = world.res<coll::ColliderEpoch>()->value;
    world.remove<coll::Collider>(es[0]);
    world.remove<coll::Collider>(es[1]);
    world.despawn(es[2]);
    app.update();
    EXPECT_EQ(world.res<coll::ColliderEpoch>()->value, before + 1);
    EXPECT_EQ(world.res<coll::CollisionWorld>()->size(), 0u);
    app.update();
    EXPECT_EQ(world.res<coll::ColliderEpoch>()->value, before + 1);

    // A collider switched off or on counts as one that goes or comes, once in the frame however many
    // switch, together with the frame's removals.
    const auto epoch = [&] { return world.res<coll::ColliderEpoch>()->value; };
    std::vector<engine::Entity> doors;
    for (int i = 0; i < 3; ++i) doors.push_back(world.spawn(coll::Collider{}));
    app.update();
    const auto shut = epoch();
    for (auto d : doors) world.insert(d, coll::ColliderDisabled{});
    app.update();
    EXPECT_EQ(epoch(), shut + 1) << "three switched off";
    const auto marked = world.res_changed_tick<coll::ColliderEpoch>();
    world.insert(doors[0], coll::ColliderDisabled{});  // already off: no switch
    app.update();
    EXPECT_EQ(epoch(), shut + 1);
    EXPECT_EQ(world.res_changed_tick<coll::ColliderEpoch>(), marked) << "a quiet frame leaves its change mark";
    world.remove<coll::ColliderDisabled>(doors[1]);
    world.remove<coll::ColliderDisabled>(doors[2]);
    world.despawn(doors[0]);
    app.update();
    EXPECT_EQ(epoch(), shut + 2) << "two switched on and one removed";

    // Systems ask through the parameter.
    world.res_mut<coll::CollisionWorld>()->add_mesh(kA, built(wall_x(1.0f)));
    std::optional<coll::RayHit> seen;
    app.add_systems(engine::Update, engine::system("probe", [&](coll::WorldCollision wc) {
                        seen = wc.ray_body({0, 0, 0}, {1, 0, 0}, 5.0f);
                    }));
    app.update();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->entity, kA);
}

TEST(WorldCollisionDisabled, SwitchedOffCollidersAreSeenByNoQueryUntilTheMarkerGoes) {
    engine::World world;
    world.insert_resource(coll::CollisionWorld{});
    coll::track_disabled_colliders(world);
    const auto door = world.spawn(coll::Collider{});
    auto& cw = *world.res_mut<coll::CollisionWorld>();
    cw.add_mesh(door, built(wall_x(1.0f)));
    cw.add_box(kB, {3.5f, 0, 0}, {0.5f, 5, 5});
    const coll::WorldCollision wc(cw, nullptr);
    const auto ball = coll::Shape::sphere(0.5f);
    const auto nearest = [&] {
        struct Seen {
            std::optional<engine::Entity> mover, body, ray, normal;
            std::optional<float> plain;
            size_t faces = 0;
        } s;
        if (auto m = wc.cast_mover(ball, {0, 0, 0}, {10, 0, 0}, 0.02f)) s.mover = m->entity;
        if (auto m = wc.cast_body(ball, {0, 0, 0}, {10, 0, 0}, 0.02f)) s.body = m->entity;
        if (auto r = wc.ray_body({0, 0, 0}, {1, 0, 0}, 10.0f)) s.ray = r->entity;
        if (auto r = coll::cast_ray_normal(cw, {0, 0, 0}, {1, 0, 0}, 10.0f, kAll, {})) s.normal = r->entity;
        s.plain = cw.ray_cast({0, 0, 0}, {10, 0, 0});
        s.faces = wc.faces_near_body({1, 0, 0}, {0.5f, 0.5f, 0.5f}, 8).size();
        return s;
    };
    auto s = nearest();
    EXPECT_EQ(s.mover, door);
    EXPECT_EQ(s.ray, door);
    EXPECT_NEAR(s.plain.value_or(-1), 0.1f, 1e-3f);
    EXPECT_GT(s.faces, 0u);

    world.insert(door, coll::ColliderDisabled{});
    EXPECT_TRUE(cw.disabled(door));
    s = nearest();
    EXPECT_EQ(s.mover, kB) << "sweeps pass through to the box behind";
    EXPECT_EQ(s.body, kB);
    EXPECT_EQ(s.ray, kB);
    EXPECT_EQ(s.normal, kB);
    EXPECT_NEAR(s.plain.value_or(-1), 0.3f, 1e-3f);
    EXPECT_EQ(s.faces, 0u);
    // A collider rebuilt while switched off stays off.
    cw.remove_entity(door);
    cw.add_mesh(door, built(wall_x(1.0f)));
    EXPECT_EQ(nearest().mover, kB);

    world.remove<coll::ColliderDisabled>(door);
    EXPECT_EQ(nearest().mover, door);
    world.insert(door, coll::ColliderDisabled{});
    world.despawn(door);
    EXPECT_FALSE(cw.disabled(door)) << "a despawned entity leaves the set";
}
