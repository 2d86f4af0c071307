// Dressing end to end: a fake world server's player, humanoid creature, bones corpse and game
// object become dressed units over the generated fixture installation — skin, geosets, a held
// sword with its glow — a sheath change moves the sword's root, a chest change re-dresses the
// player in place, a glue preview bakes, and a unit whose model never loads waits undrawn.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/entity_format.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/preview.hpp"
#include "quarnel_app/game/dressing/redress.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/dressing_rows.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace screens_dressing_systems_road_test_file {

namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ent = quarnel_app::entities;
namespace dr = quarnel_app::dressing;
namespace glue = quarnel_app::portrait::glue_booth;
namespace mm = quarnel_world::model_mat;
using K = ev::SessionEventKind;
using ev::SessionEvent;

constexpr uint64_t kSelf = 0x10, kGuard = 0xF130000200000001ull, kWolf = 0xF130000123000002ull,
                   kBroken = 0xF130000123000003ull, kBones = 0xF100000000000005ull, kCrate = 0xF110000042000006ull;
constexpr uint32_t kChestEntry = 100, kPlainChestEntry = 101, kSwordEntry = 200;

struct DressWorld {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-dressing-" + std::to_string(::getpid()));
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kSelf, .name = "Ann", .race = 1})) return false;
        const fx::MovementPart living = road_test::living_at(0, 0);
        const auto at = road_test::still_at;
        const uint32_t one = 0x3F800000;
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        s.send(0x0A9,
               fx::UpdateObject{}
                   .create(kSelf, 4, living,
                           {{0, uint32_t(kSelf)}, {2, 0x19}, {4, one}, {36, 1}, {131, inst::kPlayerDisplay},
                            {260 + 12 * 4, kChestEntry}, {260 + 12 * 15, kSwordEntry}})
                   // A humanoid guard holding the glowing sword in its hip sheath.
                   .create(kGuard, 3, at(2, 0),
                           {{0, 1}, {2, 0x09}, {4, one}, {131, inst::kHumanoidDisplay}, {37, inst::kSwordDisplay},
                            {40, 2u | 7u << 8 | 13u << 24}, {41, 3}})
                   .create(kWolf, 3, at(4, 0), {{0, 2}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                   .create(kBroken, 3, at(6, 0), {{0, 3}, {2, 0x09}, {4, one}, {131, inst::kMissingModelDisplay}})
                   .create(kCrate, 5, at(8, 0), {{0, 6}, {2, 0x21}, {4, one}, {8, inst::kCrateGameObjectDisplay}})
                   .create(kBones, 7, at(10, 0), {{0, 5}, {2, 0x81}, {12, 300}, {32, 2u << 8}, {33, 0}, {35, 1}})
                   .body());
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    DressWorld() {
        road_test::add_entity_client(app, folder);
    }
    ~DressWorld() {
        road_test::clean_up_road_client(folder);
    }
    engine::World& w() { return app.world(); }
    engine::Entity unit(uint64_t guid) { return *w().res<GuidIndex>()->find(guid); }
    bool attached(uint64_t guid) {
        auto e = w().res<GuidIndex>()->find(guid);
        return e && w().has<dr::VisualAttached>(*e);
    }
    std::vector<engine::Entity> dressed_parts(engine::Entity e) {
        std::vector<engine::Entity> out;
        if (const auto* c = w().get<engine::Children>(e))
            for (engine::Entity child : *c)
                if (w().has<dr::DressedPart>(child)) out.push_back(child);
        return out;
    }
    std::optional<engine::Entity> held_root(engine::Entity e, size_t slot) {
        const auto* h = w().get<dr::HeldAttached>(e);
        return h ? h->roots[slot] : std::nullopt;
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
};

quarnel_protocol::messages::items::ItemInfo item(uint32_t display, uint32_t inv, uint32_t sheath) {
    quarnel_protocol::messages::items::ItemInfo i;
    i.display_info_id = display;
    i.inventory_type = inv;
    i.sheath = sheath;
    i.class_ = inv == 13 ? 2 : 4;
    return i;
}

TEST(DressRoad, UnitsFromTheServerAppearDressed) {
    engine::env::ScopedEnv env({});
    DressWorld t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    t.app.update();
    ASSERT_TRUE(t.w().has_resource<ent::ItemDisplays>());
    ASSERT_TRUE(t.w().has_resource<ent::ItemGlows>());
    // The templates the player's visible items name, as the server's answers would store them.
    auto& items = *t.w().res_mut<quarnel_app::items::Items>();
    items.insert_template(kChestEntry, item(inst::kSleevedChestDisplay, 5, 0));
    items.insert_template(kPlainChestEntry, item(inst::kPlainChestDisplay, 5, 0));
    items.insert_template(kSwordEntry, item(inst::kSwordDisplay, 13, 3));
    road_test::log_in(t.w(), t.servers);
    ASSERT_TRUE(t.frames_until([&] {
        for (uint64_t g : {kSelf, kGuard, kWolf, kBones, kCrate})
            if (!t.attached(g)) return false;
        return true;
    }));
    engine::World& w = t.w();

    // The player: its parts with the sleeves a sleeved chest shows; the sword on the hip sheath.
    const auto self = t.unit(kSelf);
    auto shows_part = [&](engine::Entity u, uint32_t index) {
        for (auto p : t.dressed_parts(u)) {
            if (w.get<dr::DressedPart>(p)->index == index) return true;
            if (const auto* g = w.get<dr::DressedGroup>(p))
                for (uint32_t i : *g->indices) if (i == index) return true;
        }
        return false;
    };
    EXPECT_TRUE(shows_part(self, 2));
    EXPECT_EQ(w.get<dr::AppliedEquipment>(self)->value.worn.body[1], inst::kSleevedChestDisplay);
    ASSERT_TRUE(t.frames_until([&] { return t.held_root(self, 0).has_value(); }));
    EXPECT_EQ(w.get<dr::HeldAttached>(self)->slots[0]->attach, 32);

    // The guard: its baked skin on the body parts, its sword, and the sword's glow attached.
    const auto guard = t.unit(kGuard);
    ASSERT_TRUE(t.frames_until([&] { return t.held_root(guard, 0).has_value(); }));
    const auto& display = w.res<ent::Creatures>()->displays.at(inst::kHumanoidDisplay);
    bool skinned = false, merged_sleeves = false;
    for (auto p : t.dressed_parts(guard)) {
        const auto idx = w.get<dr::DressedPart>(p)->index;
        skinned = skinned || w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(p)->h != (*display.parts)[idx].material;
        // Body and sleeves take the one baked body skin: drawn as one merged part.
        if (const auto* g = w.get<dr::DressedGroup>(p)) merged_sleeves = *g->indices == std::vector<uint32_t>{0, 2};
    }
    EXPECT_TRUE(skinned);
    EXPECT_TRUE(merged_sleeves);
    const auto sword = *t.held_root(guard, 0);
    ASSERT_TRUE(w.get<dr::ItemGlow>(sword));
    EXPECT_EQ(w.get<dr::ItemGlow>(sword)->visual, inst::kGlowVisual);
    ASSERT_TRUE(t.frames_until([&] { return w.has<dr::ItemGlowAttached>(sword); }));
    size_t glow_roots = 0;
    for (engine::Entity c : *w.get<engine::Children>(sword)) glow_roots += w.has<mm::ParentModel>(c) && !w.has<engine::Mesh3d>(c);
    EXPECT_EQ(glow_roots, 1u);

    // The bones corpse and the crate are drawn; the unit whose model is not there waits, unbuilt
    // and undrawn.
    EXPECT_FALSE(t.dressed_parts(t.unit(kBones)).empty());
    EXPECT_FALSE(t.dressed_parts(t.unit(kCrate)).empty());
    EXPECT_FALSE(t.attached(kBroken));
    EXPECT_FALSE(w.has<engine::Children>(t.unit(kBroken)));
    EXPECT_TRUE(w.res<ent::Creatures>()->displays.at(inst::kMissingModelDisplay).pending());

    // The guard draws: the same sword root moves from the sheath to the right hand.
    w.get_mut<ObjectStore>(guard)->fields.insert(164, 1);
    ASSERT_TRUE(t.frames_until([&] { return w.get<dr::HeldAttached>(guard)->slots[0]->attach == 1; }));
    EXPECT_EQ(t.held_root(guard, 0), sword);
    EXPECT_TRUE(w.alive(sword));

    // A chest without sleeves: the player is re-dressed in place, the sleeves hidden, the rest kept.
    std::optional<engine::Entity> hair;
    for (auto p : t.dressed_parts(self))
        if (w.get<dr::DressedPart>(p)->index == 1) hair = p;
    ASSERT_TRUE(hair);
    std::optional<quarnel_fixtures::TargetLines> lines;
    lines.emplace("quarnel_app::entities::attach::redress", engine::log::Level::Info);
    w.get_mut<ObjectStore>(self)->fields.insert(260 + 12 * 4, kPlainChestEntry);
    ASSERT_TRUE(t.frames_until(
        [&] { return w.get<dr::AppliedEquipment>(self)->value.worn.body[1] == inst::kPlainChestDisplay; }));
    t.app.update();
    EXPECT_TRUE(w.has<dr::VisualAttached>(self));
    EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("redress: {} — ", self)), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("redress: {} — 0 batch(es) hidden", self)), 0u);
    lines.reset();
    EXPECT_FALSE(shows_part(self, 2));
    EXPECT_TRUE(w.alive(*hair));
    EXPECT_TRUE(shows_part(self, 1));

    // A glue preview of a new character bakes once its body is loaded.
    w.res_mut<glue::GluePreview>()->look = glue::CreateLook{1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(t.frames_until([&] { return w.res<glue::GluePreviewBake>()->revision == 1; }));
    EXPECT_FALSE(w.res<glue::GluePreviewBake>()->parts.empty());

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace screens_dressing_systems_road_test_file
