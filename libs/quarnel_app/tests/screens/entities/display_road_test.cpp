// The entity display end to end: a fake world server's update objects over loopback become units
// drawn over the generated fixture installation — two creatures of one display share one display
// built once, an unknown display stands as the red box, a model that never loads leaves its unit
// waiting, a bones corpse lies as its race's skeleton, skinned in the death pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace entities_display_road_test {
namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
using K = ev::SessionEventKind;
using ev::SessionEvent;

constexpr uint64_t kWolfA = 0xF130000123000001ull, kWolfB = 0xF130000123000002ull, kUnknown = 0xF130000123000003ull,
                   kMissing = 0xF130000123000004ull, kBones = 0xF100000000000005ull, kHut = 0xF110000042000006ull;

struct DisplayWorld {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-entities-" + std::to_string(::getpid()));
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = 0x10, .name = "Ann", .race = 2})) return false;
        const fx::MovementPart living = road_test::living_at(0, 0);
        const auto at = road_test::still_at;
        const uint32_t one = 0x3F800000;  // scale 1.0
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(0x10, 4, living, {{0, 0x10}, {2, 0x19}, {4, one}, {34, 60}, {131, 49}})
                          .create(kWolfA, 3, at(1, 0), {{0, 1}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                          .create(kWolfB, 3, at(3, 0), {{0, 2}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                          .create(kUnknown, 3, at(5, 0), {{0, 3}, {2, 0x09}, {4, one}, {131, 999}})
                          .create(kMissing, 3, at(7, 0), {{0, 4}, {2, 0x09}, {4, one}, {131, inst::kMissingModelDisplay}})
                          // A male orc's corpse turned to bones: race 2 in bits 8-15 of its look.
                          .create(kHut, 5, at(20, 0), {{0, 6}, {2, 0x21}, {4, one}, {8, inst::kHutGameObjectDisplay}})
                          .create(kBones, 7, at(9, 0), {{0, 5}, {2, 0x81}, {12, 300}, {32, 2u << 8}, {33, 0}, {35, 1}})
                          .body());
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    DisplayWorld() {
        road_test::add_entity_client(app, folder);
    }
    ~DisplayWorld() {
        road_test::clean_up_road_client(folder);
    }
    engine::World& w() { return app.world(); }
    engine::Entity unit(uint64_t guid) { return *w().res<GuidIndex>()->find(guid); }
    bool attached(uint64_t guid) {
        auto e = w().res<GuidIndex>()->find(guid);
        return e && w().has<ent::attach::VisualAttached>(*e);
    }
    std::vector<engine::Entity> parts(engine::Entity e) {
        std::vector<engine::Entity> out;
        if (const auto* c = w().get<engine::Children>(e))
            for (engine::Entity child : *c) out.push_back(child);
        return out;
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
};

TEST(EntitiesDisplayRoad, UnitsFromTheServerAreDrawnWithTheirDisplays) {
    engine::env::ScopedEnv env({});
    DisplayWorld t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    t.app.update();  // start-up: the catalogs load from the installation
    ASSERT_TRUE(t.w().has_resource<ent::Creatures>());
    ASSERT_TRUE(t.w().has_resource<ent::CharCreate>());
    road_test::log_in(t.w(), t.servers);
    ASSERT_TRUE(t.frames_until([&] {
        for (uint64_t g : {kWolfA, kWolfB, kUnknown, kBones, kHut})
            if (!t.attached(g)) return false;
        return true;
    }));
    engine::World& w = t.w();
    const auto& cubes = *w.res<ent::CubeAssets>();

    // One display for both wolves, built once, its one part under each.
    const auto& creatures = *w.res<ent::Creatures>();
    ASSERT_TRUE(creatures.displays.contains(inst::kWolfDisplay));
    const auto& wolf = creatures.displays.at(inst::kWolfDisplay);
    ASSERT_TRUE(wolf.usable());
    ASSERT_EQ(wolf.parts->size(), 1u);
    for (uint64_t g : {kWolfA, kWolfB}) {
        const auto parts = t.parts(t.unit(g));
        ASSERT_EQ(parts.size(), 1u);
        // Skinned on the unit's own skeleton when the part has a skinned form.
        const auto mesh = w.get<engine::Mesh3d>(parts[0])->h;
        EXPECT_TRUE(mesh == (*wolf.parts)[0].mesh || mesh == (*wolf.parts)[0].skinned_mesh);
        // A fresh unit fades in: its part starts on the blended twin of its material.
        const auto drawn = w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(parts[0])->h;
        EXPECT_TRUE(drawn == (*wolf.parts)[0].material || drawn == (*wolf.parts)[0].variants[3]);
        EXPECT_FALSE(w.get<ent::attach::AppliedDisplay>(t.unit(g))->stand_in);
    }
    // The skin came from the display's texture variation, in the model's folder.
    EXPECT_TRUE(w.res<engine::AssetServer>()->get_handle<engine::Image>("mpq://creature/testwolf/testwolfskin.blp").id().valid());

    // An unknown display id: the red box, pickable.
    {
        const auto parts = t.parts(t.unit(kUnknown));
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(w.get<engine::Mesh3d>(parts[0])->h, cubes.tall);
        EXPECT_EQ(w.get<engine::MeshMaterial3d<engine::StandardMaterial>>(parts[0])->h, cubes.red);
        EXPECT_TRUE(w.get<ent::attach::AppliedDisplay>(t.unit(kUnknown))->stand_in);
        EXPECT_FALSE(w.has<ent::attach::ModelBound>(t.unit(kUnknown)));
    }
    // A model file that is not there never loads: its display stays unbuilt and its unit waits.
    EXPECT_TRUE(creatures.displays.at(inst::kMissingModelDisplay).pending());
    EXPECT_FALSE(t.attached(kMissing));
    EXPECT_TRUE(t.parts(t.unit(kMissing)).empty());

    // A game object drawn by a building: one part per batch of its groups, and its collider.
    const auto& hut = w.res<ent::GameObjects>()->displays.at(inst::kHutGameObjectDisplay);
    ASSERT_TRUE(hut.usable());
    EXPECT_TRUE(hut.handle.wmo());
    EXPECT_TRUE(hut.collider);
    // Batches that share their materials are drawn merged: every batch is in exactly one part.
    size_t drawn_batches = 0;
    for (engine::Entity p : t.parts(t.unit(kHut)))
        if (const auto* g = w.get<quarnel_app::dressing::DressedGroup>(p)) drawn_batches += g->indices->size();
        else drawn_batches += w.has<quarnel_app::dressing::DressedPart>(p) ? 1 : 0;
    EXPECT_EQ(drawn_batches, hut.parts->size());

    // The bones corpse: the orc's skeleton, posed dead and held on its last frame.
    const engine::Entity corpse = t.unit(kBones);
    const auto& bones = *w.res<ent::corpse::BonesModels>();
    ASSERT_TRUE(bones.models.contains({2, 0}));
    const auto& skeleton = bones.models.at({2, 0});
    ASSERT_TRUE(skeleton.usable());
    EXPECT_EQ(w.get<ent::attach::AppliedDisplay>(corpse)->bones, (std::optional<std::pair<uint8_t, uint8_t>>{{2, 0}}));
    // It is drawn skinned, through a palette slot of its own.
    const auto corpse_parts = t.parts(corpse);
    ASSERT_EQ(corpse_parts.size(), 1u);
    ASSERT_TRUE((*skeleton.parts)[0].skinned_mesh);
    EXPECT_EQ(w.get<engine::Mesh3d>(corpse_parts[0])->h, *(*skeleton.parts)[0].skinned_mesh);
    const auto* skin = w.get<quarnel_world::rig_palette::RigSkin>(corpse);
    ASSERT_TRUE(skin);
    EXPECT_EQ(quarnel_world::mesh_tag::rig_slot(w.get<engine::MeshTag>(corpse_parts[0])->v), skin->slot);
    t.app.update();
    t.app.update();
    ASSERT_TRUE(w.has<ent::corpse::CorpsePosed>(corpse));
    const auto* clip = skeleton.animations->find(6);
    ASSERT_TRUE(clip);
    const auto* playing = w.get<engine::AnimationPlayer>(corpse)->animation(clip->node);
    ASSERT_TRUE(playing);
    EXPECT_GE(playing->seek_time, clip->duration - 1e-3f);
    // The clip's last frame reaches the skin: the bone has settled by its whole turn (about 0.087
    // rad) in the pose and in the palette rows the mesh is drawn with, relative to the corpse.
    const float settled = 2.0f * std::asin(0.0436f);
    auto turn = [](const glm::mat3& r) { return std::acos(std::clamp((r[0][0] + r[1][1] + r[2][2] - 1.0f) / 2.0f, -1.0f, 1.0f)); };
    const auto& pose = *w.get<quarnel_world::rig_anim::RigPose>(corpse);
    ASSERT_EQ(pose.joint_count(), 1u);
    EXPECT_NEAR(turn(glm::mat3_cast(pose.locals[0].rotation)), settled, 2e-3f);
    const auto rows = w.res<quarnel_world::rig_palette::RigPalettes>()->world_palette(skin->slot, 1);
    ASSERT_TRUE(rows && rows->size() == 1u);
    const glm::mat3 host(w.get<engine::GlobalTransform>(corpse)->m);
    EXPECT_NEAR(turn(glm::inverse(host) * glm::mat3((*rows)[0])), settled, 2e-3f);

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace entities_display_road_test
