// The interface above the world, end to end on the headless driver: the viewer's world over the
// generated fixture installation, the player-UI pass and the text engine, and one overlay writer
// that pushes a solid panel, a textured quad, a tinted round quad, a turned quad and two texts (a
// coloured, outlined one wrapped in a narrow box, and an outlined one cut with "...") every frame.
// The window's picture must stay within a small distance of its golden picture, at gamma 1 and at
// the "gamma" setting 2 (a second golden); a frame in which nothing changed does no mesh work.
//
// To take new pictures as the golden ones, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look
// at libs/quarnel_app/tests/golden/ui_scene_*.png and commit them.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"
#include "quarnel_app/render2d/ui_pass/mesh_builder.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::ui_pass::scene_test {
namespace {

namespace fs = std::filesystem;
using engine::Handle;
using engine::Image;

constexpr uint32_t kW = 320, kH = 180;

// What the scene's overlay writer draws with; `nudge` moves the panel (a frame that changes).
struct SceneArt {
    Handle<Image> checker;
    float nudge = 0;
};

// 8 × 8 texels in four colours, in 2 × 2 blocks: its pattern shows whether texture coordinates,
// tint and the round cut reach the picture.
Image checker_image() {
    Image img = Image::solid(8, 8, {0, 0, 0, 255}, engine::gpu::Format::RGBA8Srgb);
    const std::array<std::array<uint8_t, 4>, 4> colours{{{230, 40, 40, 255}, {40, 200, 60, 255}, {50, 70, 230, 255}, {245, 240, 220, 255}}};
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const auto& c = colours[((y / 2) % 2) * 2 + (x / 2) % 2];
            std::copy(c.begin(), c.end(), img.data.begin() + (size_t(y) * 8 + x) * 4);
        }
    return img;
}

std::vector<UiQuad> scene_quads(const SceneArt& art) {
    UiQuad panel;  // untextured: flat colour through the white image
    panel.rect = {8 + art.nudge, 8, 150 + art.nudge, 92};
    panel.color = {0.08f, 0.09f, 0.2f, 0.78f};
    panel.z = 1;

    UiQuad textured;
    textured.texture = art.checker;
    textured.rect = {232, 10, 312, 70};
    textured.z = 2;

    UiQuad round = textured;  // tinted and cut to its inscribed circle
    round.rect = {244, 104, 300, 160};
    round.color = {1.0f, 0.7f, 0.3f, 0.9f};
    round.circular = true;
    round.z = 3;

    UiQuad turned;  // half-transparent, turned about its centre
    turned.rect = {170, 126, 222, 148};
    turned.color = {1.0f, 0.25f, 0.8f, 0.6f};
    turned.rotation = 0.4f;
    turned.z = 2;
    return {panel, textured, round, turned};
}

namespace text = quarnel_app::ui_text;
using quarnel_ui::justify::Horizontal;
using quarnel_ui::justify::Vertical;

// The panel's texts, drawn above it: colour codes over a gold base in an outlined face, wrapped in
// the panel's narrow box; and a line too long for its one-row box, cut with "..." through the
// atlas's memo (so that an unchanged frame measures nothing again).
constexpr std::string_view kWrapped = "|cffff5050Red|r, |cff60ff60green|r and |cff70a0ffblue|r words wrap in a narrow box";
constexpr std::string_view kCut = "This line is far too long for its box";
constexpr text::layout::Box kWrapBox{14, 12, 144, 62};
constexpr text::layout::Box kCutBox{14, 68, 144, 84};

text::layout::FontSpec scene_font(quarnel_ui::script::types::Outline outline) {
    text::layout::FontSpec font;
    font.size = 13;
    font.outline = outline;
    return font;
}

void append_scene_text(UiQuads& quads, text::engine::gpu::UiFontAtlas& atlas) {
    using quarnel_ui::script::types::Outline;
    const text::markup::Rgba gold{1.0f, 0.82f, 0.0f, 1.0f};
    const auto cut = text::layout::measure::ellipsize_to_fit(atlas, quarnel_ui::widget::RegionHandle{1, 0}, kCut, kCutBox,
                                                             scene_font(Outline::Thick));
    auto engine = atlas.lock();
    auto wrapped = text::layout::layout_text_quads(*engine, kWrapped, kWrapBox, gold, Horizontal::Left, Vertical::Top, 10,
                                                   scene_font(Outline::Normal), false);
    auto ended = text::layout::layout_text_quads(*engine, cut ? *cut : kCut, kCutBox, {0.9f, 0.9f, 0.95f, 1.0f}, Horizontal::Left,
                                                 Vertical::Top, 10, scene_font(Outline::Thick), false);
    for (auto* list : {&wrapped, &ended})
        for (UiQuad& q : *list) quads.overlay.push_back(std::move(q));
}

void append_scene(engine::ResMut<UiQuads> quads, engine::Res<SceneArt> art,
                  engine::Option<engine::ResMut<text::engine::gpu::UiFontAtlas>> atlas) {
    UiQuads& lanes = quads.edit();
    for (UiQuad& q : scene_quads(*art)) lanes.overlay.push_back(std::move(q));
    if (atlas) append_scene_text(lanes, (*atlas).edit());
}

// One booted app with the scene; its frames are stepped by the test.
class SceneRun {
public:
    explicit SceneRun(const fs::path& data) : env_(quarnel_app::testing::golden::viewer_scene_env(data, true)) {
        quarnel_world::worldview::boot(app, {"0.0.1", "test", "test", "test", "", "test", "", false});
        quarnel_app::shaders::plugin(app);
        app.add_plugin(PlayerUiPlugin{});
        app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
        app.insert_resource(ui_script::UiCostWanted{true});
        app.insert_resource(SceneArt{app.world().res_mut<engine::Assets<Image>>()->add(checker_image())});
        app.add_systems(engine::Update, engine::system<&append_scene>("scene_test::append_scene").in_set(UiQuadAppend));
        app.add_systems(engine::Update, engine::system<&world_backdrop::claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"));
    }
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    bool settle() { return quarnel_app::testing::golden::settle_world(app); }

    const UiMeshCost& cost() { return *app.world().res<UiMeshCost>(); }

    engine::env::ScopedEnv env_;
    quarnel_app::testing::golden::ParkedReset parked_;
    engine::App app;
};

// ---- pictures ----

using quarnel_app::testing::golden::distance;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::pixel;
using quarnel_app::testing::golden::read_png;
using quarnel_app::testing::golden::rgb_of;

class UiScene : public quarnel_app::testing::golden::InstalledScene<UiScene> {
public:
    static constexpr const char* kFolder = "quarnel-ui-scene";

protected:
    // A settled run with its shot; none (with the failure or skip reported) when there is no GPU or
    // the world did not load.
    std::optional<Picture> shoot(SceneRun& run) {
        run.app.update();
        if (!run.has_gpu()) {
            [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
            return std::nullopt;
        }
        if (!run.settle()) {
            ADD_FAILURE() << "the world around the camera did not finish loading";
            return std::nullopt;
        }
        return quarnel_app::testing::golden::shoot_primary(run.app, kW, kH);
    }
};

TEST_F(UiScene, OverlayQuadsAboveTheWorldMatchTheGoldenPictureAndAnIdleFrameDoesNoMeshWork) {
    SceneRun run(*data_);
    const auto picture = shoot(run);
    if (!picture) return;
    match_golden(*picture, "ui_scene_320x180.png", update_);

    // The world shows beneath the quads: the sky above the horizon is neither the transparent black
    // an interface image holds where it drew nothing nor one flat colour across the picture.
    const uint8_t* sky = pixel(*picture, 160, 4);
    EXPECT_GT(int(sky[0]) + sky[1] + sky[2], 60) << "the world's frame is under the interface";
    const uint8_t* panel = pixel(*picture, 20, 80);
    EXPECT_GT(int(panel[2]), int(panel[0])) << "the dark blue panel";

    // A frame that moves the panel does mesh work and is measured; the frame after it, with the
    // same quads pushed again, does none.
    run.app.world().res_mut<SceneArt>()->nudge = 1;
    run.app.update();
    EXPECT_TRUE(run.cost().measured);
    const size_t overlay = run.app.world().res<UiQuads>()->overlay.size();
    EXPECT_EQ(run.cost().quads, overlay);
    EXPECT_GT(overlay, scene_quads({}).size() + 40) << "the texts' glyph quads joined the art's";
    EXPECT_GE(run.cost().batches, 1u);
    const auto batches = [&] { return run.app.world().query<engine::Entity, engine::With<UiQuadBatch>>().count(); };
    const size_t batches_before = batches();
    run.app.update();
    EXPECT_EQ(run.cost(), UiMeshCost{}) << "an idle frame is neither measured nor does it build anything";
    EXPECT_EQ(batches(), batches_before);
}

TEST_F(UiScene, GammaTwoSquaresEveryDisplayValueAgainstItsOwnGoldenPicture) {
    SceneRun run(*data_);
    // As the settings load delivers a stored value.
    run.app.world().trigger(cvars::CvarChanged{"gamma", "1.000000", "2"});
    const auto picture = shoot(run);
    if (!picture) return;
    match_golden(*picture, "ui_scene_gamma2_320x180.png", update_);
    if (update_) return;
    // The whole window, world and interface alike, is the gamma-1 picture with each stored byte
    // ramped: byte b becomes 255 (b / 255)^2.
    const auto plain = read_png(fs::path(QUARNEL_APP_GOLDEN_DIR) / "ui_scene_320x180.png");
    ASSERT_TRUE(plain);
    Picture ramped = *plain;
    for (uint8_t& b : ramped.rgb) b = uint8_t(std::lround(255.0 * std::pow(b / 255.0, 2.0)));
    const auto [mean, off] = distance(*picture, ramped, 4);
    EXPECT_LE(off, size_t(kW) * kH * 5 / 1000) << "mean difference " << mean;
    const auto [to_plain, off_plain] = distance(*picture, *plain, 4);
    EXPECT_GT(to_plain, 10.0) << "the ramp darkens the mid tones";
}

}  // namespace
}  // namespace quarnel_app::ui_pass::scene_test
