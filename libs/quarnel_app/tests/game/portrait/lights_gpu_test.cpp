// The two booth light buffers, made once the render device exists, and their rig-palette mirrors.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {
namespace {

// The test makes no buffer and asks for no variant itself: starting the app has to fill both rigs,
// their mirrors and the booth map.
TEST(BoothLightsGpu, BothRigsGetTheirLabelledBufferAndAMirror) {
    engine::App app;
    booth_testing::start_portrait_gpu_app(app);
    ASSERT_TRUE(app.world().res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    const light::BoothLight& light = *app.world().res<light::BoothLight>();
    // These two checks stop the test on a null buffer, because label() is called through the
    // pointers below.
    ASSERT_TRUE(light.portrait().light);
    ASSERT_TRUE(light.model_pane().light);
    EXPECT_EQ(light.portrait().light->label(), "game_portrait_light");
    EXPECT_EQ(light.model_pane().light->label(), "game_model_pane_light");
    // The mirrors go by their own short names, "portrait" and "pane", not by the buffer labels.
    const auto* mirrors = app.world().res<quarnel_world::rig_palette::RigPaletteMirrors>();
    ASSERT_NE(mirrors, nullptr);
    EXPECT_TRUE(mirrors->buffers.contains("portrait"));
    EXPECT_TRUE(mirrors->buffers.contains("pane"));
    // This is an exact count, so adding or removing a booth means changing the number.
    EXPECT_EQ(app.world().res<Booths>()->map.size(), 20u);
}

}  // namespace
}  // namespace quarnel_app::portrait
