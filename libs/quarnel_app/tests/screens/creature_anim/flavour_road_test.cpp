// The animation flavour end to end against the fake world server over loopback, on the generated
// fixture installation: a say line ending in "?" from a wolf, put through gesture selection and
// queued as the chat feed queues it, asks for the question gesture on that wolf; the server's emote
// message asks for the wave; wounding hits on two wolves the player stands before and behind
// spurt blood on the chest's front and back points; the player, in a cold area, puffs at most once
// per 1.5 s and stops within 10 s of walking out of it.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/recording.hpp"

#include <filesystem>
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
#include "quarnel_app/game/creature_anim/blood.hpp"
#include "quarnel_app/game/creature_anim/breath.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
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
#include "tests/fixtures/installation/installation.hpp"

namespace screens_creature_anim_flavour_road_test_file {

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
// The player stands at game (5, 6); both wolves face game +x: the first has the player before it,
// the second behind it.
constexpr uint64_t kFacing = 0xF130000123000001ull, kTurned = 0xF130000123000002ull;

struct Globals final : anim::gesture::GlobalStrings {
    std::optional<std::string> string_global(std::string_view name) const override {
        if (name == "LAUGH_WORD1") return "lol";
        return std::nullopt;
    }
};

using app_test::Recording;

struct FlavourWorld {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarnel-flavour-" + std::to_string(::getpid()));
    std::promise<void> talk_promise;
    std::shared_future<void> talk = talk_promise.get_future().share();
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 2})) return false;
        const fx::MovementPart living = road_test::living_at(5, 6);
        const auto at = road_test::still_at;
        const uint32_t one = 0x3F800000;  // scale 1.0
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 0).f32(0.0f).bytes);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, living, {{0, uint32_t(kMe)}, {2, 0x19}, {4, one}, {34, 60}, {131, 49}})
                          .create(kFacing, 3, at(1, 0), {{0, 1}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                          .create(kTurned, 3, at(9, 0), {{0, 2}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                          .body());
        // The wolf speaks and waves once the client knows it.
        if (talk.wait_for(20s) != std::future_status::ready) return false;
        s.send(0x096, fx::Out{}.u8(0).u32(0).u64(kFacing).u64(0).u32(19).cstring("where is the pond?").u8(0).bytes);
        s.send(0x103, fx::Out{}.u32(inst::kWaveEmote).u64(kFacing).bytes);
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    FlavourWorld() {
        road_test::add_entity_client(app, folder);
        app.add_plugin(anim::CreatureAnimPlugin{});
        // A tenth of a second per frame, whatever the machine's speed.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        handlers::NetHandlerApp(app)
            // What the chat feed does with each received line.
            .net_handler(K::Chat, "t::chat_feed",
                         [](engine::In<SessionEvent> e, engine::ResMut<anim::gesture::GestureQueue> queue) {
                             const auto* line = e->get<quarnel_protocol::messages::social::ChatMessage>();
                             if (!line) return;
                             if (const auto g = anim::gesture::select_gesture(line->chat_type, line->text, Globals{}))
                                 queue->push(line->sender, *g);
                         });
    }
    ~FlavourWorld() {
        road_test::clean_up_road_client(folder);
    }
    engine::World& w() { return app.world(); }
    engine::Entity unit(uint64_t guid) { return *w().res<GuidIndex>()->find(guid); }
    bool placed(uint64_t guid) {
        auto e = w().res<GuidIndex>()->find(guid);
        return e && w().has<quarnel_app::entities::attach::VisualAttached>(*e) && w().has<engine::GlobalTransform>(*e);
    }
    float now() { return w().res<engine::FrameTime>()->elapsed_secs(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
};

TEST(AnimFlavourRoad, GesturesEmotesBloodAndBreathFromTheServer) {
    engine::env::ScopedEnv env({});
    FlavourWorld t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    t.app.update();  // start-up: the catalogs and the blood tables load from the installation
    engine::World& w = t.w();
    ASSERT_TRUE(w.has_resource<anim::blood::BloodTables>());
    ASSERT_TRUE(w.has_resource<anim::spell_visual::SpellVisuals>()) << "loaded at start-up from the installation";
    // The emote and area tables, as their own loaders will insert them.
    const auto& chain = *w.res<quarnel_assets::WorldAssets>()->chain;
    w.insert_resource(
        quarnel_app::sound::emote::EmoteSounds{*quarnel_formats::emotes::load_emote_sound_catalog(chain)});
    w.insert_resource(quarnel_app::area::AreaTableRes{*quarnel_formats::area_table::load_area_table_catalog(chain)});
    // The terrain's area authority keeps the player's area while the ground under the player is not
    // settled (no terrain streams here); the test names the area as the authority would.
    w.insert_resource(quarnel_world::terrain::ViewFocus{glm::vec3(-6, 0, -5), std::nullopt, true, false});
    w.insert_resource(quarnel_world::terrain::CurrentArea{inst::kColdArea});

    Recording<anim::EmoteAnim> emotes;
    Recording<anim::SpellKitFx> fx;
    road_test::log_in(w, t.servers);
    ASSERT_TRUE(t.frames_until([&] { return t.placed(kMe) && t.placed(kFacing) && t.placed(kTurned); }));
    const engine::Entity me = t.unit(kMe), facing = t.unit(kFacing), turned = t.unit(kTurned);

    // The say line and the emote.
    t.talk_promise.set_value();
    std::vector<anim::EmoteAnim> asked;
    ASSERT_TRUE(t.frames_until([&] {
        for (const auto& e : emotes.take(w)) asked.push_back(e);
        return std::ranges::any_of(asked, [&](const auto& e) { return e.anim == inst::kWaveAnim; });
    }));
    ASSERT_TRUE(std::ranges::any_of(asked, [&](const auto& e) {
        return e.entity == facing && e.anim == inst::kQuestionAnim && e.armed;
    })) << "the question gesture on the speaker";
    EXPECT_TRUE(
        std::ranges::any_of(asked, [&](const auto& e) { return e.entity == facing && e.anim == inst::kWaveAnim; }));
    EXPECT_FALSE(std::ranges::any_of(asked, [&](const auto& e) { return e.entity != facing; }));

    // Wounding hits from the player, as the impact router releases them on the attacker's hit frame.
    (void)fx.take(w);
    for (engine::Entity victim : {facing, turned}) {
        anim::SwingImpact hit;
        hit.attacker = me;
        hit.victim = victim;
        hit.hit_info = 0x2;
        hit.victim_state = 1;
        hit.damage = 12;
        w.write(hit);
    }
    t.app.update();
    std::map<engine::Entity, uint16_t> spurts;
    for (const auto& m : fx.take(w))
        if (const auto* f = std::get_if<anim::SpellKitFx::Play>(&m.v); f && f->slots.size() == 1)
            spurts[f->unit] = f->slots[0].slot;
    EXPECT_EQ(spurts[facing], anim::blood::kFrontBloodPoint);
    EXPECT_EQ(spurts[turned], anim::blood::kBackBloodPoint);

    // The player breathes on every frame: in the cold it puffs once per 1.5 s at most.
    const auto breathe = [&] {
        w.write(anim::AnimSoundEvent{std::nullopt, me, {'$', 'B', 'T', 'H'}, 0, 0});
        t.app.update();
        std::vector<float> at;
        for (const auto& m : fx.take(w))
            if (const auto* f = std::get_if<anim::SpellKitFx::Play>(&m.v); f && f->unit == me) at.push_back(t.now());
        return at;
    };
    std::vector<float> puffs;
    const float cold_from = t.now();
    while (t.now() < cold_from + 5.0f)
        for (float p : breathe()) puffs.push_back(p);
    ASSERT_GE(puffs.size(), 3u);
    for (size_t i = 1; i < puffs.size(); ++i) EXPECT_GE(puffs[i] - puffs[i - 1], 1.5f - 1e-3f);

    // Out of the cold: the puffs stop within the ten seconds of the next classification.
    w.res_mut<quarnel_world::terrain::CurrentArea>()->id = 1;
    const float warm_from = t.now();
    puffs.clear();
    while (t.now() < warm_from + 13.0f)
        for (float p : breathe()) puffs.push_back(p);
    ASSERT_TRUE(w.has<anim::breath::BreathEnv>(me));
    EXPECT_TRUE(w.get<anim::breath::BreathEnv>(me)->not_cold);
    for (float p : puffs) EXPECT_LE(p, warm_from + 10.0f + 1e-3f);

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace screens_creature_anim_flavour_road_test_file
