// The tile rig and the atlas dump on the headless GL driver: the light slots' buffers and their
// mirror entries, and a 16-bit float target read back through the engine into an sRGB PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/game/ui_models/dump.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::ui_models {
namespace {

namespace rp = quarnel_world::rig_palette;
namespace mat = quarnel_world::mat_anim_table;

// The tile rig's share of the plug-in: the device for the light slots and the start-up.
struct TileRigTestPlugin final : engine::Plugin {
    std::string name() const override { return "tile rig test"; }
    // The mirrors and UiModelTiles have to exist before the first update: Update already runs
    // dump_atlas in that frame, when no test has filled in an atlas yet.
    void build(engine::App& app) override {
        app.init_resource<rp::RigPaletteMirrors>();
        app.init_resource<mat::MatAnimMirrors>();
        app.init_resource<UiModelTiles>();
        app.add_systems(engine::Startup, engine::system<&setup_tiles>("quarnel_app::ui_models::setup_tiles"));
        app.add_systems(engine::Update, engine::system<&dump_atlas>("quarnel_app::ui_models::dump_atlas"));
    }
    void finish(engine::App& app) override { provide_tile_device(app); }
};

// The single update runs the Startup schedule, so setup_tiles has made the rig's first light slot
// by the time a test looks at it. Anything a test sets after this call is seen from the second
// frame on.
void start(engine::App& app) {
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(16, 8)));
    app.add_plugin(engine::TimePlugin{});
    app.add_plugin(TileRigTestPlugin{});
    app.update();
}

TEST(TileRigGpu, EachSlotGetsItsLabelledBufferUnderItsNameInBothMirrors) {
    engine::App app;
    start(app);
    // Checked before the rig is touched, because TileRig is dereferenced below without a null
    // check of its own.
    ASSERT_TRUE(app.world().res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    const TileDevice* device = app.world().res<TileDevice>();
    ASSERT_TRUE(device && device->device);
    TileRig& rig = *app.world().res_mut<TileRig>();
    ASSERT_EQ(rig.lights.size(), 1u);
    ASSERT_TRUE(rig.lights[0].buffer);
    EXPECT_EQ(rig.lights[0].buffer->label(), "game_ui_model_light");

    TileLightKey fog = default_tile_light_key();
    // Only the fog differs from the default key, which is enough to keep slot_for from answering
    // slot 0 again: it opens slot 1.
    fog.fog = ModelFog{0xFF808080u, 2.0f, 30.0f, true};
    auto& palettes = *app.world().res_mut<rp::RigPaletteMirrors>();
    auto& mat_anims = *app.world().res_mut<mat::MatAnimMirrors>();
    EXPECT_EQ(rig.slot_for(fog, TileLightTargets{device->device, &palettes, &mat_anims}), 1u);
    ASSERT_TRUE(rig.lights[1].buffer);
    // Both slots may carry the same label, so the GL names are what proves that they do not share
    // one buffer.
    EXPECT_NE(rig.lights[1].buffer->gl_name(), rig.lights[0].buffer->gl_name());
    // Slot 0 registers under the bare name and slot 1 under the name with its index appended. Two
    // keys were used, so no entry with the suffix _2 may exist.
    for (const char* name : {"ui_models", "ui_models_1"}) {
        EXPECT_TRUE(palettes.buffers.contains(name)) << name;
        EXPECT_TRUE(mat_anims.buffers.contains(name)) << name;
    }
    EXPECT_FALSE(palettes.buffers.contains("ui_models_2"));
}

TEST(TileDumpGpu, AHalfFloatTargetIsReadBackAndSavedAsSrgb) {
    quarnel_app_test::TempDir dir;
    const std::filesystem::path png = dir.path() / "atlas.png";
    // Set before the app starts and declared before it, so the variable outlives the app: locals
    // are destroyed in reverse order.
    engine::env::ScopedEnv env({{"QUARNEL_TILE_DUMP", png.string() + ":0"}});
    engine::App app;
    start(app);
    ASSERT_TRUE(app.world().res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";

    // An 8 × 8 atlas that a camera clears to linear (1, 0.5, 0.25), opaque (the picture reader
    // composes what is transparent), every frame.
    engine::Image target = engine::Image::render_target(8, 8, engine::gpu::Format::RGBA16F);
    // Four channels of 2 bytes make 8 bytes a texel, so 8 * 8 texels take 512 bytes.
    target.data.assign(8 * 8 * 8, 0);
    const engine::Handle<engine::Image> atlas = app.world().res_mut<engine::Assets<engine::Image>>()->add(std::move(target));
    engine::Camera cam;
    cam.order = -10;
    cam.hdr = true;
    cam.msaa = 1;
    cam.target = engine::RenderTarget::to_image(atlas);
    cam.clear = glm::vec4(1.0f, 0.5f, 0.25f, 1.0f);
    // The test spawns nothing to draw, so the clear colour is the whole picture.
    app.world().spawn(cam, engine::Camera3d{}, engine::Projection{}, engine::Transform{}, engine::GlobalTransform{},
                      engine::RenderLayers::only(25));
    {
        // The camera's target and the tiles name the same image; the dump would otherwise have
        // nothing of this camera's to read.
        auto& tiles = *app.world().res_mut<UiModelTiles>();
        tiles.atlas = atlas;
        tiles.width = tiles.height = 8;
    }
    // The read-back needs some frames to arrive, so the loop polls for the file and gives up after
    // 8 updates.
    for (int i = 0; i < 8 && !std::filesystem::exists(png); ++i) app.update();
    ASSERT_TRUE(std::filesystem::exists(png)) << "the capture never arrived";
    const auto picture = quarnel_fixtures::golden::read_png(png);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->w, 8u);
    ASSERT_EQ(picture->h, 8u);
    // Offsets into tightly packed RGB bytes: pixel (4, 4) of the 8 wide picture starts at (4 * 8 +
    // 4) * 3 = 108.
    const size_t corner = 0, middle = (4 * 8 + 4) * 3;
    for (size_t at : {corner, middle}) {
        // The sRGB curve takes linear 0.5 to 0.735, which is 188 of 255, and 0.25 to 0.537, which
        // is 137. Values written without the curve would be near 128 and 64.
        EXPECT_EQ(picture->rgb[at + 0], 255);
        EXPECT_EQ(picture->rgb[at + 1], 188);
        EXPECT_EQ(picture->rgb[at + 2], 137);
    }
    // The file keeps the alpha channel: its header says RGBA (colour type 6).
    std::ifstream in(png, std::ios::binary);
    // A PNG starts with an 8 byte signature, then the IHDR length and tag (8 bytes), width and
    // height (8 bytes) and the bit depth at offset 24, which puts the colour type at offset 25.
    // The vector starts zeroed, so a file that is too short fails the check.
    std::vector<char> head(26);
    in.read(head.data(), 26);
    EXPECT_EQ(head[25], 6);
}

}  // namespace
}  // namespace quarnel_app::ui_models
