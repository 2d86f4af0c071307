// Ground marks on the headless driver: two creatures walk across a flat ground receiver, leaving a
// paw print under each step and carrying their blob shadows with them, with the textures the
// fixture installation ships read through the footprint and shadow plug-ins' own loaders. Seen from
// straight above, the picture must stay close to its golden one; the marks are also counted, so the
// picture is not the only check.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/print_scene_128x128.png and commit it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/blob_shadow/plugin.hpp"
#include "quarnel_app/game/blob_shadow/shadow.hpp"
#include "quarnel_app/game/footprints/plugin.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/lit_scene.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/print_art.hpp"

namespace quarnel_app::footprints::print_scene_test {
namespace {

namespace coll = quarnel_world::collision;
namespace golden = quarnel_app::testing::golden;
namespace shadow = quarnel_app::blob_shadow;
namespace inst = quarnel_fixtures::installation;

constexpr uint32_t kSize = 128;
constexpr float kStep = 0.05f;        // seconds per frame
constexpr int kWalkFrames = 40;       // two seconds of walking
constexpr int kFramesPerStep = 4;     // a footfall every fifth of a second
constexpr float kSpeed = 2.0f;        // yards per second
constexpr float kHalfLength = 0.3f, kHalfWidth = 0.22f;  // of a print
constexpr float kStance = 0.2f;       // a foot's offset from the path
constexpr float kEye = 4.5f;          // the camera's height: a quarter turn of field sees 2 × kEye yards

// A walker: where it set out, which way it heads (its yaw about the vertical axis) and its entity.
struct Walker {
    glm::vec3 start{0.0f};
    float yaw = 0;
    engine::Entity unit;
    int steps = 0;
};
struct Walk {
    std::vector<Walker> walkers;
    int frame = 0;
    coll::CollisionWorld ground;  // the receivers' copy the prints are projected onto
    engine::Entity floor;
};
struct Shots {
    std::vector<engine::Image> images;
};

glm::vec3 heading(float yaw) { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }

// Moves each walker along its heading and, on every footfall, leaves the print of the foot that
// came down, through the ink the footprint plug-in loaded from the installation.
void walk(engine::World& w) {
    auto& walk = *w.res_mut<Walk>();
    if (walk.frame >= kWalkFrames) return;
    ++walk.frame;
    const auto* ink = w.res<FootprintInk>();
    auto* prints = w.res_mut<Footprints>();
    const float now = w.res<engine::FrameTime>()->elapsed_secs();
    const quarnel_world::lane::decal::WorldDecal receivers(walk.ground, {walk.floor});
    for (Walker& walker : walk.walkers) {
        const glm::vec3 at = walker.start + heading(walker.yaw) * (kSpeed * kStep * float(walk.frame));
        auto& t = *w.get_mut<engine::Transform>(walker.unit);
        t.translation = at;
        t.rotation = glm::angleAxis(walker.yaw, glm::vec3(0, 1, 0));
        *w.get_mut<engine::GlobalTransform>(walker.unit) = engine::GlobalTransform::from(t);
        if (walk.frame % kFramesPerStep != 0 || !ink) continue;
        const auto paw = ink->textures.find(inst::kPawPrintTexture);
        if (paw == ink->textures.end()) continue;
        const bool right = walker.steps++ % 2 == 1;
        const glm::vec3 across(std::cos(walker.yaw), 0.0f, -std::sin(walker.yaw));
        Print print;
        print.centre = at + across * (right ? -kStance : kStance);
        if (!project_print(print.vertices, receivers, print.centre, walker.yaw, kHalfLength, kHalfWidth, right)) continue;
        print.ink = paw->second.id();
        print.born = now;
        prints->add(false, std::move(print));
    }
}

class PrintScene : public golden::InstalledScene<PrintScene> {
public:
    static constexpr const char* kFolder = "quarnel-print-scene";
};

TEST_F(PrintScene, WalkingCreaturesLeavePawPrintsAndCarryTheirShadowsOverTheGround) {
    engine::App app;
    ASSERT_TRUE(quarnel_assets_test::mount_data_folder(app, *data_));
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(kSize, kSize)));
    quarnel_assets::register_asset_loaders(app);
    app.add_plugin(engine::TimePlugin{});
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(engine::duration_from_secs(kStep)));
    app.add_plugin(quarnel_world::lane::EffectLanePlugin{});
    app.add_plugin(FootprintsPlugin{});
    // The ground kinds that take prints come with the footstep sounds' tables.
    app.add_systems(engine::Startup, engine::system<&sound::load_footsteps>("quarnel_app::sound::load_footsteps")
                                         .after(quarnel_assets::AssetSet));
    app.add_plugin(shadow::BlobShadowPlugin{});
    app.init_resource<Shots>();
    app.init_resource<Walk>();
    app.add_systems(engine::Update, engine::system<&walk>("print_scene_test::walk"));
    app.update();
    golden::LitScene scene(app);
    if (auto missing = scene.ready()) QUARNEL_NO_GPU(*missing);
    ASSERT_TRUE(scene.plain_light());
    engine::World& w = app.world();
    // The installation's tables name the paw as footprint texture 1 and its loam as a print-taking
    // ground kind; its blob texture is where the shadow plug-in looks for it.
    ASSERT_TRUE(w.res<FootprintInk>());
    ASSERT_TRUE(w.res<FootprintInk>()->textures.contains(inst::kPawPrintTexture));
    ASSERT_TRUE(w.res<sound::Footsteps>());
    EXPECT_TRUE(w.res<sound::Footsteps>()->catalog.leaves_footprints(1)) << "the base layer's ground effect takes prints";

    auto& images = *w.res_mut<engine::Assets<engine::Image>>();
    const engine::Handle<engine::Image> target = images.add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
    // Above the middle, looking straight down: +x runs right, −z up the picture.
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    cam.clear = glm::vec4(0.72f, 0.62f, 0.46f, 1.0f);
    cam.hdr = true;
    const glm::mat4 above = glm::rotate(glm::translate(glm::mat4(1), {0, kEye, 0}), -glm::half_pi<float>(), {1, 0, 0});
    w.spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 200}},
            engine::GlobalTransform{above}, quarnel_world::view::WorldCamera{});

    coll::MeshData flat{{{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    auto& walk_state = *w.res_mut<Walk>();
    walk_state.floor = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
    walk_state.ground.add_mesh(walk_state.floor, *coll::build_mesh_collider(flat));
    coll::CollisionWorld receivers;
    receivers.add_mesh(walk_state.floor, *coll::build_mesh_collider(flat));
    w.insert_resource(std::move(receivers));
    // One walks east across the lower half, the other north-west across the upper left.
    for (auto [start, yaw] : {std::pair{glm::vec3(-3.5f, 0, 2.5f), glm::half_pi<float>()},
                              std::pair{glm::vec3(1.5f, 0, 1.0f), glm::pi<float>() + glm::quarter_pi<float>()}}) {
        const engine::Transform at{start, glm::angleAxis(yaw, glm::vec3(0, 1, 0)), glm::vec3(1.0f)};
        const engine::Entity unit = w.spawn(net::NetEntity{.kind = net::EntityKind::Unit, .display = 1, .scale = 1.0f}, at,
                                            engine::GlobalTransform::from(at), anim_rig::idle_box({-0.4f, 0, -0.6f}, {0.4f, 1.2f, 0.6f}));
        w.res_mut<Walk>()->walkers.push_back(Walker{start, yaw, unit});
    }

    for (int i = 0; i < kWalkFrames + 1; ++i) app.update();
    ASSERT_EQ(w.res<Walk>()->frame, kWalkFrames);

    // Both textures came from the installation's archives.
    const auto& loaded = *w.res<engine::Assets<engine::Image>>();
    EXPECT_TRUE(loaded.get(w.res<shadow::ShadowAssets>()->texture.id())) << inst::kShadowBlobPath;
    EXPECT_TRUE(loaded.get(w.res<FootprintInk>()->textures.at(inst::kPawPrintTexture).id())) << inst::kPawPrintPath;

    // Every footfall left its print; every walker has exactly one shadow, with triangles.
    const auto& prints = *w.res<Footprints>();
    EXPECT_EQ(prints.shared.size(), size_t(2 * kWalkFrames / kFramesPerStep));
    EXPECT_TRUE(prints.own.empty());
    std::multiset<engine::Entity> owners;
    for (auto [e, s, verts] : w.query<engine::Entity, const shadow::BlobShadow&, const shadow::ShadowVerts&>()) {
        owners.insert(s.owner);
        EXPECT_FALSE(verts.vertices.empty()) << "a shadow under a walker on the ground has triangles";
    }
    ASSERT_EQ(owners.size(), 2u);
    for (const Walker& walker : w.res<Walk>()->walkers) EXPECT_EQ(owners.count(walker.unit), 1u);

    const engine::Entity shot = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
        s->images.push_back(t.event().image);
    });
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_FALSE(w.res<Shots>()->images.empty());
    const golden::Picture got = golden::rgb_of(w.res<Shots>()->images[0]);

    // The picture of a world point on the ground.
    const auto pixel_at = [&](glm::vec3 p) {
        const auto x = uint32_t(std::clamp((p.x / kEye + 1.0f) * 0.5f * float(kSize), 0.0f, float(kSize - 1)));
        const auto y = uint32_t(std::clamp((p.z / kEye + 1.0f) * 0.5f * float(kSize), 0.0f, float(kSize - 1)));
        return golden::pixel(got, x, y);
    };
    const auto brightness = [](const uint8_t* px) { return int(px[0]) + px[1] + px[2]; };
    const int bare = brightness(golden::pixel(got, 2, kSize - 3));
    for (const Walker& walker : w.res<Walk>()->walkers) {
        const glm::vec3 end = w.get<engine::Transform>(walker.unit)->translation;
        EXPECT_LT(brightness(pixel_at(end)), bare - 60) << "the shadow darkens the ground under the walker";
    }
    // The first walker's first print, left foot, a stride from its start.
    const Walker& first = w.res<Walk>()->walkers[0];
    const glm::vec3 first_print = first.start + heading(first.yaw) * (kSpeed * kStep * kFramesPerStep) +
                                  glm::vec3(std::cos(first.yaw), 0, -std::sin(first.yaw)) * kStance;
    EXPECT_LT(brightness(pixel_at(first_print)), bare - 30) << "a print shows where the first foot came down";
    golden::match_golden(got, "print_scene_128x128.png", update_);
}

}  // namespace
}  // namespace quarnel_app::footprints::print_scene_test
