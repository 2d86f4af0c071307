// The exterior cull: window frusta (with the far side of an infinite projection), the gate's
// admission of boxes and spheres, and the system over scenery and units with and without the
// draw election.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace quarnel_world::wmo_portal::exterior_cull;
using quarnel_world::liquid::LiquidSurface;
using quarnel_world::world_unit::WorldUnit;
using namespace wmo_portal_test;

glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
// Centre and half extents, a cube one unit wide: placed at z = -0.05 it spans -0.55 to 0.45 and so
// reaches past the near plane at -0.1.
const engine::Aabb UNIT_BOX{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};

// The camera at the origin looking down -Z with a square 90-degree view and no far plane.
CameraView origin_camera() { return {glm::mat4(1.0f), square_projection().clip_from_view()}; }

TEST(ExteriorFrusta, WindowsCropTheViewAndTheFarSideNeverExcludes) {
    const glm::mat4 c = origin_camera().clip_from_world();
    const Frustum view = frustum_of(c);
    // A comparison with NaN is false, so a plane test that rejects only on a true comparison lets
    // this side pass. The case at z = -2e6 below checks that result.
    EXPECT_TRUE(std::isnan(view.planes[5].x));  // the depth row of an infinite projection
    // A window is min x, min y, max x, max y in normalized device coordinates, so this one keeps
    // screen x from -1 to 0.
    const Frustum left_half = window_frustum({-1, -1, 0, 1}, c);
    struct Case {
        glm::vec3 where;
        bool in_view, in_left;
    };
    // With a 90-degree view the side planes lie at |x| = depth. At depth 10 the view reaches x =
    // -10, so a box at -20, whose near edge is -19.5, is out. The one at x = 5 starts at 4.5, in
    // view but right of the window's edge at x = 0.
    const Case cases[] = {
        {{-5, 0, -10}, true, true},
        {{5, 0, -10}, true, false},
        {{-5, 0, 10}, false, false},          // behind
        {{-1e6f, 0, -2e6f}, true, true},      // however far
        {{-20, 0, -10}, false, false},        // beyond the left side
        {{-0.3f, 0, -10}, true, true},        // straddling the window's right edge
        {{0, 0, -0.05f}, true, true},         // reaching over the near plane
        {{0, 0, 0.6f}, false, false},         // wholly behind the near plane
    };
    for (const auto& k : cases) {
        EXPECT_EQ(box_meets(view, at(k.where), UNIT_BOX), k.in_view) << k.where.x << " " << k.where.z;
        EXPECT_EQ(box_meets(left_half, at(k.where), UNIT_BOX), k.in_left) << k.where.x << " " << k.where.z;
    }
    // The full-screen window is the view itself.
    const Frustum full = window_frustum({-1, -1, 1, 1}, c);
    // Stops before plane 5, which is NaN in the view and would fail any nearness check.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(full.planes[i][k], view.planes[i][k], 1e-6f);
}

TEST(ExteriorGateTest, OpenEmptyNarrowAndSpheres) {
    const auto cam = origin_camera();
    // Default windows hold no list at all, which means no restriction. That differs from the empty
    // list used next, which means nothing outside can be seen.
    EXPECT_TRUE(ExteriorGate::build(ExteriorWindows{}, cam).open());
    // Without a camera there is nothing to build frusta from, so the gate stays open even for an
    // empty list.
    EXPECT_TRUE(ExteriorGate::build(ExteriorWindows{std::vector<NdcRect>{}}, std::nullopt).open());

    const auto none = ExteriorGate::build(ExteriorWindows{std::vector<NdcRect>{}}, cam);
    EXPECT_FALSE(none.open());
    EXPECT_FALSE(none.admits(at({0, 0, -10}), UNIT_BOX));
    EXPECT_TRUE(none.admits(at({0, 0, -10}), std::nullopt));  // unbounded stays

    // A window 0.01 wide is dropped, though its frustum alone would admit the box.
    const NdcRect sliver{-0.005f, -1, 0.005f, 1};
    const auto narrow = ExteriorGate::build(ExteriorWindows{std::vector<NdcRect>{sliver}}, cam);
    // The list must be present though empty: a missing one would not show that the sliver was
    // dropped. The assertion also guards the dereference that follows.
    ASSERT_TRUE(narrow.frusta);
    EXPECT_TRUE(narrow.frusta->empty());
    EXPECT_TRUE(box_meets(window_frustum(sliver, cam.clip_from_world()), at({0, 0, -10}), UNIT_BOX));

    const auto left = ExteriorGate::build(ExteriorWindows{std::vector<NdcRect>{{-1, -1, 0, 1}}}, cam);
    // The window's right edge is the plane x = 0 through the eye. The centre is 0.2 past it,
    // within the radius of 0.5, while the next sphere is 3 past it.
    EXPECT_TRUE(left.admits_sphere({0.2f, 0, -10}, 0.5f));  // straddles the window's edge
    EXPECT_FALSE(left.admits_sphere({3, 0, -10}, 0.5f));
}

// The claim has two levels: no claim prints "absent", a claim holding no room prints "outdoors",
// and a room prints its group. The bound is the length of the half extents, so (3, 4, 0) gives
// r5.0. Positions keep one decimal, and the exact tie 2.25 rounds to the even digit, 2.2.
TEST(CullBodyLine, Forms) {
    const engine::Entity e{4, 1};
    EXPECT_EQ(cull_body_line(e, "unelected", {1, 2.25f, -3}, std::nullopt, std::nullopt, true),
              "CULL_BODY 4v1 unelected admitted=true claim=absent bound=none pos=[1.0,2.2,-3.0]");
    EXPECT_EQ(cull_body_line(e, "outdoor", {0, 0, 0}, std::optional<WmoRoom>{}, glm::vec3(3, 4, 0), false),
              "CULL_BODY 4v1 outdoor admitted=false claim=outdoors bound=r5.0 pos=[0.0,0.0,0.0]");
    EXPECT_EQ(cull_body_line(e, "in-room", {0, 0, 0}, std::optional<WmoRoom>{WmoRoom{e, 2}}, glm::vec3(0), true),
              "CULL_BODY 4v1 in-room admitted=true claim=g2 bound=r0.0 pos=[0.0,0.0,0.0]");
}

// A world with one building and a camera at the origin looking along -Z, so z = -10 is ahead and z
// = 10 behind. No flood runs here; the tests supply its results by hand and run only the cull
// system.
struct Cull : ::testing::Test {
    engine::World w;
    engine::Entity placement;

    Cull() {
        w.init_resource<ExteriorCullVerdict>();
        auto& models = w.init_resource<engine::Assets<WmoModel>>();
        auto inst = WmoPortalInstance::spawned({}, models.add(building()), 4);
        // Stands for a flood that reached room 0 alone. The tests of units in rooms depend on
        // these flags.
        inst.visible = {true, false, false, false};
        placement = w.spawn(std::move(inst));
        w.spawn(quarnel_world::view::WorldCamera{}, square_projection(), engine::GlobalTransform{});
    }
    engine::Entity scenery(glm::vec3 p, bool bounded, bool liquid = false) {
        const auto e = w.spawn(ExteriorScene{}, engine::GlobalTransform{at(p)}, engine::Visibility::Inherited);
        if (bounded) w.insert(e, UNIT_BOX);
        if (liquid) w.insert(e, LiquidSurface{});
        return e;
    }
    // A unit carries its bounds inside WorldUnit, not as a separate Aabb component as scenery
    // does. An empty optional makes it unbounded.
    engine::Entity unit(glm::vec3 p, bool bounded = true) {
        return w.spawn(WorldUnit{bounded ? std::optional(UNIT_BOX) : std::nullopt}, engine::GlobalTransform{at(p)},
                       engine::Visibility::Inherited);
    }
    // The entity must have a Visibility, since the result of the lookup is dereferenced unchecked.
    bool hidden(engine::Entity e) { return *w.get<engine::Visibility>(e) == engine::Visibility::Hidden; }
    // Replaces the windows, runs the system once and returns a reference to the world's own
    // verdict, so compare it before the next run.
    const ExteriorCullVerdict& run(ExteriorWindows windows) {
        w.insert_resource(std::move(windows));
        run_once(w, &apply_exterior_cull);
        return *w.res<ExteriorCullVerdict>();
    }
};

TEST_F(Cull, OutdoorsNoSceneryIsHiddenAndElectionHidesUnitsOutOfView) {
    engine::env::ScopedEnv env({});
    const auto ahead = scenery({0, 0, -10}, true), behind = scenery({0, 0, 10}, true, true);
    // The open gate spares scenery behind the camera, but units are still tested against the view
    // itself. The unbounded one has no box to test and stays.
    const auto seen = unit({0, 0, -10}), unseen = unit({0, 0, 10}), unbounded = unit({0, 0, 10}, false);
    const auto& v = run(ExteriorWindows{});
    EXPECT_FALSE(hidden(ahead) || hidden(behind));
    EXPECT_FALSE(hidden(seen));
    EXPECT_TRUE(hidden(unseen));
    EXPECT_FALSE(hidden(unbounded));
    // The first value is nullopt while the windows are unrestricted and 0 for an empty window
    // list. The values are positional, so they must follow the order of the struct's fields.
    EXPECT_EQ(v, (ExteriorCullVerdict{std::nullopt, 0, 2, 0, 0, 2, 1, 1, 0}));
}

TEST_F(Cull, InsideWithoutWindowsOnlyUnboundedSceneryStays) {
    engine::env::ScopedEnv env({});
    const auto bounded = scenery({0, 0, -10}, true, true), unbounded = scenery({0, 0, -10}, false);
    // With no UnitWmoRoom the unit counts as outdoors, and is hidden although it stands straight
    // ahead.
    const auto outdoor = unit({0, 0, -10});
    // Group parts and units are not scenery, whatever they carry.
    const auto part = w.spawn(ExteriorScene{}, WmoGroupVis{}, engine::GlobalTransform{at({0, 0, 10})}, UNIT_BOX,
                              engine::Visibility::Inherited);
    // Doodad parts too: the model visibility pass decides them.
    const auto doodad = w.spawn(ExteriorScene{}, quarnel_world::model_mat::ModelPart{}, engine::GlobalTransform{at({0, 0, 10})},
                                UNIT_BOX, engine::Visibility::Inherited);
    const auto& v = run(ExteriorWindows{std::vector<NdcRect>{}});
    EXPECT_TRUE(hidden(bounded));
    EXPECT_FALSE(hidden(unbounded));
    EXPECT_TRUE(hidden(outdoor));
    EXPECT_FALSE(hidden(part));
    EXPECT_FALSE(hidden(doodad));
    EXPECT_EQ(v, (ExteriorCullVerdict{0, 0, 2, 1, 1, 1, 1, 1, 1}));

    // Leaving the interior shows it again.
    run(ExteriorWindows{});
    // The system must undo its own hiding: both entities were hidden by the run above and are
    // ahead of the camera, so open windows bring them back.
    EXPECT_FALSE(hidden(bounded));
    EXPECT_FALSE(hidden(outdoor));
}

TEST_F(Cull, UnitsInRoomsFollowTheFloodUnderTheElection) {
    using interior::UnitWmoRoom;
    // All three share one spot in view, so only their rooms can make the results differ. With no
    // windows, a unit without a room would be hidden here.
    const auto in_seen = unit({0, 0, -10}), in_unseen = unit({0, 0, -10}), next_to_seen = unit({0, 0, -10});
    w.insert(in_seen, UnitWmoRoom{WmoRoom{placement, 0}, {}, 0});
    w.insert(in_unseen, UnitWmoRoom{WmoRoom{placement, 3}, {}, 0});     // no portal to a flooded group
    w.insert(next_to_seen, UnitWmoRoom{WmoRoom{placement, 1}, {}, 0});  // a door into the flooded room
    {
        engine::env::ScopedEnv env({});
        run(ExteriorWindows{std::vector<NdcRect>{}});
        EXPECT_FALSE(hidden(in_seen));
        EXPECT_TRUE(hidden(in_unseen));
        EXPECT_FALSE(hidden(next_to_seen));
    }
    // Any value switches the election off, one that is not text too.
    for (const char* value : {"1", "", "\xff"}) {
        engine::env::ScopedEnv env({{"QUARNEL_NO_DRAW_ELECTION", value}});
        w.insert_resource(ExteriorWindows{std::vector<NdcRect>{}});
        run_once(w, &apply_exterior_cull);
        EXPECT_FALSE(hidden(in_unseen)) << value;
        // Hides the unit again so that the next value has to show it afresh. Otherwise later
        // passes would succeed even if the system left it alone.
        w.insert(in_unseen, engine::Visibility::Hidden);
    }
}

TEST(ExteriorCullPlugin, TheTraceFollowsThePresenceOfItsVariable) {
    quarnel_fixtures::expect_switch_test("QUARNEL_CULL_TRACE", quarnel_fixtures::SwitchTest::Presence, [] {
        // Each call builds a new App, because the variable takes effect while the plugin is built.
        // The presence of the CullTrace resource then tells whether the trace is on.
        engine::App app;
        ExteriorCullPlugin{}.build(app);
        return app.world().res<CullTrace>() != nullptr;
    });
}

}  // namespace
