// Duels over a real script host and a stepped frame clock: an incoming request with the requester's
// name, the 3-2-1 countdown one second apart, leaving and re-entering the area, the winner line, the
// end; the player's own request echoed back, an ignored requester, the interface's verbs and the
// challenges by name and by unit token.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_duel/feed.hpp"
#include "quarnel_app/interface/ui_duel/plugin.hpp"
#include "quarnel_app/interface/ui_duel/state.hpp"
#include "quarnel_app/interface/ui_duel/streamed_player.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_duel {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
using K = ev::SessionEventKind;
using CK = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;

// kFlag is the id that the accept and decline commands carry. kPest has a known name but is
// ignored and has no entity, which separates "known" from "in view".
constexpr uint64_t kSelf = 0x10, kRival = 0x22, kPest = 0x23, kFlag = 0xF11000000000AB01ull;
// Spawned with the same component as kRival, so what tells it from a player is its id and the name
// it lacks.
constexpr uint64_t kWolf = 0xF130000000000042ull;
constexpr uint32_t kDuelSpell = 7266, kOtherSpell = 100;

// The two spells differ in id and first effect alone: 100 has effect 2 and 7266 has kDuelEffect,
// so the effect marks the duel spell in this table.
ui_action::Spells spell_table() {
    quarnel_formats::spells::Displays d;
    for (const auto& [id, effect] : {std::pair{kOtherSpell, 2u}, std::pair{kDuelSpell, kDuelEffect}}) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        s.effect_kinds[0] = effect;
        d.insert(id, std::move(s));
    }
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

// Gives an expected command the same debug text that sent() produces, so commands can be compared
// as strings.
std::string sent_line(qnet::ClientCommand c) { return c.debug(); }

struct DuelWorld {
    // Has to come first: `w` refers to this app's world, and `systems` is built from `w`.
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    DuelWorld() {
        app.add_plugin(UiDuelPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(spell_table());
        ui_action::PlayerActions actions;
        // The player knows both spells. The last part of the challenge test takes the duel spell
        // away again.
        actions.known_spells = {kOtherSpell, kDuelSpell};
        w.insert_resource(std::move(actions));
        w.insert_resource(target::Selection{});
        ui_social::SocialState social;
        // The ignored player also has a cached name, so a request from him is turned down for the
        // ignore and not held back for want of a name.
        social.ignores = {kPest};
        w.insert_resource(std::move(social));
        auto& cache = w.init_resource<names::NameCache>();
        cache.players.insert(kRival, "Brakka");
        cache.players.insert(kPest, "Nuisance");
        // The entities in view. kPest is left out on purpose: a challenge by his name must come to
        // nothing.
        qnet::GuidIndex index;
        index.map[kSelf] = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf});
        index.map[kRival] = w.spawn(qnet::Guid{kRival});
        index.map[kWolf] = w.spawn(qnet::Guid{kWolf});
        w.insert_resource(std::move(index));
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // Without the tap, events() would have nothing to read, so it is switched on before any
        // event can fire.
        ui().set_event_tap(true);
        // This bare interface has no strings of its own. The numbered places matter: with Brakka
        // as the first name and Ann as the second, the retreat line turns them round to "Ann has
        // fled from Brakka in a duel". The ERR_ texts don't show up in errors(), which returns
        // keys.
        eval("DUEL_COUNTDOWN = 'Duel starting: %d' DUEL_WINNER_KNOCKOUT = '%1$s has defeated %2$s in a duel' "
             "DUEL_WINNER_RETREAT = '%2$s has fled from %1$s in a duel' "
             "ERR_DUEL_REQUESTED = 'You have requested a duel.' ERR_DUEL_CANCELLED = 'Duel cancelled.'");
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    // For event kinds without a payload. Both forms of send() dispatch at once, without waiting
    // for a frame, so the state can be checked straight after.
    void send(K kind) {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(kind);
        qnet::handlers::dispatch(w, std::move(v));
    }
    // One frame of `ms` milliseconds: the countdown, then the feed.
    void frame(int ms = 16) {
        // The clock moves first, so tick_countdown sees this frame's time and not the last one's.
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(ms));
        systems.run<&tick_countdown>("tick_countdown");
        systems.run<&feed_duel>("feed_duel");
    }
    // Kept apart from frame(), because the verbs a script calls take effect only when drain_duel
    // runs. A test calls eval() and then this.
    void drain() { systems.run<&drain_duel>("drain_duel"); }
    Lines events() { return app_test::tapped_lines(ui()); }
    // The chat lines shown since the last call.
    Lines chat() {
        // The exchange leaves the log empty, so no line is returned twice. Pending entries of
        // another kind than Event are dropped without being reported.
        Lines out;
        for (auto& line : std::exchange(w.res_mut<ui_chat::feed::ChatLog>()->pending, {}))
            if (const auto* shown = std::get_if<ui_chat::feed::pending::Event>(&line)) out.push_back(shown->event.text);
        return out;
    }
    // Returns the error keys, not their texts, and empties the list in the same way.
    Lines errors() {
        Lines out;
        for (auto& e : std::exchange(w.res_mut<ui_action::UiErrorKeys>()->errors, {})) out.emplace_back(e.key);
        return out;
    }
    Lines sent() {
        Lines out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    DuelState& duel() { return *w.res_mut<DuelState>(); }
};

// Plays one duel from request to end. The lists are emptied as they are read, so each check covers
// what happened since the one before it.
TEST(DuelRoad, ARequestCountsDownThreeTwoOneFightsAndEndsWithTheWinnerLine) {
    DuelWorld t;
    t.send(K::DuelRequested, msg::DuelRequested{kFlag, kRival});
    t.frame();
    EXPECT_EQ(t.events(), Lines{"DUEL_REQUESTED Brakka"});
    t.frame();
    EXPECT_EQ(t.events(), Lines{}) << "told once";

    t.eval("AcceptDuel()");
    t.drain();
    // The answer names the duel flag and not the player who asked.
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::DuelAccepted>(kFlag))});

    t.send(K::DuelCountdown, msg::DuelCountdown{3});
    // The 16 ms of this frame are not counted towards the next number.
    t.frame(16);
    EXPECT_EQ(t.chat(), Lines{"Duel starting: 3"}) << "the first number at once";
    t.frame(500);
    // 500 + 499 = 999 ms since the first number, one short of the second. The 1 ms frame below
    // completes it.
    t.frame(499);
    EXPECT_EQ(t.chat(), Lines{}) << "the first frame's own time does not count";
    t.frame(1);
    EXPECT_EQ(t.chat(), Lines{"Duel starting: 2"});
    // Two and a half seconds would be enough for two steps, but one frame takes one step, so no
    // number is swallowed or shown together with another.
    t.frame(2500);
    EXPECT_EQ(t.chat(), Lines{"Duel starting: 1"}) << "a long frame owes one number";
    // Three more seconds show that nothing follows the 1, not even a 0.
    for (int i = 0; i < 3; ++i) t.frame(1000);
    EXPECT_EQ(t.chat(), Lines{}) << "the countdown ended after 1";
    EXPECT_FALSE(t.duel().countdown.has_value());

    // Out and back within one frame is nothing; across two frames both events.
    t.send(K::DuelOutOfBounds);
    // Both changes come before the feed runs, so it sees the player inside as before and tells
    // nothing.
    t.send(K::DuelInBounds);
    t.frame();
    EXPECT_EQ(t.events(), Lines{});
    t.send(K::DuelOutOfBounds);
    t.frame();
    t.send(K::DuelInBounds);
    t.frame();
    EXPECT_EQ(t.events(), (Lines{"DUEL_OUTOFBOUNDS", "DUEL_INBOUNDS"}));

    // The flag picks the wording: false is a knockout, true a retreat. The winner's name comes
    // first in both.
    t.send(K::DuelWinner, msg::DuelWinner{false, "Brakka", "Ann"});
    t.send(K::DuelWinner, msg::DuelWinner{true, "Brakka", "Ann"});
    // True means the duel was fought. With false the same event also raises the cancelled error,
    // as the next test shows.
    t.send(K::DuelComplete, msg::DuelComplete{true});
    t.frame();
    EXPECT_EQ(t.chat(), (Lines{"Brakka has defeated Ann in a duel", "Ann has fled from Brakka in a duel"}));
    EXPECT_EQ(t.events(), Lines{"DUEL_FINISHED"});
    EXPECT_EQ(t.errors(), Lines{}) << "a fought duel ends without an error";
    t.frame();
    EXPECT_EQ(t.events(), Lines{}) << "finished once";

    // The end of the duel cleared the flag's id, so neither verb has anything to answer.
    t.eval("AcceptDuel() CancelDuel()");
    t.drain();
    EXPECT_EQ(t.sent(), Lines{}) << "no duel flag: the verbs send nothing";
}

// Two requests that are answered without asking the player: his own challenge coming back, which
// is accepted, and one from an ignored player, which is declined.
TEST(DuelRoad, OwnEchoedRequestIsAcceptedAndAnIgnoredRequesterIsDeclined) {
    DuelWorld t;
    t.send(K::DuelRequested, msg::DuelRequested{kFlag, kSelf});
    t.frame();
    EXPECT_EQ(t.errors(), Lines{"ERR_DUEL_REQUESTED"});
    // Sent from within the frame, with neither AcceptDuel() nor a drain.
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::DuelAccepted>(kFlag))});
    EXPECT_EQ(t.events(), Lines{}) << "no request shown for his own challenge";

    // Withdrawn before the start.
    t.send(K::DuelCountdown, msg::DuelCountdown{3});
    t.frame();
    t.send(K::DuelCountdown, msg::DuelCountdown{0});
    // Two full seconds, in which a countdown still running would have shown 2 and 1.
    t.frame(1000);
    t.frame(1000);
    EXPECT_EQ(t.chat(), Lines{"Duel starting: 3"}) << "a countdown of 0 stops the running one";
    t.send(K::DuelComplete, msg::DuelComplete{false});
    t.frame();
    EXPECT_EQ(t.errors(), Lines{"ERR_DUEL_CANCELLED"});
    // The finish is told for a cancelled duel too, along with the error.
    EXPECT_EQ(t.events(), Lines{"DUEL_FINISHED"});

    // Another id than before, so the decline is seen to carry the new request's flag and not the
    // old one.
    constexpr uint64_t kOtherFlag = kFlag + 1;
    t.send(K::DuelRequested, msg::DuelRequested{kOtherFlag, kPest});
    t.frame();
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::DuelCancelled>(kOtherFlag))});
    EXPECT_EQ(t.events(), Lines{});
    EXPECT_EQ(t.duel().arbiter, 0u) << "an ignored request is not stored";
}

// The request event carries a name, so it is held back until the cache can supply one. The
// stranger's id is in no table at the start.
TEST(DuelRoad, ARequesterWithoutANameIsToldOnceTheNameArrives) {
    DuelWorld t;
    constexpr uint64_t kStranger = 0x31;
    t.send(K::DuelRequested, msg::DuelRequested{kFlag, kStranger});
    t.frame();
    t.frame();
    EXPECT_EQ(t.events(), Lines{});
    t.w.res_mut<names::NameCache>()->players.insert(kStranger, "Velka");
    t.frame();
    EXPECT_EQ(t.events(), Lines{"DUEL_REQUESTED Velka"});
    // No completion has come, so the disconnect itself has to clear the duel. It does so at once,
    // with no frame run in between.
    t.send(K::Disconnected, ev::Disconnected{});
    EXPECT_EQ(t.duel().arbiter, 0u);
    EXPECT_FALSE(t.duel().request_owed);
}

// A name matches in any letter case but has to be complete, while a unit token has to be written
// exactly: 'bRAKKA' casts, 'Brakk' and 'Target' do not.
TEST(DuelChallenge, NamesAndTokensReachTheDuelSpellOnlyForAStreamedInPlayer) {
    struct Case {
        const char* code;
        std::optional<uint64_t> target;  // the selection
        // When true, the cast is expected on kRival, the one other player in view.
        bool cast;
    };
    const std::vector<Case> cases = {
        {"StartDuel('bRAKKA')", std::nullopt, true},
        {"StartDuel('Brakk')", std::nullopt, false},
        {"StartDuel('Nuisance')", std::nullopt, false},  // known name, not in view
        {"StartDuelUnit('target')", kRival, true},
        {"StartDuelUnit('Target')", kRival, false},
        {"StartDuelUnit('target')", kWolf, false},       // not a player
        {"StartDuelUnit('target')", std::nullopt, false},
        {"StartDuelUnit('player')", std::nullopt, false}, // himself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new world for each case, so no selection or sent command carries over.
        DuelWorld t;
        t.w.res_mut<target::Selection>()->target = c.target;
        t.eval(c.code);
        // Made after the set-up, so just the lines logged while draining are counted. A refused
        // challenge has to stay silent.
        const quarnel_fixtures::DebugLines debug;
        t.drain();
        const Lines expected =
            c.cast ? Lines{sent_line(qnet::ClientCommand::make<CK::CastSpell>(kDuelSpell, std::optional<uint64_t>(kRival)))}
                   : Lines{};
        EXPECT_EQ(t.sent(), expected);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_duel:"), 0u);
    }
    // Without the duel spell nothing is cast, and nothing is said.
    DuelWorld t;
    // The same name worked in the first case, so the missing spell is the one thing that can stop
    // the cast.
    t.w.res_mut<ui_action::PlayerActions>()->known_spells = {kOtherSpell};
    t.eval("StartDuel('Brakka')");
    const quarnel_fixtures::DebugLines debug;
    t.drain();
    EXPECT_EQ(t.sent(), Lines{});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_duel:"), 0u);
}

}  // namespace
}  // namespace quarnel_app::ui_duel
