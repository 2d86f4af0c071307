// Flood results on placements and meshes: drawn and fogged groups, admission, room visibility
// through portals, the write-back's change rule, the outdoor windows and the plug-in's resources.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/wmo_portal/plugin.hpp"
#include "quarnel_world/wmo_portal/room_vis.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

using namespace quarnel_world::wmo_portal;

WmoGroupVis mesh(engine::Entity inst, std::vector<uint16_t> groups) {
    return {inst, std::make_shared<const std::vector<uint16_t>>(std::move(groups))};
}

TEST(WmoGroupVisTest, DrawnAndFoggedByGroupList) {
    WmoPortalInstance inst;
    inst.visible = {false, true, false};
    inst.interior_fog = {true, false};
    const engine::Entity e{};
    struct Case {
        std::vector<uint16_t> groups;
        bool drawn, fogged;
    } cases[] = {
        {{}, false, false},      // empty list: never drawn, never fogged
        {{0}, false, true},
        {{1}, true, false},
        {{0, 2}, false, true},
        {{2, 1}, true, false},
        {{3}, true, false},      // past `visible`: drawn; past `interior_fog`: not fogged
        {{2}, false, false},
    };
    for (const auto& c : cases) {
        auto v = mesh(e, c.groups);
        EXPECT_EQ(v.drawn_by(inst), c.drawn) << ::testing::PrintToString(c.groups);
        EXPECT_EQ(v.interior_fogged_by(inst), c.fogged) << ::testing::PrintToString(c.groups);
    }
    EXPECT_FALSE((WmoGroupVis{e, nullptr}.drawn_by(inst)));

    EXPECT_TRUE(room_admits(nullptr, nullptr));
    auto hidden = mesh(e, {0});
    EXPECT_FALSE(room_admits(&hidden, nullptr));
    EXPECT_FALSE(room_admits(&hidden, &inst));
    auto shown = mesh(e, {1});
    EXPECT_TRUE(room_admits(&shown, &inst));
}

TEST(WmoPortalInstanceTest, StoreReportsOnlyRealChanges) {
    auto inst = WmoPortalInstance::spawned({}, {}, 3);
    EXPECT_EQ(inst.visible, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(inst.group_liquid, (std::vector<uint8_t>{255, 255, 255}));

    EXPECT_TRUE(inst.store({true, false, false}, {false, false, false}));
    EXPECT_EQ(inst.ever_visible, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(inst.store({true, false, false}, {false, false, false}));  // same frame again
    EXPECT_TRUE(inst.store({false, false, true}, {false, false, false}));
    EXPECT_EQ(inst.ever_visible, (std::vector<bool>{true, false, true}));  // sticky
    EXPECT_TRUE(inst.store({false, false, true}, {false, false, true}));  // fog alone changed

    // The model grew a group: the sticky list restarts at the right length.
    EXPECT_TRUE(inst.store({false, false, false, false}, {false, false, false, false}));
    EXPECT_EQ(inst.ever_visible, (std::vector<bool>(4, false)));
}

struct RoomVis : ::testing::Test {
    engine::World w;
    engine::Assets<WmoModel> models;
    engine::Entity placement;
    void SetUp() override {
        // Groups 0 and 1 share a portal; group 2 leads only to group 3 and to no group at all;
        // group 4's references reach past the table.
        WmoModel m;
        m.groups.resize(5);
        m.portal_refs = {{0, 1, 1}, {0, 0, -1}, {1, 3, 1}, {2, 0xFFFF, 1}};
        m.groups[0].portal_start = 0, m.groups[0].portal_count = 1;
        m.groups[1].portal_start = 1, m.groups[1].portal_count = 1;
        m.groups[2].portal_start = 2, m.groups[2].portal_count = 1;
        m.groups[3].portal_start = 2, m.groups[3].portal_count = 0;
        m.groups[4].portal_start = 3, m.groups[4].portal_count = 2;
        auto inst = WmoPortalInstance::spawned({}, models.add(std::move(m)), 5);
        inst.visible = {true, false, false, false, false};
        placement = w.spawn(std::move(inst));
    }
    bool seen(uint16_t g) { return room_vis::room_pvs_visible(WmoRoom{placement, g}, w, &models); }
};

TEST_F(RoomVis, FloodedOrNextToAFloodedGroup) {
    EXPECT_TRUE(seen(0));   // flooded
    EXPECT_TRUE(seen(1));   // portal to flooded group 0
    EXPECT_FALSE(seen(2));  // its one portal leads to hidden group 3
    EXPECT_FALSE(seen(3));  // no portals at all
    EXPECT_TRUE(seen(4));   // references past the table
    EXPECT_TRUE(seen(9));   // beyond the visible list

    auto& inst = *w.get_mut<WmoPortalInstance>(placement);
    inst.visible.resize(3);  // group 3 past the list now counts as seen, so 2 shows through it
    EXPECT_TRUE(seen(2));
}

TEST_F(RoomVis, UnknownRoomsCountAsSeen) {
    EXPECT_TRUE(room_vis::room_pvs_visible(std::nullopt, w, &models));
    EXPECT_TRUE(room_vis::room_pvs_visible(WmoRoom{placement, 3}, w, nullptr));  // no model store
    engine::Assets<WmoModel> loading;
    EXPECT_TRUE(room_vis::room_pvs_visible(WmoRoom{placement, 3}, w, &loading));
    w.despawn(placement);
    EXPECT_TRUE(seen(3));
}

TEST(ExteriorWindowsTest, ClaimDecidesAndTextForm) {
    EXPECT_TRUE(ExteriorWindows{}.unrestricted());
    EXPECT_EQ(ExteriorWindows::from_claim(std::nullopt, {{0, 0, 1, 1}}).text(), "Unrestricted");
    const InteriorClaim claim{{engine::Entity{}, 2}, false};
    auto none = ExteriorWindows::from_claim(claim, {});
    ASSERT_NE(none.windows(), nullptr);
    EXPECT_TRUE(none.windows()->empty());
    EXPECT_EQ(none.text(), "Windows([])");
    EXPECT_EQ(ExteriorWindows::from_claim(claim, {{-1, -0.5f, 0.25f, 1}, {0, 0, 1, 1}}).text(),
              "Windows([[-1.0, -0.5, 0.25, 1.0], [0.0, 0.0, 1.0, 1.0]])");
}

TEST(WmoPortalPluginTest, ResourcesAndVisChain) {
    engine::App app;
    app.add_plugin(WmoPortalPlugin{});
    auto& w = app.world();
    ASSERT_NE(w.res<CameraInteriorClaim>(), nullptr);
    EXPECT_FALSE(w.res<CameraInteriorClaim>()->claim);
    EXPECT_TRUE(w.res<ExteriorWindows>()->unrestricted());
    EXPECT_FALSE(w.res<CameraWmoFog>()->target);
    EXPECT_FALSE(w.res<WmoCullProbe>()->request);

    auto e = w.spawn(engine::ViewVisibility{}, engine::InheritedVisibility{true});
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    auto handle = cmds.entity(e);
    EXPECT_EQ(vis_chain_only(handle).id(), e);
    q.apply(w);
    EXPECT_EQ(w.get<engine::ViewVisibility>(e), nullptr);
    EXPECT_NE(w.get<engine::InheritedVisibility>(e), nullptr);
}

TEST(WmoAxes, FileAndLocalRoundTrip) {
    const glm::vec3 f{1, 2, 3};
    EXPECT_EQ(file_to_local(f), glm::vec3(-2, 3, -1));
    EXPECT_EQ(local_to_file(file_to_local(f)), f);
}

}  // namespace
