// The pre-game scene's own light buffer on the headless driver: made once from the render device the
// portrait plug-in hands over, and mirrored under the scene's key.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/game/portrait/glue_scene.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::portrait::glue_booth {
namespace {

TEST(GlueSceneGpu, TheSceneLightIsMadeOnceAndMirroredUnderItsKey) {
    engine::App app;
    booth_testing::start_portrait_gpu_app(app);
    ASSERT_TRUE(app.world().res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    const SceneDevice* device = app.world().res<SceneDevice>();
    ASSERT_TRUE(device && device->device) << "the portrait plug-in hands the scene its render device";

    CreateScene scene;
    GlueSceneMemo memo;
    ASSERT_TRUE(ensure_scene_light(scene, device, memo));
    ASSERT_TRUE(scene.light && scene.light->valid());
    EXPECT_EQ(scene.light->label(), "game_create_scene_light");
    EXPECT_EQ(scene.light->size(), 7315792u) << "the whole light layout, like the shared buffer";
    const auto first = scene.light;
    ASSERT_TRUE(ensure_scene_light(scene, device, memo));
    EXPECT_EQ(scene.light, first) << "made once";

    quarnel_world::rig_palette::RigPaletteMirrors palettes;
    quarnel_world::model_mat::InstanceTintMirrors tints;
    quarnel_world::mat_anim_table::MatAnimMirrors mat_anims;
    palettes.buffers.emplace(std::string(kGlueSceneKey), nullptr);
    register_scene_mirrors(scene, device, {&palettes, &tints, &mat_anims});
    for (const auto* buffers : {&palettes.buffers, &tints.buffers, &mat_anims.buffers}) {
        ASSERT_TRUE(buffers->contains(std::string(kGlueSceneKey)));
        EXPECT_NE(buffers->at(std::string(kGlueSceneKey)), nullptr) << "an older entry is replaced";
    }
    // A write through the mirror lands in the scene light without an error.
    const std::array<std::byte, 16> row{};
    palettes.buffers.at(std::string(kGlueSceneKey))->write(0, row);
}

}  // namespace
}  // namespace quarnel_app::portrait::glue_booth
