// A booth variant drawn on the headless driver beside its world material: the world material is lit
// by the shared light buffer, the variant by the booth's own buffer.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_app::portrait::light {
namespace {

namespace mm = quarnel_world::model_mat;
namespace mat = quarnel_assets::materials;
using quarnel_world::lighting::blob::LightBlob;

// The observer on the screenshot entity pushes into this resource, and the frame loop polls it to
// know when the image has arrived.
struct Shots {
    std::vector<engine::Image> images;
};

// Reads the red byte alone, which is enough because the lights are grey. The stride is fixed at 16
// pixels of 4 bytes, so it fits images of that width only: (12, 4) gives byte (4 * 16 + 12) * 4 =
// 304.
float grey_at(const engine::Image& img, uint32_t x, uint32_t y) { return img.data[(size_t(y) * 16 + x) * 4] / 255.0f; }

TEST(BoothVariantGpu, TheVariantReadsTheBoothsLightAndTheWorldMaterialTheShared) {
    mm::parked::reset_for_tests();
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(16, 8)));
    app.add_plugin(std::make_unique<engine::ExtendedMaterialPlugin<mat::GameModelExt>>());
    app.init_resource<Shots>();
    app.update();
    ASSERT_TRUE(app.world().res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    ASSERT_TRUE(mat::register_shaders(app));

    // The same model-scene light in both buffers but for the ambient term: dim in the world's, bright
    // in the booth's.
    engine::World& rw = app.render_app()->world();
    auto& device = rw.res_mut<engine::render::RenderDevice>()->device;
    auto shared = mat::SharedLightBuffer::create(device);
    ASSERT_TRUE(shared);
    const glm::vec3 down{0, 0, 1};
    ASSERT_TRUE(shared->write_through(mat::LightRegion::Prefix, mat::LightRegion::Points,
                                      LightBlob::model(glm::vec3(0.1f), glm::vec3(0.0f), down).head_bytes()));
    rw.insert_resource(std::move(*shared));
    // This resource holds a plain pointer, so the buffer has to be moved to its final place in the
    // render world first; the address of the local would go stale.
    rw.insert_resource(engine::render::MaterialSharedStorage{&rw.res<mat::SharedLightBuffer>()->buffer()});
    auto booth = LightBlob::create(device, "game_portrait_light");
    ASSERT_TRUE(booth);
    ASSERT_TRUE(LightBlob::write(LightBlob::model(glm::vec3(0.9f), glm::vec3(0.0f), down), device.queue(), *booth));
    BoothLight light = BoothLight::with_buffers(std::move(*booth), std::nullopt);

    engine::World& w = app.world();
    auto& store = *w.res_mut_untracked<mm::MaterialStore>();
    mm::ModelMaterials cache;
    const MaterialHandle base = mm::model_material(cache, store, std::nullopt, mm::MatFacts{}, {0});
    // The base is drawn directly as well, so it has to be live in the store and not just parked.
    ASSERT_TRUE(mm::parked::realize(store, base.id()));
    const MaterialHandle variant = light.portrait().variant(base, store);
    // variant() returns the base itself when it falls back, and then both quads would be lit
    // alike, so the test stops here.
    ASSERT_NE(variant.id(), base.id());

    const auto target = w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(16, 8, engine::gpu::Format::RGBA8));
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    cam.clear = glm::vec4(0, 0, 0, 1);
    // A 90 degree view from 2 units away sees 4 units in height and, at aspect 2, 8 in width. The
    // quads are 4 wide and centred on x = -2 and x = 2, so they fill the left and right halves.
    w.spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 2, 0.1f, 100}},
            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 2))});
    const auto half = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(4, 8));
    const uint32_t tag = quarnel_world::mesh_tag::spawn_tag(0, 1.0f);
    w.spawn(engine::Mesh3d{half}, engine::MeshMaterial3d<mm::ModelMaterial>{base}, engine::MeshTag{tag},
            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(-2, 0, 0))});
    w.spawn(engine::Mesh3d{half}, engine::MeshMaterial3d<mm::ModelMaterial>{variant}, engine::MeshTag{tag},
            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(2, 0, 0))});

    const engine::Entity shot = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
        s->images.push_back(t.event().image);
    });
    // The capture may take several frames to arrive, so the loop runs until it is there, for at
    // most 8 updates.
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_EQ(w.res<Shots>()->images.size(), 1u);
    const engine::Image& img = w.res<Shots>()->images[0];
    // Both pixels lie in the middle of their half, well away from the seam at x = 8.
    const float world_lit = grey_at(img, 4, 4), booth_lit = grey_at(img, 12, 4);
    EXPECT_GT(booth_lit, world_lit + 0.2f) << "world " << world_lit << ", booth " << booth_lit;
    // The clear colour is black, so a value above zero cannot be background.
    EXPECT_GT(world_lit, 0.0f) << "the world material is drawn";

    // The resource points into SharedLightBuffer, so it goes while that buffer still exists.
    rw.remove_resource<engine::render::MaterialSharedStorage>();
    mm::parked::reset_for_tests();
}

}  // namespace
}  // namespace quarnel_app::portrait::light
