// The selection ring on the headless driver: projected onto a flat ground receiver under the unit,
// committed by push_ring to the effect lane and drawn in the ring's colour through its texture,
// seen from straight above and compared with its golden picture.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/target/ring.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/lit_scene.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/view.hpp"

namespace game_target_ring_scene_test_file {

namespace {

namespace coll = quarnel_world::collision;
namespace ring = quarnel_app::target::ring;
namespace golden = quarnel_app::testing::golden;

constexpr uint32_t kSize = 64;

struct Shots {
    std::vector<engine::Image> images;
};

// Our own ring art: a white band between 70 % and 100 % of the radius, clear elsewhere.
engine::Image ring_art() {
    constexpr uint32_t n = 64;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const float r = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
            px[(y * n + x) * 4 + 3] = r >= 0.7f && r <= 1.0f ? 255 : 0;
        }
    engine::Image img = engine::Image::solid(n, n, {255, 255, 255, 255}, engine::gpu::Format::RGBA8);
    img.data = std::move(px);
    return img;
}

void push(engine::World& w) { ring::push_ring(w); }

TEST(RingScene, HostileRingUnderTheSelectionFromAbove) {
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(kSize, kSize)));
    app.add_plugin(quarnel_world::lane::EffectLanePlugin{});
    app.init_resource<Shots>();
    app.add_systems(engine::PostUpdate, engine::system<&push>().after<&quarnel_world::lane::begin_effect_frame>());
    app.update();
    golden::LitScene scene(app);
    if (auto missing = scene.ready()) QUARNEL_NO_GPU(*missing);
    ASSERT_TRUE(scene.plain_light());
    engine::World& w = app.world();
    auto& images = *w.res_mut<engine::Assets<engine::Image>>();
    const engine::Handle<engine::Image> target = images.add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
    const engine::Handle<engine::Image> art = images.add(ring_art());

    // The camera ten yards above the unit, looking straight down; the ring's angle 0 puts the
    // texture's u along +x.
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    cam.clear = glm::vec4(0.05f, 0.1f, 0.2f, 1.0f);
    cam.hdr = true;
    const glm::mat4 above = glm::rotate(glm::translate(glm::mat4(1), {0, 10, 0}), -glm::half_pi<float>(), {1, 0, 0});
    w.spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 200}},
            engine::GlobalTransform{above}, quarnel_world::view::WorldCamera{});

    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    coll::MeshData ground{{{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    cw.add_mesh(floor, *coll::build_mesh_collider(ground));
    ring::RingState state;
    ASSERT_TRUE(ring::project_ring(state.vertices, quarnel_world::lane::decal::WorldDecal(cw, {floor}), {0, 0, 0}, 6.0f, 0.0f));
    state.visible = true;
    state.radius = 6.0f;
    state.colour = ring::ring_colour({.rung = 0}, {});
    w.insert_resource(std::move(state));
    w.insert_resource(ring::RingAssets{art});

    engine::Entity shot = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
        s->images.push_back(t.event().image);
    });
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_FALSE(w.res<Shots>()->images.empty());
    const golden::Picture got = golden::rgb_of(w.res<Shots>()->images[0]);

    // The band is red, the middle and the corners keep the clear colour.
    const uint8_t* band = golden::pixel(got, kSize / 2 + 17, kSize / 2);
    EXPECT_GT(band[0], 200);
    EXPECT_LT(band[1], 40);
    const uint8_t* middle = golden::pixel(got, kSize / 2, kSize / 2);
    EXPECT_LT(middle[0], 60);
    const uint8_t* corner = golden::pixel(got, 1, 1);
    EXPECT_LT(corner[0], 60);
    golden::match_golden(got, "ring_hostile_64x64.png", golden::update_requested());
}

}  // namespace
}  // namespace game_target_ring_scene_test_file
