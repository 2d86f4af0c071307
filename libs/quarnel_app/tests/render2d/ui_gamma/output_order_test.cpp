// Which views count as having written a shared output before the decode: the engine's copy out, an
// earlier decode, or a glow combine drawn straight into it; a view later in the frame, or one
// writing another output, never does.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/view.hpp"
#include "quarnel_app/render2d/ui_gamma/node.hpp"
#include "quarnel_world/glow/pass.hpp"

namespace render2d_ui_gamma_output_order_test_file {

namespace {

using namespace engine;
namespace ug = quarnel_app::ui_gamma;
namespace glow = quarnel_world::ffx_glow;

struct Views {
    World rw;
    gpu::TextureView window, other;
    const Entity world_cam{1, 0}, ui_cam{2, 0};

    // The world camera then the interface camera, both in the output-skip mode; the world camera
    // writes the window too, or another output.
    explicit Views(bool same_output) {
        render::ExtractedViews views;
        render::ExtractedView w, u;
        w.camera = world_cam;
        w.output = Camera::Skip;
        u.camera = ui_cam;
        u.output = Camera::Skip;
        views.views = {w, u};
        rw.insert_resource(std::move(views));
        render::ViewTargets targets;
        targets.targets[world_cam].output = same_output ? &window : &other;
        targets.targets[ui_cam].output = &window;
        rw.insert_resource(std::move(targets));
    }
    bool written_before(Entity cam) {
        const auto& views = rw.res<render::ExtractedViews>()->views;
        const auto& view = views[cam == world_cam ? 0 : 1];
        return ug::output_written_before(view, rw.res<render::ViewTargets>()->targets.at(cam), rw);
    }
    void glow_combines_into_output(Entity cam) {
        glow::ExtractedGlow ex;
        ex.glow[cam] = glow::FfxGlow{};
        rw.insert_resource(std::move(ex));
        glow::FfxGlowTextures textures;
        textures.views[cam].combine_format = gpu::Format::RGBA8;
        rw.insert_resource(std::move(textures));
    }
};

TEST(UiGammaOutputOrder, AnEarlierGlowCombineOrDecodeOnTheSameOutputCountsAsAWrite) {
    {
        Views v(true);
        EXPECT_FALSE(v.written_before(v.ui_cam)) << "the world view drew nothing into the output itself";
        v.glow_combines_into_output(v.world_cam);
        EXPECT_TRUE(v.written_before(v.ui_cam)) << "its glow combine went straight into the window";
        EXPECT_FALSE(v.written_before(v.world_cam)) << "nothing comes before the first view";
    }
    {
        Views v(true);
        ug::ExtractedUiGammaLanes lanes;
        lanes.lanes[v.world_cam] = 2.2f;
        v.rw.insert_resource(std::move(lanes));
        EXPECT_TRUE(v.written_before(v.ui_cam)) << "an earlier decode";
    }
    {
        Views v(false);
        v.glow_combines_into_output(v.world_cam);
        EXPECT_FALSE(v.written_before(v.ui_cam)) << "a combine into another output";
    }
}

}  // namespace
}  // namespace render2d_ui_gamma_output_order_test_file
