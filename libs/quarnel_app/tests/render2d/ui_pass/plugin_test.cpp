// The quad material event count of the frame's last stage: silent unless its switch is exactly "1",
// a line for each of the first 100 modifications of a process, and one summary line a frame.
#include "quarnel_app/render2d/ui_pass/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pass {
namespace {

using quarnel_fixtures::log_lines_with;
using Event = engine::AssetEvent<UiQuadMaterial>;

class MaterialEvents : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_ring_capacity(400);
        engine::log::clear_recent();
        engine::init_asset<UiQuadMaterial>(w);
        engine::init_asset<engine::Image>(w);
        count = w.register_system("count_material_events", &count_material_events);
    }
    void TearDown() override { engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY); }

    engine::Assets<UiQuadMaterial>& materials() { return *w.res_mut<engine::Assets<UiQuadMaterial>>(); }
    // One frame: the store's events become messages, then the system reads them.
    void frame() {
        engine::asset_upkeep<UiQuadMaterial>(w);
        ASSERT_TRUE(w.run_system(count));
        w.res_mut<engine::Messages<Event>>()->update();
    }

    engine::World w;
    engine::SystemId count;
};

TEST_F(MaterialEvents, SwitchedOffLogsNothingAndLeavesNoBacklog) {
    const engine::Handle<UiQuadMaterial> m = materials().add(UiQuadMaterial{});
    {
        engine::env::ScopedEnv env({{"QUARNEL_UI_COST", "true"}});
        for (int i = 0; i < 5; ++i) materials().get_mut(m);
        frame();
        EXPECT_EQ(log_lines_with("[ui-mat]"), 0u);
    }
    // Switched on later: the events of the silent frames were read and are not counted now.
    engine::env::ScopedEnv env({{"QUARNEL_UI_COST", "1"}});
    frame();
    EXPECT_EQ(log_lines_with("[ui-mat]"), 0u);
}

TEST_F(MaterialEvents, CountsEveryEventButNamesOnlyTheFirstHundredModifications) {
    engine::env::ScopedEnv env({{"QUARNEL_UI_COST", "1"}});
    engine::Assets<engine::Image>& images = *w.res_mut<engine::Assets<engine::Image>>();
    const engine::UntypedAssetId at = images.provider()->reserve();
    UiQuadMaterial textured;
    textured.quad_texture = engine::Handle<engine::Image>(images.provider()->strong(at, "Interface\\Icons\\Gem.blp"),
                                                          engine::AssetId<engine::Image>::from_untyped(at));
    const engine::Handle<UiQuadMaterial> a = materials().add(textured);
    engine::Handle<UiQuadMaterial> b = materials().add(UiQuadMaterial{});
    materials().queue_event({Event::LoadedWithDependencies, a.id()});  // passed over
    for (int i = 0; i < 60; ++i) materials().get_mut(a);
    for (int i = 0; i < 39; ++i) materials().get_mut(b);
    frame();
    EXPECT_EQ(log_lines_with("[ui-mat] added=2 modified=99 unused=0"), 1u);
    EXPECT_EQ(log_lines_with("[ui-mat] modified " + debug_form(a.id()) + " texture=Some(\"Interface\\\\Icons\\\\Gem.blp\")"), 60u);
    EXPECT_EQ(log_lines_with("[ui-mat] modified " + debug_form(b.id()) + " texture=None"), 39u);

    // The 100th modification has a line; the 101st and later are only counted.
    engine::log::clear_recent();
    for (int i = 0; i < 3; ++i) materials().get_mut(b);
    frame();
    EXPECT_EQ(log_lines_with("[ui-mat] modified "), 1u);
    EXPECT_EQ(log_lines_with("[ui-mat] added=0 modified=3 unused=0"), 1u);

    // The last handle of b goes: its store reports it unused, then removed.
    engine::log::clear_recent();
    b = {};
    frame();
    EXPECT_EQ(log_lines_with("[ui-mat] added=0 modified=0 unused=2"), 1u);

    // A frame without events has no summary.
    engine::log::clear_recent();
    frame();
    EXPECT_EQ(log_lines_with("[ui-mat]"), 0u);
}

TEST(PlayerUiPlugin, CountsMaterialEventsInTheLastStage) {
    engine::env::ScopedEnv env({{"QUARNEL_UI_COST", "1"}});
    engine::log::clear_recent();
    engine::App app;
    app.add_plugin(engine::AssetPlugin{});
    engine::init_asset<engine::Image>(app);
    engine::init_asset<engine::Mesh>(app);
    app.add_plugin(PlayerUiPlugin{});
    app.update();
    ASSERT_TRUE(app.world().res<UiMeshCost>());
    const engine::Handle<UiQuadMaterial> m = app.world().res_mut<engine::Assets<UiQuadMaterial>>()->add(UiQuadMaterial{});
    app.update();
    app.update();
    EXPECT_EQ(log_lines_with("[ui-mat] added=1 modified=0 unused=0"), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_pass
