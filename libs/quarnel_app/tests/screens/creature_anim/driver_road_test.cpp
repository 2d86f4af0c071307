// The creature animation driver end to end against the fake world server over loopback, on the
// generated fixture installation: the server's attack start, attacker-state and attack-stop events
// make two wolves fight (the attacker draws and swings; the victim parries, or is wounded on the
// attacker's hit frame; the attack stop lands the pending swing at once), and a wolf behind the
// camera is parked after half a second and wakes on the first frame it is seen.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/recording.hpp"

#include <array>
#include <filesystem>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/game/creature_anim/swing.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/flavour_tables.hpp"
#include "tests/fixtures/installation/dressing_rows.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace screens_creature_anim_driver_road_test_file {


namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace anim = quarnel_app::creature_anim;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace mm = quarnel_world::model_mat;
using K = ev::SessionEventKind;
using ev::SessionEvent;

using road_test::kMe;
// Two wolves in front of the camera (it looks along game +x) and one behind it.
constexpr uint64_t kAtk = 0xF130000123000001ull, kVic = 0xF130000123000002ull, kAway = 0xF130000123000003ull;

using app_test::Recording;

fx::Out swing(uint32_t hit, uint32_t damage, uint32_t victim_state) {
    fx::Out o;
    o.u32(hit).packed_guid(kAtk).packed_guid(kVic).u32(damage).u8(1);
    o.u32(0).f32(float(damage)).u32(damage).u32(0).u32(0);  // one damage part: school, amount, absorbed, resisted
    o.u32(victim_state).u32(0).u32(0).u32(0);              // victim state, unknown, spell, blocked
    return o;
}

struct FightWorld {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarnel-fight-" + std::to_string(::getpid()));
    std::array<std::promise<void>, 3> phase;
    std::array<std::shared_future<void>, 3> phase_go{phase[0].get_future().share(), phase[1].get_future().share(),
                                                     phase[2].get_future().share()};
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 2})) return false;
        const fx::MovementPart living = road_test::living_at(0, 0);
        const auto at = road_test::still_at;
        const uint32_t one = 0x3F800000;  // scale 1.0
        // Every wolf holds a one-handed sword in its main hand (class 2, subclass 7, worn as a
        // one-hander, 13): the equipment resolution derives the driver's wielded state from it.
        const uint32_t sword_display = inst::kSwordDisplay, sword_info = 2u | 7u << 8 | 13u << 24;
        s.send(0x236, fx::Out{}.u32(0).vec3(0, 0, 0).f32(0.0f).bytes);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, living, {{0, uint32_t(kMe)}, {2, 0x19}, {4, one}, {34, 60}, {131, 49}})
                          .create(kAtk, 3, at(20, 0), {{0, 1}, {2, 0x09}, {4, one}, {37, sword_display}, {40, sword_info}, {131, inst::kWolfDisplay}})
                          .create(kVic, 3, at(21, 0), {{0, 2}, {2, 0x09}, {4, one}, {37, sword_display}, {40, sword_info}, {131, inst::kWolfDisplay}})
                          .create(kAway, 3, at(-40, 0), {{0, 3}, {2, 0x09}, {4, one}, {37, sword_display}, {40, sword_info}, {131, inst::kWolfDisplay}})
                          .body());
        // A parried swing.
        if (phase_go[0].wait_for(30s) != std::future_status::ready) return false;
        s.send(0x143, fx::Out{}.u64(kAtk).u64(kVic).bytes);
        s.send(0x14A, swing(0x2, 0, 3).bytes);
        // A wounding one.
        if (phase_go[1].wait_for(30s) != std::future_status::ready) return false;
        s.send(0x14A, swing(0x2, 12, 1).bytes);
        // A swing the attack stop lands before its hit frame.
        if (phase_go[2].wait_for(30s) != std::future_status::ready) return false;
        s.send(0x14A, swing(0x2, 9, 1).bytes);
        s.send(0x144, fx::Out{}.packed_guid(kAtk).packed_guid(kVic).u32(0).bytes);
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    FightWorld() {
        // The camera at the origin, looking down engine −z: game +x.
        camera = road_test::add_entity_client(app, folder);
        app.add_plugin(anim::CreatureAnimPlugin{});
        // A tenth of a second per frame, whatever the machine's speed.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
    }
    ~FightWorld() {
        for (auto& p : phase) try {
                p.set_value();
            } catch (const std::future_error&) {
            }
        road_test::clean_up_road_client(folder);
    }
    engine::Entity camera;
    engine::World& w() { return app.world(); }
    engine::Entity unit(uint64_t guid) { return *w().res<GuidIndex>()->find(guid); }
    bool placed(uint64_t guid) {
        auto e = w().res<GuidIndex>()->find(guid);
        return e && w().has<quarnel_app::entities::attach::VisualAttached>(*e) && w().has<engine::GlobalTransform>(*e);
    }
    float now() { return w().res<engine::FrameTime>()->elapsed_secs(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
    // The wolf's model gets clips of known timing: an attack with its defence point at 0.25 s and
    // its hit at 0.45 s, a parry and a wound; and the driver state the entity display gives units.
    void animate(engine::Entity e) {
        auto& store = *w().res_mut_untracked<engine::Assets<engine::AnimationClip>>();
        anim_rig::Rig rig(store);
        rig.add({.id = 0, .duration = 1.0f, .loops = true});
        rig.add({.id = 26, .duration = 1.0f, .loops = true});
        rig.add({.id = 17, .duration = 1.0f, .upper = true,
                 .events = {anim_rig::marker("$CPP", 0.25f), anim_rig::marker("$AH0", 0.45f)}});
        rig.add({.id = 21, .duration = 0.5f, .upper = true});
        rig.add({.id = 9, .duration = 0.5f, .upper = true});
        rig.add({.id = 8, .duration = 0.5f, .upper = true});
        const auto graph = w().res_mut_untracked<engine::Assets<engine::AnimationGraph>>()->add(rig.graph);
        rig.anims.graph = graph;
        anim::Wielded sword;
        sword.main = anim::ItemKind{2, 7};
        w().insert(e, rig.anims);
        w().insert(e, engine::AnimationGraphHandle{graph});
        w().insert(e, engine::AnimationPlayer{});
        w().insert(e, engine::AnimationTransitions{});
        w().insert(e, anim::AnimDriver{});
        w().insert(e, sword);
        if (!w().has<quarnel_world::rig_anim::RigPose>(e)) w().insert(e, quarnel_world::rig_anim::RigPose{});
    }
};

TEST(AnimDriveRoad, TwoUnitsFightAndAnUnseenOneIsParked) {
    engine::env::ScopedEnv env({});
    FightWorld t;
    engine::World& w = t.w();
    road_test::log_in(w, t.servers);
    ASSERT_TRUE(t.frames_until([&] { return t.placed(kMe) && t.placed(kAtk) && t.placed(kVic) && t.placed(kAway); }));
    const engine::Entity atk = t.unit(kAtk), vic = t.unit(kVic), away = t.unit(kAway);
    for (engine::Entity e : {atk, vic, away}) t.animate(e);
    const float unseen_from = t.now();
    Recording<anim::SwingImpact> impacts;
    Recording<anim::DefenseAnim> defenses;
    const auto driver = [&](engine::Entity e) { return *w.get<anim::AnimDriver>(e); };

    // Attack start, then a parried swing: the attacker draws and swings, the victim parries on the
    // attacker's defence point, and the one impact comes on the hit frame with the parry bit gone.
    t.phase[0].set_value();
    std::vector<anim::SwingImpact> landed;
    std::vector<anim::DefenseAnim> parried;
    bool swung = false;
    ASSERT_TRUE(t.frames_until([&] {
        swung = swung || driver(atk).mode == anim::Mode::swing(17, std::nullopt);
        for (auto& i : impacts.take(w)) landed.push_back(i);
        for (auto& d : defenses.take(w)) parried.push_back(d);
        return !landed.empty();
    }));
    EXPECT_TRUE(w.has<anim::Engaged>(atk));
    EXPECT_TRUE(swung);
    EXPECT_EQ(driver(atk).sheath, 1) << "the melee weapons drawn";
    ASSERT_EQ(parried.size(), 1u);
    EXPECT_EQ(parried[0].victim, vic);
    EXPECT_EQ(driver(vic).mode, anim::Mode::swing(21, std::nullopt));
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_FALSE(landed[0].flushed);
    EXPECT_TRUE(landed[0].hand_hit);
    EXPECT_EQ(landed[0].hit_info & 0x2, 0u);

    // The away wolf, behind the camera since it was given its rig, is parked once half a second
    // has passed.
    EXPECT_TRUE(t.frames_until([&] { return w.has<quarnel_world::rig_anim::AnimParked>(away); }));
    EXPECT_GE(t.now() - unseen_from, 0.5f - 1e-3f);

    // A wounding swing: the victim's wound starts on the attacker's hit frame, not before.
    for (int i = 0; i < 12; ++i) t.app.update();  // the first attack and the parry are over
    (void)impacts.take(w);
    t.phase[1].set_value();
    bool wounded_early = false;
    landed.clear();
    ASSERT_TRUE(t.frames_until([&] {
        for (auto& i : impacts.take(w)) landed.push_back(i);
        if (landed.empty() && driver(vic).wound.state != anim::WoundSlot::Empty) wounded_early = true;
        return !landed.empty();
    }));
    EXPECT_FALSE(wounded_early);
    EXPECT_FALSE(landed[0].flushed);
    t.app.update();
    EXPECT_NE(driver(vic).wound.state, anim::WoundSlot::Empty);

    // Attack stop: the pending swing lands at once, flushed.
    for (int i = 0; i < 12; ++i) t.app.update();
    (void)impacts.take(w);
    t.phase[2].set_value();
    landed.clear();
    ASSERT_TRUE(t.frames_until([&] {
        for (auto& i : impacts.take(w)) landed.push_back(i);
        return !landed.empty() && !w.has<anim::Engaged>(atk);
    }));
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_TRUE(landed[0].flushed);
    EXPECT_TRUE(w.res<anim::impact::PendingImpacts>()->by_attacker.empty());

    // The camera turns round: the parked wolf animates again on the first frame it is seen.
    ASSERT_TRUE(w.has<quarnel_world::rig_anim::AnimParked>(away));
    const glm::quat back = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
    w.get_mut<engine::Transform>(t.camera)->rotation = back;
    w.get_mut<engine::GlobalTransform>(t.camera)->m = glm::mat4_cast(back);
    t.app.update();
    EXPECT_FALSE(w.has<quarnel_world::rig_anim::AnimParked>(away));

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace screens_creature_anim_driver_road_test_file
