// Skin composites and mounts end to end: a fake world server's update objects over loopback become
// a player who wears the body texture painted from its look over the generated fixture
// installation, and a creature that rides a horse and is seated again when the server changes its
// mount.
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
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/dressing_rows.hpp"
#include "tests/fixtures/installation/entity_extras.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace screens_entities_skin_mount_road_test_file {

namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ent = quarnel_app::entities;
namespace skin = quarnel_app::entities::skin_composite;
namespace mm = quarnel_world::model_mat;
using K = ev::SessionEventKind;
using ev::SessionEvent;
using quarnel_world::rig_anim::RigPose;

// The player's guid is used twice, for the character that enters the world and for its own object
// in the update, so both name the same unit.
constexpr uint64_t kPlayer = 0x10, kRider = 0xF130000123000011ull;

// Holds the server's script, the app and the gate between them. Members are built in the order
// declared, so the promise must stand before the future taken from it, and both before the
// servers, whose script waits on that future.
struct ExtrasWorld {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarnel-entity-extras-" + std::to_string(::getpid()));
    std::promise<void> change_mount;
    std::shared_future<void> change_mount_now = change_mount.get_future().share();
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    // The server's whole script: enter the world, create the player and the mounted rider, hold
    // until the test has looked at the first mount, then send the second one. It runs apart from
    // the test's frames, so the two meet only through the future.
    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kPlayer, .name = "Ann", .race = 2})) return false;
        const fx::MovementPart living = road_test::living_at(0, 0);
        // Stands three units along x from the player, who is at the origin.
        fx::MovementPart still;
        still.update_flags = 0x40;
        still.living.x = 3;
        const uint32_t one = 0x3F800000;  // scale 1.0
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        // A male orc warrior with skin colour 0 and face 0 on the character model; a wolf riding the
        // horse.
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kPlayer, 4, living,
                                  {{0, 0x10}, {2, 0x19}, {4, one}, {36, 2u | 1u << 8}, {131, inst::kPlayerDisplay},
                                   {193, 0}, {194, 0}})
                          .create(kRider, 3, still,
                                  {{0, 0x11}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}, {133, inst::kHorseDisplay}})
                          .body());
        // Without this gate the second mount could arrive before the test had checked the horse.
        // The limit of 30 s is longer than the 20 s the test allows for the first seating, and it
        // ends the script if no release comes.
        if (change_mount_now.wait_for(30s) != std::future_status::ready) return false;
        // A values update names only the field that changes. The rider stays the same object with
        // the same display of its own, and just its mount field differs.
        s.send(0x0A9, fx::UpdateObject{}.values(kRider, {{133, inst::kPonyDisplay}}).body());
        // Goes on taking in what the client sends, so the connection stays served while the test
        // runs its last frames. The loop ends when a read gives 0xFFFE or above.
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    ExtrasWorld() {
        road_test::add_entity_client(app, folder);
        // The pixels go to the render world with the first extraction; read them the frame they land.
        app.add_systems(engine::Update, engine::system("t::read_orc_skin", [this](engine::World& w) { read_orc_skin(w); })
                                            .after<&quarnel_app::entities::skin_composite::land_skin_composites>());
    }
    // Releases the server first: when an assertion leaves the test early, the script may still be
    // waiting at the gate and would hold the teardown for up to 30 s.
    ~ExtrasWorld() {
        release_server();
        road_test::clean_up_road_client(folder);
    }
    std::optional<std::array<std::array<uint8_t, 4>, 2>> orc_texels;  // at (200, 10) and (10, 200)
    // Runs in every Update and returns early until the orc's composite is cached with its pixels
    // still present. Once the two texels are copied, later frames do nothing, so the copy outlives
    // the image's own data.
    void read_orc_skin(engine::World& w) {
        skin::SkinKey orc;
        orc.race = 2;
        auto* c = w.res_mut_untracked<skin::SkinComposites>();
        const auto* store = w.res<engine::Assets<engine::Image>>();
        if (orc_texels || !c || !store) return;
        const auto h = c->images.fetch(orc);
        // There are two levels to check: the key may not be cached yet, or its entry may hold no
        // image.
        if (!h || !*h) return;
        const auto* image = store->get((*h)->id());
        // Four bytes for each of 256 x 256 texels makes 262144. The later of the two reads, (10,
        // 200), starts at (200 * 256 + 10) * 4 = 204840, well inside; an image without its pixels
        // is passed over here.
        if (!image || image->data.size() < size_t{256} * 256 * 4) return;
        auto at = [&](uint32_t x, uint32_t y) {
            const size_t o = (size_t{y} * image->desc.w + x) * 4;
            return std::array<uint8_t, 4>{image->data[o], image->data[o + 1], image->data[o + 2], image->data[o + 3]};
        };
        orc_texels = {at(200, 10), at(10, 200)};
    }
    // Lets the server send the change of mount (once, whoever asks first).
    void release_server() {
        // A second set_value on a promise throws std::future_error. Both the test and the
        // destructor call this, and a throw out of the destructor would end the process. A plain
        // flag is enough, as both calls come from the test's thread.
        if (!released) change_mount.set_value();
        released = true;
    }
    bool released = false;
    engine::World& w() { return app.world(); }
    std::optional<engine::Entity> unit(uint64_t guid) { return w().res<GuidIndex>()->find(guid); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
    // The rider's seat and its mount, once seated on a mount of that display.
    std::optional<std::pair<engine::Entity, engine::Entity>> seated_on(uint32_t display) {
        // Gives nothing until the whole chain is there: the applied mount has the wanted display,
        // the mount entity is recorded, and the rider's pose is hosted by an entity with a rig
        // frame, which is the seat. Asking for the pony therefore stays empty while the horse is
        // still applied.
        auto rider = unit(kRider);
        if (!rider) return std::nullopt;
        const auto* applied = w().get<ent::mount::AppliedMount>(*rider);
        const auto* child = w().get<ent::mount::MountChild>(*rider);
        const auto* rig = w().get<RigPose>(*rider);
        if (!applied || applied->display != display || !child || !rig) return std::nullopt;
        if (!w().has<quarnel_world::rig_anim::RigFrame>(rig->host)) return std::nullopt;
        return std::pair{rig->host, child->mount};
    }
};

TEST(EntitiesExtrasRoad, PlayerWearsItsComposedSkinAndARiderIsReseated) {
    engine::env::ScopedEnv env({});
    ExtrasWorld t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    t.app.update();
    ASSERT_TRUE(t.w().has_resource<ent::SkinSections>());
    road_test::log_in(t.w(), t.servers);

    // The player: its look's composite lands, is installed and textures its parts.
    skin::SkinKey orc;
    // Race 2 matches the low byte of the look sent by the server (2 | 1 << 8 = 0x0102). The rest
    // of the key keeps its defaults, which stand for the zero skin and face in the same update.
    orc.race = 2;
    // Both halves are awaited together, since the composite and the seating finish in no fixed
    // order.
    const bool ready = t.frames_until([&] {
        const auto* c = t.w().res<skin::SkinComposites>();
        return c->images.contains(orc) && t.seated_on(inst::kHorseDisplay);
    });
    // A timeout alone would not tell which step stalled, so the message gathers how far the skin,
    // the rider and its mount came, followed by the recent log lines.
    if (!ready) {
        std::string why = fmt::format("skin cached {}, running {}; ", t.w().res<skin::SkinComposites>()->images.size(),
                                      t.w().res<skin::SkinComposites>()->running.size());
        if (auto r = t.unit(kRider)) {
            why += fmt::format("rider attached {} rig {} child {} applied {}", t.w().has<ent::attach::VisualAttached>(*r),
                               t.w().has<RigPose>(*r), t.w().has<ent::mount::MountChild>(*r),
                               t.w().has<ent::mount::AppliedMount>(*r));
            if (const auto* c = t.w().get<ent::mount::MountChild>(*r)) {
                const engine::Entity m = c->mount;
                why += fmt::format(" mount alive {} attached {} bones {} rig {}", t.w().alive(m),
                                   t.w().has<ent::attach::VisualAttached>(m), t.w().has<ent::equipment::BoneAttach>(m),
                                   t.w().has<RigPose>(m));
            }
        }
        for (auto& l : engine::log::recent()) why += "\n" + l;
        FAIL() << why;
    }
    engine::World& w = t.w();
    auto& composites = *w.res_mut<skin::SkinComposites>();
    const auto image = composites.images.fetch(orc);
    ASSERT_TRUE(image && *image);
    const auto* painted = w.res<engine::Assets<engine::Image>>()->get((*image)->id());
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->size(), glm::uvec2(256, 256));
    ASSERT_TRUE(t.orc_texels);
    EXPECT_EQ((*t.orc_texels)[0], inst::kSkinColour);
    EXPECT_EQ((*t.orc_texels)[1], inst::kFaceColour) << "the lower face painted over the base skin";
    // The wait above ends once the image is cached, which says nothing yet about the parts'
    // materials; this frame comes before they are looked at.
    t.app.update();
    const engine::Entity player = *t.unit(kPlayer);
    bool dressed = false;
    // A part's material stays parked until the part is drawn: read it live or parked.
    const auto& materials = *w.res<mm::MaterialStore>();
    // One part wearing the composite is enough. Parts without a model material, or with another
    // texture, do not count against it.
    for (engine::Entity part : w.get<engine::Children>(player)->to_vector()) {
        const auto* m = w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(part);
        const auto mat = m ? mm::parked::value_of(materials, m->h.id()) : std::nullopt;
        dressed = dressed || (mat && mat->base.base_color_texture == *image);
    }
    EXPECT_TRUE(dressed);

    // The rider sits on the horse's attachment 0, scaled back by the horse's size.
    const engine::Entity rider = *t.unit(kRider);
    // The horse entity is kept, because the check after the change asks whether this very entity
    // is gone.
    auto [seat, horse] = *t.seated_on(inst::kHorseDisplay);
    EXPECT_EQ(w.get<NetEntity>(horse)->scale, inst::kHorseScale);
    EXPECT_EQ(w.get<engine::ChildOf>(horse)->parent, rider);
    const auto& horse_display = w.res<ent::Creatures>()->displays.at(inst::kHorseDisplay);
    ASSERT_EQ(horse_display.attachments.size(), 1u);
    EXPECT_EQ(w.get<engine::Transform>(seat)->translation, horse_display.attachments[0].offset);
    // The seat undoes the mount's scale so the rider keeps its own size: a mount scaled by 2 would
    // need a seat scaled by 0.5, and 2 * 0.5 = 1.
    EXPECT_EQ(w.get<engine::Transform>(seat)->scale, glm::vec3(1.0f / inst::kHorseScale));

    // The server changes the mount: the horse goes and the rider sits on the pony.
    t.release_server();
    ASSERT_TRUE(t.frames_until([&] { return t.seated_on(inst::kPonyDisplay).has_value(); }));
    // The old mount must be despawned, not merely left without its rider.
    EXPECT_FALSE(w.alive(horse));
    auto [pony_seat, pony] = *t.seated_on(inst::kPonyDisplay);
    EXPECT_EQ(w.get<NetEntity>(pony)->display, inst::kPonyDisplay);
    EXPECT_EQ(w.get<engine::Transform>(pony_seat)->scale, glm::vec3(1.0f / inst::kPonyScale));

    // The order matters: the exit is written and seen by one frame, then the client's network is
    // shut down, and only then is the server joined. Its script is still reading until the
    // connection ends, so joining earlier could wait without end.
    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace screens_entities_skin_mount_road_test_file
