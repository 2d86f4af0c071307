// The skybox systems over a bare world: a WMO offer names the skybox, its parts are built once
// from the model, faded with the interior crossfade and kept on the camera; a skybox that cannot
// be built is recorded once and holds the weight at 0, so the gradient dome stays.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/skybox/rules.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_world;
using engine::Entity;
namespace inst = quarnel_fixtures::installation;
using Mat3d = engine::MeshMaterial3d<model_mat::ModelMaterial>;

struct SkyboxWorld {
    explicit SkyboxWorld(std::string skybox) {
        for (auto& a : inst::archives()) chain.archive_files(a.name, a.files);
        w.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<engine::Image>(w);
        engine::init_asset<model_mat::ModelMaterial>(w);
        engine::init_asset<wmo_portal::WmoModel>(w);
        w.init_resource<model_mat::ModelMaterials>();
        w.init_resource<skybox::CameraSkybox>();
        w.init_resource<skybox::SkyboxWeight>();
        w.init_resource<skybox::BuiltSkyboxes>();
        w.insert_resource(lighting::WmoCrossfade{std::nullopt, 0.5f});
        wmo_portal::WmoModel model;
        model.skybox = std::move(skybox);
        model.groups.resize(2);
        model.groups[1].flags = skybox::kShowSkybox;
        auto h = w.res_mut<engine::Assets<wmo_portal::WmoModel>>()->add(std::move(model));
        auto instance = wmo_portal::WmoPortalInstance::spawned({}, h, 2);
        instance.visible = {false, true};
        wmo = w.spawn(std::move(instance));
        const engine::Transform eye{{30, 50, -70}};
        w.spawn(view::WorldCamera{}, eye, engine::GlobalTransform::from(eye));
    }
    void frame() {
        skybox::resolve_camera_skybox(w);
        skybox::build_skybox(w);
        skybox::apply_skybox_visibility(w);
        skybox::follow_camera(w);
    }
    std::vector<Entity> parts() { return sky::entities_with<skybox::SkyboxPart>(w); }
    float weight() { return w.res<skybox::SkyboxWeight>()->value; }

    quarnel_fixtures::MemoryChain chain;
    engine::World w;
    Entity wmo;
};

TEST(SkyboxWorld, BuiltOnceFadedWithTheCrossfadeAndOnTheCamera) {
    SkyboxWorld s{std::string(inst::kCrateModel)};
    // Without the shared light buffer building waits and records nothing.
    s.frame();
    EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, std::string(inst::kCrateModel));
    EXPECT_TRUE(s.parts().empty());
    EXPECT_TRUE(s.w.res<skybox::BuiltSkyboxes>()->paths.empty());

    s.w.insert_resource(model_mat::LightBinding{1});
    s.frame();
    const auto parts = s.parts();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(s.weight(), 0.5f);
    for (Entity e : parts) {
        const auto& part = *s.w.get<skybox::SkyboxPart>(e);
        EXPECT_EQ(*s.w.get<engine::Visibility>(e), engine::Visibility::Visible);
        EXPECT_EQ(s.w.get<Mat3d>(e)->h.id(), part.fade.id());
        EXPECT_EQ(s.w.get<engine::MeshTag>(e)->v, 32u);  // round(31.5)
        EXPECT_EQ(s.w.get<engine::Transform>(e)->translation, glm::vec3(30, 50, -70));
        EXPECT_EQ(s.w.get<engine::GlobalTransform>(e)->translation(), glm::vec3(30, 50, -70));
    }
    // Barely in: the payload is the mesh tag's alpha, which never drops to 0 (untagged, opaque).
    s.w.res_mut<lighting::WmoCrossfade>()->weight = 0.001f;
    s.frame();
    EXPECT_EQ(s.w.get<engine::MeshTag>(parts[0])->v, 1u);  // round(0.063) = 0, raised to 1
    // Fully in: the solid material and payload 63, the tag's other bits kept.
    s.w.get_mut<engine::MeshTag>(parts[0])->v = 0x40000000u | 32u;
    s.w.res_mut<lighting::WmoCrossfade>()->weight = 1.0f;
    s.frame();
    EXPECT_EQ(s.parts().size(), parts.size()) << "built once";
    EXPECT_EQ(s.w.get<Mat3d>(parts[0])->h.id(), s.w.get<skybox::SkyboxPart>(parts[0])->solid.id());
    EXPECT_EQ(s.w.get<engine::MeshTag>(parts[0])->v, 0x40000000u | 63u);
    // A part on a spinning bone turns about its pivot while the model's origin stays on the camera.
    quarnel_m2::models::types::BoneSpin spin;
    spin.keys = {{0.0f, {0.0f, 0.0f, 0.70710677f, 0.70710677f}}};  // a quarter turn about the file's up axis
    spin.period = 1.0f;
    s.w.insert(parts[0], skybox::SkyboxSpin{spin, glm::vec3(2, 0, 0)});
    skybox::follow_camera(s.w);
    const auto& turned = *s.w.get<engine::Transform>(parts[0]);
    EXPECT_NEAR(std::abs(turned.rotation.y), 0.70710677f, 1e-5f) << "a turn about the engine's up axis";
    const glm::vec3 pivot(2, 0, 0), camera(30, 50, -70);
    EXPECT_NEAR(glm::distance(turned.translation, camera + pivot - turned.rotation * pivot), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(turned.translation, camera), glm::distance(pivot, turned.rotation * pivot), 1e-4f);
    EXPECT_EQ(s.w.get<engine::GlobalTransform>(parts[0])->translation(), turned.translation);

    // The flagged group out of view: no skybox, weight 0, parts hidden at once.
    s.w.get_mut<wmo_portal::WmoPortalInstance>(s.wmo)->visible = {true, false};
    s.frame();
    EXPECT_FALSE(s.w.res<skybox::CameraSkybox>()->path);
    EXPECT_EQ(s.weight(), 0.0f);
    for (Entity e : parts) EXPECT_EQ(*s.w.get<engine::Visibility>(e), engine::Visibility::Hidden);
}

// A ghost under the map's light sees the skybox its ghost set names, at full weight in the first
// frame, built from the installation's model; with two world cameras, or alive, the WMO rule decides.
TEST(SkyboxWorld, AGhostSeesTheSkyboxOfItsLight) {
    SkyboxWorld s{std::string(inst::kCrateModel)};
    auto catalog = quarnel_formats::light::LightCatalog::load(*s.chain.shared());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    s.w.insert_resource(lighting::LightSampler{std::make_shared<const quarnel_formats::light::LightCatalog>(std::move(*catalog))});
    view::Viewer ghost;
    ghost.ghost = true;
    s.w.insert_resource(ghost);
    s.w.insert_resource(model_mat::LightBinding{1});
    const std::string sky = "environments\\stars\\ghostsky.m2";  // the tables' ".mdx", lowered
    s.frame();
    EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, sky);
    EXPECT_EQ(s.weight(), 1.0f);
    const auto parts = s.parts();
    ASSERT_EQ(parts.size(), 1u) << "the fixture skybox's one batch";
    const auto& part = *s.w.get<skybox::SkyboxPart>(parts[0]);
    EXPECT_EQ(part.path, sky);
    EXPECT_EQ(*s.w.get<engine::Visibility>(parts[0]), engine::Visibility::Visible);
    EXPECT_EQ(s.w.get<Mat3d>(parts[0])->h.id(), part.solid.id());
    EXPECT_EQ(s.w.get<engine::MeshTag>(parts[0])->v, 63u);
    EXPECT_FALSE(s.w.res<skybox::BuiltSkyboxes>()->failed.contains(sky));

    // A second world camera: no ghost skybox; the building's flagged group offers the crate.
    const engine::Transform other{{0, 0, 0}};
    const Entity second = s.w.spawn(view::WorldCamera{}, other, engine::GlobalTransform::from(other));
    s.frame();
    EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, std::string(inst::kCrateModel));
    EXPECT_EQ(s.weight(), 0.5f) << "the building's crossfade";
    EXPECT_EQ(*s.w.get<engine::Visibility>(parts[0]), engine::Visibility::Hidden);
    s.w.despawn(second);
    s.w.res_mut<view::Viewer>()->ghost = false;
    s.frame();
    EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, std::string(inst::kCrateModel));
    s.w.res_mut<view::Viewer>()->ghost = true;
    s.frame();
    EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, sky);
    EXPECT_EQ(s.parts().size(), 2u) << "the crate's part was built once; the ghost sky is not rebuilt";
    EXPECT_EQ(*s.w.get<engine::Visibility>(parts[0]), engine::Visibility::Visible);
}

TEST(SkyboxWorld, AFailedSkyboxIsTriedOnceAndKeepsTheDome) {
    struct Case {
        const char* path;
        const char* warning;
    };
    const Case cases[] = {
        {"Environments\\Missing\\Nowhere.m2", "failed to load, keeping the gradient dome"},
        {"Environments\\Empty\\Bare.m2", "has no render batches"},
    };
    for (const Case& c : cases) {
        engine::log::clear_recent();
        SkyboxWorld s{c.path};
        quarnel_fixtures::M2Builder bare;
        bare.views({quarnel_fixtures::M2ViewSpec{}});
        s.chain.archive("patch.MPQ", {{"Environments\\Empty\\Bare.m2", bare.build()}});
        s.w.insert_resource(quarnel_assets::WorldAssets::open(s.chain.shared()));
        s.w.insert_resource(model_mat::LightBinding{1});
        s.w.res_mut<lighting::WmoCrossfade>()->weight = 1.0f;
        for (int i = 0; i < 3; ++i) s.frame();
        size_t warnings = 0;
        for (const auto& line : engine::log::recent()) warnings += line.find(c.warning) != std::string::npos;
        EXPECT_EQ(warnings, 1u) << c.path;
        const auto* built = s.w.res<skybox::BuiltSkyboxes>();
        EXPECT_TRUE(built->paths.contains(c.path)) << c.path;
        EXPECT_TRUE(built->failed.contains(c.path)) << c.path;
        EXPECT_TRUE(s.parts().empty()) << c.path;
        // The path is still what the camera should see, but nothing covers the sky.
        EXPECT_EQ(s.w.res<skybox::CameraSkybox>()->path, std::string(c.path));
        EXPECT_EQ(s.weight(), 0.0f) << c.path;
    }
}

}  // namespace
