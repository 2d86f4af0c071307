// The per-frame portal flood over the test building: seeding under the camera, the windows to the
// yard and the yard seen back in through them, the groups drawn whenever in view, the camera claim
// with its fog, the first claim winning, buildings without portals, and quiet frames.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/plugin.hpp"
#include "quarnel_world/wmo_portal/pvs.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace wmo_portal_test;
using Bools = std::vector<bool>;

struct Frame : ::testing::Test {
    engine::World w;
    engine::Assets<WmoModel>* models = nullptr;
    engine::Entity camera;

    Frame() {
        models = &w.init_resource<engine::Assets<WmoModel>>();
        w.init_resource<CameraInteriorClaim>();
        w.init_resource<ExteriorWindows>();
        w.init_resource<CameraWmoFog>();
        w.init_resource<WmoCullProbe>();
    }
    engine::Entity place(WmoModel m) {
        const size_t n = m.groups.size();
        return w.spawn(WmoPortalInstance::spawned({}, models->add(std::move(m)), n));
    }
    void look_from(glm::vec3 file, bool turned = false) {
        if (camera == engine::Entity{}) camera = w.spawn(quarnel_world::view::WorldCamera{}, square_projection(), camera_at(file, turned));
        else *w.get_mut<engine::GlobalTransform>(camera) = camera_at(file, turned);
        run_once(w, &compute_wmo_pvs);
    }
    const WmoPortalInstance& inst(engine::Entity e) { return *w.get<WmoPortalInstance>(e); }
    const std::optional<InteriorClaim>& claim() { return w.res<CameraInteriorClaim>()->claim; }
    const ExteriorWindows& windows() { return *w.res<ExteriorWindows>(); }
};

TEST_F(Frame, InsideTheRoomTheWindowShowsTheYardAndClaimsTheCamera) {
    const auto b = place(building());
    look_from({2, 0, 2});
    // The door and the window from the room; group 3 through the camera's own frustum.
    EXPECT_EQ(inst(b).visible, (Bools{true, true, true, true}));
    EXPECT_EQ(inst(b).interior_fog, (Bools{true, true, false, false}));
    EXPECT_EQ(inst(b).ever_visible, (Bools{true, true, true, true}));
    ASSERT_TRUE(claim());
    EXPECT_EQ(*claim(), (InteriorClaim{{b, 0}, true}));
    // The window y 1..4, z 0..3 seen from 8 yards: screen x = -y / 8, y = (z - 2) / 8.
    ASSERT_NE(windows().windows(), nullptr);
    ASSERT_EQ(windows().windows()->size(), 1u);
    const auto r = windows().windows()->front();
    EXPECT_NEAR(r[0], -0.5f, 1e-5f);
    EXPECT_NEAR(r[1], -0.25f, 1e-5f);
    EXPECT_NEAR(r[2], -0.125f, 1e-5f);
    EXPECT_NEAR(r[3], 0.125f, 1e-5f);
    EXPECT_EQ(w.res<WmoCullProbe>()->eye, world_of({2, 0, 2}));

    // Facing the back wall: nothing through the portals, group 3 out of view, the claim stays.
    look_from({2, 0, 2}, true);
    EXPECT_EQ(inst(b).visible, (Bools{true, false, false, false}));
    EXPECT_EQ(*claim(), (InteriorClaim{{b, 0}, false}));
    EXPECT_EQ(windows(), ExteriorWindows{std::vector<NdcRect>{}});
    EXPECT_EQ(inst(b).ever_visible, (Bools{true, true, true, true}));  // sticky
}

TEST_F(Frame, OutdoorsTheExteriorGroupsSeedAndNothingClaims) {
    const auto b = place(building());
    // In the yard looking back at the window: the room through it, not the back room behind the door.
    look_from({25, 2.5f, 2}, true);
    EXPECT_EQ(inst(b).visible, (Bools{true, false, true, false}));
    EXPECT_EQ(inst(b).interior_fog, (Bools{false, false, false, false}));
    EXPECT_FALSE(claim());
    EXPECT_TRUE(windows().unrestricted());
    // Turned away from the building, the yard is still seeded (the engine's own frustum culls its
    // meshes), and group 3 ahead is drawn.
    look_from({25, 2.5f, 2});
    EXPECT_EQ(inst(b).visible, (Bools{false, false, true, true}));
}

TEST_F(Frame, GroupDrawnWheneverInViewNeedsTheFrustum) {
    auto m = building();
    m.groups[3].bounds_min = {40, 50, 0};  // left of the view, beyond its 45 degrees
    m.groups[3].bounds_max = {45, 54, 3};
    const auto b = place(std::move(m));
    look_from({2, 0, 2});
    EXPECT_FALSE(inst(b).visible[3]);
}

TEST_F(Frame, CameraFogFromTheClaimedGroupOrAcrossItsPortal) {
    using Fog = quarnel_formats::models::wmo::root::WmoFog;
    auto m = building();
    Fog base;
    base.fog_color = 0xFF0000, base.fog_end = 100, base.fog_start_factor = 0.5f;
    Fog near = base;
    near.fog_color = 0x0000FF, near.fog_end = 40, near.inner_radius = 50, near.outer_radius = 60;
    m.fogs = {base, near};
    m.groups[0].fog_ids = {1, 0, 0, 0};
    const auto b = place(std::move(m));
    look_from({2, 0, 2});
    EXPECT_EQ(w.res<CameraWmoFog>()->target, (WmoFogTarget{{0, 0, 1}, 40, 0.5f}));

    // Standing in the door with the back room as the primary group: a 0x40 group takes the fog of
    // the room across the portal, unless that room is exterior or 0x40 itself.
    auto* model = models->get_mut_untracked(inst(b).model.id());
    model->groups[1].flags = 0x40;
    look_from({10.05f, -2.5f, 2});
    ASSERT_TRUE(claim());
    EXPECT_EQ(claim()->room.group, 1);
    EXPECT_EQ(w.res<CameraWmoFog>()->target, (WmoFogTarget{{0, 0, 1}, 40, 0.5f}));
    model->groups[0].flags = 0x8;
    look_from({10.05f, -2.5f, 2});
    ASSERT_TRUE(claim());
    EXPECT_FALSE(w.res<CameraWmoFog>()->target);
}

TEST_F(Frame, FirstPlacementInQueryOrderClaims) {
    const auto first = place(building());
    const auto second = place(building());
    look_from({2, 0, 2});
    EXPECT_EQ(claim()->room.instance, first);
    EXPECT_EQ(inst(second).visible, inst(first).visible);  // the second still floods
}

TEST_F(Frame, BuildingWithoutPortalsIsDrawnWholeAndNeverClaims) {
    auto m = building();
    m.portal_refs.clear();
    const auto b = place(std::move(m));
    w.get_mut<WmoPortalInstance>(b)->visible = {false, true, false, false};
    w.get_mut<WmoPortalInstance>(b)->interior_fog = {true, false, false, false};
    look_from({2, 0, 2});
    EXPECT_EQ(inst(b).visible, (Bools{true, true, true, true}));
    EXPECT_EQ(inst(b).interior_fog, (Bools{false, false, false, false}));
    EXPECT_FALSE(claim());
}

TEST_F(Frame, WithoutACameraNothingIsWrittenAndWithoutPlacementsAllResets) {
    const InteriorClaim stale{{engine::Entity{9, 0}, 1}, true};
    w.insert_resource(CameraInteriorClaim{stale});
    w.insert_resource(ExteriorWindows{std::vector<NdcRect>{}});
    w.insert_resource(CameraWmoFog{WmoFogTarget{}});
    run_once(w, &compute_wmo_pvs);
    EXPECT_EQ(claim(), stale);
    EXPECT_FALSE(windows().unrestricted());
    EXPECT_TRUE(w.res<CameraWmoFog>()->target);
    look_from({2, 0, 2});
    EXPECT_FALSE(claim());
    EXPECT_TRUE(windows().unrestricted());
    EXPECT_FALSE(w.res<CameraWmoFog>()->target);
}

TEST_F(Frame, AMissingModelKeepsTheOldLists) {
    WmoPortalInstance loading = WmoPortalInstance::spawned({}, engine::Handle<WmoModel>{}, 4);
    loading.visible = {false, true, false, true};
    const auto b = w.spawn(loading);
    look_from({2, 0, 2});
    EXPECT_EQ(inst(b).visible, (Bools{false, true, false, true}));
}

// The flood as the plug-in runs it: quiet frames leave the instance and resources unmarked.
TEST(WmoPortalPlugin, QuietFramesMarkNothing) {
    engine::App app;
    app.add_plugin(WmoPortalPlugin{});
    auto& w = app.world();
    auto& models = w.init_resource<engine::Assets<WmoModel>>();
    auto m = building();
    const size_t n = m.groups.size();
    w.spawn(WmoPortalInstance::spawned({}, models.add(std::move(m)), n));
    w.spawn(quarnel_world::view::WorldCamera{}, square_projection(), camera_at({2, 0, 2}));
    int instance_changes = 0, claim_changes = 0, window_changes = 0;
    app.add_systems(engine::Update,
                    engine::system("watch",
                                   [&](engine::Query<const WmoPortalInstance&, engine::Changed<WmoPortalInstance>> q,
                                       engine::Res<CameraInteriorClaim> claim, engine::Res<ExteriorWindows> windows) {
                                       instance_changes += int(q.count());
                                       claim_changes += claim.is_changed();
                                       window_changes += windows.is_changed();
                                   })
                        .after(WmoPvsSet));
    app.update();
    app.update();
    app.update();
    EXPECT_EQ(instance_changes, 1);
    EXPECT_EQ(claim_changes, 1);
    EXPECT_EQ(window_changes, 1);
    EXPECT_TRUE(w.res<CameraInteriorClaim>()->claim);
}

}  // namespace
