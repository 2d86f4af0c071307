// A cast against the fake world server over the fixture installation: a press on the selected
// wolf sends the cast, the server's start and go start the cast bar and the cooldown, and a press
// once the wolf stands out of range is refused without a word to the server.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_cast/edges.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"

namespace screens_spell_cast_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace spell = quarnel_app::spell;
using quarnel_app::net::GuidIndex;
using Edge = quarnel_app::ui_cast::CastBarEdge;

using road_test::kMe;
constexpr uint64_t kWolf = 0xF130000123000001ull;
// The installation's bolt: it needs a unit, 5–30 yd, 1.5 s cast, 8 s recovery.
constexpr uint32_t kBolt = inst::kBoltSpell;

struct CastWorld {
    std::promise<void> step_promise;
    std::shared_future<void> step = step_promise.get_future().share();
    std::atomic<int> casts_read{0};
    std::atomic<uint32_t> cast_spell{0};
    std::atomic<uint64_t> cast_unit{0};
    std::atomic<bool> moved{false};
    road_test::RoadWorld road{"cast", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, {.guid = kMe, .name = "Ann", .race = 2}, 0, 0)) return false;
        const auto wolf = road_test::creature_fields(kWolf, inst::kWolfDisplay);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, road_test::living_at(0, 0), road_test::own_unit_fields(kMe, {{23, 100}}))
                          .create(kWolf, 3, road_test::still_at(10, 0), wolf)
                          .body());
        // The cast: its spell and target are read off the request, then start and go answer it.
        const auto cast = s.expect(0x12E);
        if (!cast || cast->size() < 4) return false;
        ++casts_read;
        const uint32_t spell_id = uint32_t((*cast)[0]) | uint32_t((*cast)[1]) << 8 | uint32_t((*cast)[2]) << 16 |
                                  uint32_t((*cast)[3]) << 24;
        cast_spell = spell_id;
        // The target block: flags 0x2 (a unit), then the unit's packed GUID.
        if (cast->size() >= 7 && (*cast)[4] == 0x02 && (*cast)[5] == 0x00) {
            uint64_t guid = 0;
            size_t at = 7;
            for (int bit = 0; bit < 8; ++bit)
                if (((*cast)[6] >> bit) & 1 && at < cast->size()) guid |= uint64_t((*cast)[at++]) << (8 * bit);
            cast_unit = guid;
        }
        s.send(fx::kSpellStartOpcode, fx::spell_start({.caster = kMe, .spell = kBolt, .cast_time_ms = 1500,
                                                      .unit_target = kWolf}));
        if (step.wait_for(30s) != std::future_status::ready) return false;
        s.send(fx::kSpellGoOpcode, fx::spell_go({.caster = kMe, .spell = kBolt, .hits = {kWolf}, .unit_target = kWolf}));
        // Then the wolf steps back out of range; anything cast after that would be counted.
        s.send(0x0A9, fx::UpdateObject{}.create(kWolf, 3, road_test::still_at(40, 0), wolf).body());
        moved = true;
        for (auto m = s.read(); m.first < 0xFFFE; m = s.read())
            if (m.first == 0x12E) ++casts_read;
        return false;
    }

    // The spell table is the installation's, loaded by the spell plug-in.
    CastWorld() {
        auto& app = road.app;
        road_test::add_entity_client(app, road.folder);
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(spell::SpellPlugin{});
        quarnel_app::player::follow::plugin(app);
        quarnel_app::player::approach::plugin(app);
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        app.insert_resource(engine::platform::InputState{});
        road_test::add_spell_owners(app);
    }
    ~CastWorld() {
        try {
            step_promise.set_value();
        } catch (const std::future_error&) {
        }
    }
    engine::World& w() { return road.w(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road.frames_until(done, limit); }
    // The press of an action-bar button holding the bolt, on this frame's context.
    void press() {
        auto& world = w();
        const auto context = spell::cast_target::CastTargeting{&world}.context();
        spell::cast_send::CastLadder{&world}.send_spell(kBolt, context, false);
    }
    std::vector<Edge::Kind> edges() {
        std::vector<Edge::Kind> out;
        for (const auto& e : w().res<quarnel_app::ui_cast::CastBarFeed>()->edges) out.push_back(e.kind);
        return out;
    }
    bool cooling() {
        return w().res<spell::cooldowns::Cooldowns>()->not_ready(
            kBolt, 0, w().res<quarnel_app::ui_action::Spells>()->get(kBolt), spell::inflight::Clock::now());
    }
    std::vector<uint8_t> errors() {
        std::vector<uint8_t> out;
        for (const auto& f : w().res<quarnel_app::ui_action::CastErrors>()->failures) out.push_back(f.reason);
        return out;
    }
};

TEST(CastRoad, APressCastsOnTheSelectionStartsTheBarAndCooldownAndOutOfRangeIsRefused) {
    CastWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.frames_until([&] {
        const auto* index = t.w().res<GuidIndex>();
        return index && index->find(kMe) && index->find(kWolf);
    }));
    ASSERT_TRUE(t.w().res<quarnel_app::ui_action::Spells>()) << "the installation's spell table loaded";
    auto& selection = *t.w().res_mut<quarnel_app::target::Selection>();
    selection.target = kWolf;
    selection.entity = t.w().res<GuidIndex>()->find(kWolf);

    // 10 yd: the press sends the cast at the wolf and arms the cast in flight.
    t.press();
    EXPECT_TRUE(t.errors().empty());
    EXPECT_EQ(t.w().res<spell::inflight::PendingCast>()->current(spell::inflight::Clock::now()), kBolt);
    ASSERT_TRUE(t.frames_until([&] { return t.casts_read == 1; })) << "the server read the cast";
    EXPECT_EQ(t.cast_spell.load(), kBolt);
    EXPECT_EQ(t.cast_unit.load(), kWolf);

    // The start raises the bar; the go ends it and starts the bolt's cooldown.
    ASSERT_TRUE(t.frames_until([&] { return !t.edges().empty(); }));
    EXPECT_EQ(t.edges(), std::vector<Edge::Kind>{Edge::Kind::Start});
    EXPECT_EQ(t.w().res<quarnel_app::ui_cast::CastBarFeed>()->edges.front().spell, kBolt);
    EXPECT_FALSE(t.cooling());
    t.step_promise.set_value();
    ASSERT_TRUE(t.frames_until([&] { return t.cooling(); })) << "the go starts the cooldown";
    EXPECT_EQ(t.edges(), (std::vector<Edge::Kind>{Edge::Kind::Start, Edge::Kind::Stop}));
    EXPECT_FALSE(t.w().res<spell::inflight::PendingCast>()->current(spell::inflight::Clock::now()));

    // 40 yd, past the bolt's 30: the press is refused with 0x59 and nothing is sent.
    ASSERT_TRUE(t.frames_until([&] { return t.moved.load(); }));
    ASSERT_TRUE(t.frames_until([&] {
        const auto range = spell::cast_target::CastTargeting{&t.w()}.context().range;
        return range.target_position && range.caster_position &&
               glm::distance(*range.target_position, *range.caster_position) > 35.0f;
    }));
    t.w().res_mut<spell::cooldowns::Cooldowns>()->clear_spell(kBolt);
    t.press();
    EXPECT_EQ(t.errors(), std::vector<uint8_t>{0x59});
    t.frames_until([] { return false; }, 300ms);
    EXPECT_EQ(t.casts_read, 1) << "the refused press sent nothing";
}

}  // namespace
}  // namespace screens_spell_cast_road_test_file
