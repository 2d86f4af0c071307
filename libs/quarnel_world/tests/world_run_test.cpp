// The world group in a headless app over a small installation: its stages run in order on a paced
// clock, the world camera's pose is current for streaming, and the interface images of the
// installation load from their .blp and .tga candidates.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/frame_pace.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace {

// The writer gets four bytes per pixel, all with the value 90, so an 8 by 4 picture holds 128
// bytes. The descriptor's low four bits give the number of alpha bits, here 8, which matches the
// fourth byte of each pixel. Widening to size_t first keeps the product out of int arithmetic.
std::vector<uint8_t> tga(uint16_t w, uint16_t h) {
    quarnel_fixtures::TgaWriter t;
    t.width = w;
    t.height = h;
    t.descriptor = 8;
    t.pixels.assign(size_t(w) * h * 4, 90);
    return t.bytes();
}

// The systems below leave what they saw in this resource, and the test reads it once the frames
// have run. The handles are optional so that a failed lookup can be told from a loaded image.
struct Loaded {
    std::optional<quarnel_assets::WorldAssets::Handle> icon, addon_art;
    std::vector<std::string> stages;
    // The camera starts at x 0 and moves towards +x, so a -1 left here means the stream system
    // never saw it.
    float camera_x_in_stream = -1;
};

TEST(WorldRun, StagesPacedClockWorldCameraAndInterfaceImages) {
    engine::env::ScopedEnv env({});
    quarnel_fixtures::MemoryChain install({
        {"Interface\\Icons\\Spell_Fire.blp", quarnel_fixtures::BlpWriter::raw_bgra(16, 16, true).bytes()},
        {"Interface\\Glues\\Backdrop.tga", tga(8, 4)},
    });
    engine::App app;
    app.insert_resource(quarnel_assets::WorldAssets::open(install.shared()));
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    engine::init_asset<engine::Image>(app.world());
    app.init_resource<Loaded>();
    auto& w = app.world();
    // The input system writes Transform and the stream system reads GlobalTransform, so the camera
    // needs both for the pose to pass from one to the other.
    w.spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{}, engine::GlobalTransform{});

    namespace ws = quarnel_world::schedule;
    app.add_systems(engine::Startup,
                    engine::system("load_interface_images",
                                   [](engine::ResMut<quarnel_assets::WorldAssets> assets,
                                      engine::ResMut<engine::Assets<engine::Image>> images, engine::ResMut<Loaded> out) {
                                       out->icon = assets->sprite_texture("Interface\\Icons\\Spell_Fire", images.edit());
                                       // The request differs from the installed name in case, in
                                       // slashes and in extension, so the lookup has to even out
                                       // all three to find Backdrop.tga.
                                       out->addon_art = assets->sprite_texture("interface/glues/backdrop.blp", images.edit());
                                   })
                        .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system("net", [](engine::ResMut<Loaded> l) { l->stages.push_back("net"); })
                                        .in_set(ws::WorldStage::Net));
    app.add_systems(engine::Update,
                    engine::system("input",
                                   [](engine::ResMut<Loaded> l,
                                      engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> q) {
                                       l->stages.push_back("input");
                                       // Two units per frame make the final x a count of the
                                       // frames flown.
                                       for (auto [t] : q) t.edit().translation.x += 2;
                                   })
                        .in_set(ws::WorldStage::Input));
    app.add_systems(engine::Update,
                    engine::system("stream",
                                   [](engine::ResMut<Loaded> l,
                                      engine::Query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>> q) {
                                       l->stages.push_back("stream");
                                       // This reads the propagated pose, not the Transform that
                                       // input has just edited. If propagation ran after the
                                       // Stream stage, the value would be one frame old: 42
                                       // instead of 44 after the last update.
                                       for (auto [g] : q) l->camera_x_in_stream = g.translation().x;
                                   })
                        .in_set(ws::WorldStage::Stream));
    app.add_systems(engine::Update, engine::system("present", [](engine::ResMut<Loaded> l) { l->stages.push_back("present"); })
                                        .in_set(ws::WorldStage::Present));
    // With four recording systems, 22 updates leave 4 * 22 = 88 stage names and a camera at 22 * 2
    // = 44. The pacer's window check also relies on this many frames, so change the count together
    // with those numbers.
    for (int i = 0; i < 22; ++i) app.update();

    const auto& l = *w.res<Loaded>();
    // Both handles are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(l.icon && l.addon_art);
    const auto& images = *w.res<engine::Assets<engine::Image>>();
    EXPECT_EQ(images.get(*l.icon)->desc.w, 16u);    // from the .blp candidate
    EXPECT_EQ(images.get(*l.addon_art)->desc.w, 8u);  // a .blp path served by its .tga
    ASSERT_EQ(l.stages.size(), 88u);
    // The total shows that each frame ran the four systems; the order itself is compared on the
    // first frame's entries.
    EXPECT_EQ(std::vector<std::string>(l.stages.begin(), l.stages.begin() + 4),
              (std::vector<std::string>{"net", "input", "stream", "present"}));
    EXPECT_FLOAT_EQ(l.camera_x_in_stream, 44);
    // The pacer has a full window and keeps its own elapsed time in step with the clocks.
    const auto& pacer = *w.res<quarnel_world::frame_pace::FramePacer>();
    EXPECT_EQ(pacer.window.size(), quarnel_world::frame_pace::WINDOW);
    // The pacer's elapsed time is optional, and the next check dereferences it.
    ASSERT_TRUE(pacer.elapsed);
    // The comparison is exact: durations that drifted apart by a single tick over the 22 frames
    // would fail.
    EXPECT_EQ(*pacer.elapsed, w.res<engine::VirtualTime>()->elapsed());
    EXPECT_EQ(w.res<engine::FrameTime>()->elapsed(), w.res<engine::VirtualTime>()->elapsed());
}

}  // namespace
