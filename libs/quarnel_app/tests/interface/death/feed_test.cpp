// The death feed: the state and events the interface hears through a death and back, the corpse
// range, the offers, and the death verbs the interface queues becoming client commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/interface/death/feed.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace death_feed_test {
namespace {

using namespace quarnel_app;
using death::CorpseRange;
using death::DeathNet;
using death::FeedInputs;
using death::UiEvent;
namespace qnet = quarnel_app::net;
using CK = qnet::ClientCommandKind;

// The player's own GUID, given to the feed as self and to the app's world as SelfGuid.
constexpr uint64_t kMe = 7;

// Keeps the order and repeats of the events and drops their arguments, so that a frame's events
// compare with a plain list.
std::vector<std::string> names_of(const std::vector<UiEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

// Each frame is compared with the one before it through the state, so events come from changes and
// not from the flags alone.
TEST(DeathFeed, LifeEventsAndCorpseQueriesThroughADeath) {
    struct Frame {
        bool dead, ghost;
        std::vector<std::string> events;
        bool query;
        bool death_time;
    };
    // Die, release, reclaim; then die again and accept a resurrection while still a corpse.
    const Frame frames[] = {
        {false, false, {}, false, false},
        {true, false, {"PLAYER_DEAD"}, false, true},
        {true, false, {}, false, true},
        {true, true, {"PLAYER_ALIVE"}, true, false},
        {false, true, {}, false, false},
        {false, false, {"PLAYER_UNGHOST"}, true, false},
        {true, false, {"PLAYER_DEAD"}, false, true},
        {false, false, {"PLAYER_ALIVE"}, false, false},
    };
    // One state for the whole walk; a new one per frame would see every frame as the first.
    death::DeathFeedState state;
    DeathNet net;
    for (size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        FeedInputs in{.now = double(i), .self = kMe, .dead = f.dead, .ghost = f.ghost};
        const auto out = death::feed_step(in, net, state);
        EXPECT_EQ(names_of(out.events), f.events) << "frame " << i;
        EXPECT_EQ(out.corpse_query, f.query) << "frame " << i;
        EXPECT_EQ(state.death_time.has_value(), f.death_time) << "frame " << i;
    }
}

TEST(DeathFeed, FirstSightOfAGhostQueriesTheCorpseAndAReloadAnnouncesAgain) {
    death::DeathFeedState state;
    DeathNet net;
    // The flags stay the same for all three steps; the interpreter's number alone tells a repeated
    // frame from a reloaded interface.
    FeedInputs in{.self = kMe, .dead = true, .interpreter = 1};
    EXPECT_EQ(names_of(death::feed_step(in, net, state).events), std::vector<std::string>{"PLAYER_DEAD"});
    EXPECT_TRUE(death::feed_step(in, net, state).events.empty());
    in.interpreter = 2;  // the interface was reloaded
    EXPECT_EQ(names_of(death::feed_step(in, net, state).events), std::vector<std::string>{"PLAYER_DEAD"});

    // A fresh state has not seen the death, as when the player enters the world already a ghost.
    // The corpse still has to be asked for, but there is no moment of death to record.
    death::DeathFeedState fresh;
    const auto ghost = death::feed_step(FeedInputs{.self = kMe, .ghost = true}, net, fresh);
    EXPECT_TRUE(ghost.corpse_query);
    EXPECT_FALSE(fresh.death_time);
}

TEST(DeathFeed, ReleaseTimeCountsDownFrom360AndStaysAtZero) {
    death::DeathFeedState state;
    DeathNet net;
    // This step sets the start at 100. The remaining time is then 360 − (now − 100): 300 at 160
    // and 0 at 460. At 900 the difference is far below zero and is held at 0.
    death::feed_step(FeedInputs{.now = 100.0, .self = kMe, .dead = true, .release_running = true}, net, state);
    struct Case {
        double now;
        float remaining;
    };
    for (const Case c : {Case{100.0, 360.0f}, Case{160.0, 300.0f}, Case{460.0, 0.0f}, Case{900.0, 0.0f}}) {
        const auto out = death::feed_step(FeedInputs{.now = c.now, .self = kMe, .dead = true, .release_running = true},
                                          net, state);
        // The release stays valid after the time has run out; a remaining time of 0 is not the
        // same as no release running.
        EXPECT_TRUE(out.state.release_valid);
        EXPECT_FLOAT_EQ(out.state.release_remaining, c.remaining) << c.now;
    }
    // With release_running off the value is marked invalid and returned as 0, not as the last
    // remaining time.
    const auto stopped = death::feed_step(FeedInputs{.now = 901.0, .self = kMe, .dead = true}, net, state);
    EXPECT_FALSE(stopped.state.release_valid);
    EXPECT_EQ(stopped.state.release_remaining, 0.0f);
}

TEST(DeathFeed, SicknessTextByLevel) {
    using Globals = std::map<std::string, std::string, std::less<>>;
    // The tables stand for the interface's global strings. The plural sits under the key with
    // "_P1" added, and the number is put in place of the format's "%d".
    const Globals both{{"GENERIC_MIN", "%d Minute"}, {"GENERIC_MIN_P1", "%d Minutes"}};
    const Globals singular_only{{"GENERIC_MIN", "%d Min"}};
    // The positional form "%1$d" has to be filled in as well as the plain one.
    const Globals positional{{"GENERIC_MIN", "%1$d Minute"}, {"GENERIC_MIN_P1", "%1$d Minutes"}};
    const Globals none;
    struct Case {
        uint32_t level;
        const Globals* globals;
        std::optional<std::string> text;
    };
    // The duration depends on the level: none at 10 and below, 1 minute at 11, 5 at 15 and 10 at
    // 60. Without any global string there is no text, even at level 60.
    const Case cases[] = {
        {60, &both, "10 Minutes"},
        {15, &both, "5 Minutes"},
        {11, &both, "1 Minute"},  // one minute: never the plural form
        {10, &both, std::nullopt},
        {1, &both, std::nullopt},
        {60, &singular_only, "10 Min"},  // no plural form: the key's own text
        {15, &positional, "5 Minutes"},
        {60, &none, std::nullopt},
    };
    for (const Case& c : cases) {
        // The feed gets the strings through a function, so a missing key can be answered with
        // nullopt. Capturing the case by reference is enough, as the function is used within the
        // same pass of the loop.
        const auto lookup = [&c](std::string_view key) -> std::optional<std::string> {
            const auto it = c.globals->find(key);
            return it == c.globals->end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        death::DeathFeedState state;
        const auto out = death::feed_step(FeedInputs{.self = kMe, .dead = true, .level = c.level, .globals = lookup},
                                          DeathNet{}, state);
        EXPECT_EQ(out.state.sickness_duration, c.text) << c.level;
    }
}

TEST(DeathFeed, CorpseDelayAndSpiritHealerReach) {
    DeathNet net;
    // An absolute time on the same clock as now: 40 − 10 leaves the 30 seconds expected below.
    net.reclaim_at = 40.0;
    net.spirit_healer = 0xF13000000000AAAAull;
    death::DeathFeedState state;
    struct Case {
        float distance;
        bool in_range;
    };
    // The two distances enclose the limit of the healer's reach. The player's position is left at
    // its default, so the healer's x is the distance.
    for (const Case c : {Case{5.5f, true}, Case{5.6f, false}}) {
        FeedInputs in{.now = 10.0, .self = kMe, .ghost = true, .healer_position = glm::vec3(c.distance, 0.0f, 0.0f)};
        const auto out = death::feed_step(in, net, state);
        EXPECT_FLOAT_EQ(out.state.corpse_delay, 30.0f);
        EXPECT_EQ(out.state.healer_in_range, c.in_range) << c.distance;
    }
    // The reclaim time now lies 5 seconds in the past. The delay is held at 0 rather than going
    // negative.
    net.reclaim_at = 5.0;
    EXPECT_EQ(death::feed_step(FeedInputs{.now = 10.0, .self = kMe, .ghost = true}, net, state).state.corpse_delay, 0.0f);
}

TEST(DeathFeed, CorpseRangeWithin40YardsOnTheSameMap) {
    DeathNet net;
    net.corpse_found = true;
    net.corpse_map = 1;
    net.corpse_map_id = 1;
    net.corpse_position = {100.0f, 50.0f, 10.0f};  // served axes: engine (-50, 10, -100)
    // The same place in engine axes: x is the negated second served value, y the third, z the
    // negated first. The cases place the player around this point, so a wrong conversion would
    // fail the near ones.
    const glm::vec3 corpse{-50.0f, 10.0f, -100.0f};
    struct Case {
        bool ghost;
        std::optional<uint32_t> map;
        glm::vec3 at;
        uint32_t corpse_map_id;
        CorpseRange range;
    };
    // The rows at 39.9 and 40.1 enclose the limit, once along x and once along z. Another map or
    // an unknown one is Out even on the very spot. When corpse_map_id differs from corpse_map the
    // answer is Instance, whatever the distance, and without the ghost flag it is None.
    const Case cases[] = {
        {true, 1, corpse + glm::vec3(39.9f, 0, 0), 1, CorpseRange::In},
        {true, 1, corpse + glm::vec3(40.1f, 0, 0), 1, CorpseRange::Out},
        {true, 1, corpse + glm::vec3(0, 0, 39.9f), 1, CorpseRange::In},
        {true, 2, corpse, 1, CorpseRange::Out},
        {true, std::nullopt, corpse, 1, CorpseRange::Out},
        {true, 1, corpse, 33, CorpseRange::Instance},
        {false, 1, corpse, 1, CorpseRange::None},
    };
    for (const Case& c : cases) {
        // The net state is shared by the cases, so the one field that varies is set anew for each.
        net.corpse_map_id = c.corpse_map_id;
        EXPECT_EQ(death::corpse_range(net, c.ghost, c.map, c.at), c.range)
            << c.at.x << "," << c.at.z << " map " << c.map.value_or(99);
    }

    // Walking in and out: announced on each change, once.
    net.corpse_map_id = 1;
    death::DeathFeedState state;
    std::vector<std::string> heard;
    // The distances are 60, 0, 0 and 60 yards, so the ranges are Out, In, In, Out: one change to
    // In and one back to Out.
    for (const glm::vec3 at : {corpse + glm::vec3(60, 0, 0), corpse, corpse, corpse + glm::vec3(60, 0, 0)}) {
        const auto out =
            death::feed_step(FeedInputs{.self = kMe, .ghost = true, .player_position = at, .current_map = 1}, net, state);
        // Other events of the first step as a ghost would stand in the same list; the prefix keeps
        // the walk to the range events.
        for (const auto& e : out.events)
            if (e.name.starts_with("CORPSE")) heard.push_back(e.name);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"CORPSE_IN_RANGE", "CORPSE_OUT_OF_RANGE"}))
        << "the first out-of-range is stored silently";
}

TEST(DeathFeed, OffersFireOnceTheirCounterMoves) {
    DeathNet net;
    death::DeathFeedState state;
    FeedInputs in{.self = kMe, .dead = true, .next_level_xp = 1999};
    // Gets PLAYER_DEAD out of the way, so that the event lists below hold nothing but the offers.
    death::feed_step(in, net, state);
    net.resurrect = death::ResurrectOffer{"", 9, true, false};
    // The counter is what marks an offer as new; the offer's content alone does not announce it.
    net.resurrect_count = 1;
    EXPECT_TRUE(death::feed_step(in, net, state).events.empty()) << "the caster's name is not known yet";
    // The name arrives later through the inputs. The counter has not moved since, so the step
    // without a name must have left the offer unannounced instead of marking it as seen.
    in.resurrect_name = "Bea";
    auto out = death::feed_step(in, net, state);
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events[0], (UiEvent{"RESURRECT_REQUEST", {std::string("Bea")}}));
    EXPECT_TRUE(out.state.res_sickness);
    EXPECT_FALSE(out.state.res_timer);
    // The offer is still there and the name is known, but the counter is the one already
    // announced.
    EXPECT_TRUE(death::feed_step(in, net, state).events.empty());

    net.spirit_healer = 0xF13000000000AAAAull;
    // The healer's question has a counter of its own. The resurrection offer is still pending and
    // is not fired along with it.
    net.healer_count = 1;
    out = death::feed_step(in, net, state);
    ASSERT_EQ(out.events.size(), 1u);
    // 1999 × 5 / 100 is 99.95, and the interface hears 99.
    EXPECT_EQ(out.events[0], (UiEvent{"CONFIRM_XP_LOSS", {int64_t(99)}})) << "5 % of 1999, truncated";
}

// ---- the systems -------------------------------------------------------------------------------

struct DeathHost final : quarnel_app_test::QuietScriptHost {
    // The name is a view into the caller's string, so a copy is stored.
    void fire_event(std::string_view name) override { events.emplace_back(name); }
    std::optional<std::string> global_string(std::string_view name) const override {
        // These forms differ from the "Minute" ones above, so a text of "10 Mins" shows that the
        // strings came from this host.
        if (name == "GENERIC_MIN") return "%d Min";
        if (name == "GENERIC_MIN_P1") return "%d Mins";
        return std::nullopt;
    }
    void set_death(const UiDeathState& s) override { state = s; }
    // Both take functions empty their queue, so one queued verb or confirmation is handed to the
    // systems a single time.
    std::vector<uint8_t> take_death_actions() override { return std::exchange(verbs, {}); }
    uint32_t take_use_bind_confirms() override { return std::exchange(bind_confirms, 0); }

    std::vector<std::string> events;
    // Empty until the feed pushes a state, and emptied again by a test that wants to see whether
    // another push comes.
    std::optional<UiDeathState> state;
    std::vector<uint8_t> verbs;
    uint32_t bind_confirms = 0;
};

// The net and death plugins in a real app, with a player who is already dead. A test changes
// resources or the host, calls update, and reads the commands from the channel.
struct DeathApp : ::testing::Test {
    engine::App app;
    // A reference into app, so app has to be declared before it.
    engine::World& w = app.world();
    std::shared_ptr<DeathHost> host = std::make_shared<DeathHost>();
    // The sender goes into the world as NetCommands, and the test keeps the receiver to read what
    // would have gone to the server.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    DeathApp() {
        w.insert_resource(engine::RealTime{});
        app.add_plugin(qnet::NetPlugin(false));
        app.add_plugin(death::DeathPlugin{});
        // The items module carries out a use the player confirmed binding.
        app.add_systems(engine::Update, engine::system<&ui_items::drain::drain_bind_on_use_confirms>(
                                            "quarnel_app::ui_items::drain::drain_bind_on_use_confirms"));
        // Set after the net plugin was added, so the commands go to this channel. The GUID and the
        // status below give the app a running session with the player known; status 0 would stop
        // the feed.
        w.insert_resource(qnet::NetCommands{channel.first});
        w.res_mut<qnet::SelfGuid>()->guid = kMe;
        w.res_mut<qnet::NetStatus>()->state = 1;
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        // A level 60 player, dead (maximum health 100, health 0).
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 0}, {28, 100}, {34, 60}})});
    }
    // Empties the channel, so a call returns what was sent since the call before. A test that
    // skips one finds the older commands mixed with the next.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv())
            if (c->kind() != CK::QueryTime) out.push_back(std::move(*c));  // the session clock's own
        return out;
    }
    death::DeathNet& net() { return *w.res_mut<death::DeathNet>(); }
};

TEST_F(DeathApp, FeedPushesTheStateAndFiresTheEvents) {
    app.update();
    ASSERT_TRUE(host->state);
    EXPECT_EQ(host->state->sickness_duration, std::optional<std::string>("10 Mins"));
    EXPECT_EQ(host->events, std::vector<std::string>{"PLAYER_DEAD"});
    // Nothing changed between the two updates, so the feed has no second event to fire.
    app.update();
    EXPECT_EQ(host->events.size(), 1u);

    // The session ends: everything fed is forgotten, so the next session announces afresh.
    w.res_mut<engine::Messages<qnet::DisconnectedMessage>>()->write(qnet::DisconnectedMessage{"bye"});
    app.update();
    EXPECT_EQ(host->events, (std::vector<std::string>{"PLAYER_DEAD", "PLAYER_DEAD"}));

    w.res_mut<qnet::NetStatus>()->state = 0;
    // The state from the earlier updates is still in the host and has to be cleared for the check
    // below to mean anything.
    host->state.reset();
    app.update();
    EXPECT_FALSE(host->state) << "nothing is fed without a session";
}

TEST_F(DeathApp, VerbsBecomeClientCommands) {
    net().resurrect = death::ResurrectOffer{"Bea", 9, false, false};
    net().spirit_healer = 0xF13000000000AAAAull;
    // In this list 0 releases, 1 reclaims the corpse, 2 accepts a resurrection, 4 activates the
    // spirit healer and 5 uses a self-resurrection; 9 is no verb at all. The repeated 2 and 4 each
    // give one command, since the first uses up what was pending.
    host->verbs = {0, 1, 2, 2, 4, 4, 5, 9};
    // Created before the update so that it catches the lines logged during it.
    const quarnel_fixtures::DebugLines lines;
    app.update();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("death: "), 0u) << "a verb the interface does not queue is dropped silently";
    const auto commands = sent();
    std::vector<CK> got;
    for (const auto& c : commands) got.push_back(c.kind());
    EXPECT_EQ(got, (std::vector<CK>{CK::RepopRequest, CK::ReclaimCorpse, CK::ResurrectResponse,
                                    CK::SpiritHealerActivate}))
        << "a second accept finds nothing pending; no self-resurrection without a spell";
    ASSERT_EQ(commands.size(), 4u);
    // The reclaim is sent even so, with 0 in place of the corpse's GUID.
    EXPECT_EQ(std::get<0>(*commands[1].get<CK::ReclaimCorpse>()), 0u) << "no own corpse known";
    // The 9 is the GUID from the offer, sent back with the answer.
    EXPECT_EQ(*commands[2].get<CK::ResurrectResponse>(), (qnet::CommandArgs<CK::ResurrectResponse>{9, true}));

    // Declining, the own corpse's GUID, and the self-resurrection spell.
    w.res_mut<qnet::OwnCorpse>()->guid = 0xF10000000000C0DEull;
    // Replaces all the fields: the player is still dead, and field 1224 now names a
    // self-resurrection spell, which was missing when verb 5 was dropped above.
    w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 0}, {28, 100}, {1224, 20608}});
    // The first offer was used up by the accept, so declining needs a new one.
    net().resurrect = death::ResurrectOffer{"Bea", 9, false, false};
    // Verb 3 is the refusal: the same command as for verb 2, with false as the answer. The
    // commands come out in the order of the verbs.
    host->verbs = {3, 1, 5};
    app.update();
    const auto more = sent();
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(*more[0].get<CK::ResurrectResponse>(), (qnet::CommandArgs<CK::ResurrectResponse>{9, false}));
    EXPECT_EQ(std::get<0>(*more[1].get<CK::ReclaimCorpse>()), 0xF10000000000C0DEull);
    EXPECT_EQ(more[2].kind(), CK::SelfRes);
    // The test puts in no spell catalogue to look up 20608. The option is still offered, under a
    // placeholder name.
    EXPECT_EQ(host->state->self_res_name, std::optional<std::string>("UNKNOWN"));
}

// With field 1224 unset, the self-resurrection has to come from a carried item. The test follows
// it from the unknown template through the use to a refusal.
TEST_F(DeathApp, AnItemThatResurrectsItsCarrierIsUsedThroughTheCastLadder) {
    constexpr uint64_t kStone = 0x4000000000000077ull;
    constexpr uint32_t kStoneEntry = 5232, kRebirth = 20707;
    // The stone sits in the first backpack slot.
    auto& fields = w.get_mut<qnet::ObjectStore>(me)->fields;
    // The fields are 32 bits wide, so the GUID takes two of them, the low half first.
    fields.insert(532, uint32_t(kStone));
    fields.insert(533, uint32_t(kStone >> 32));
    const engine::Entity stone =
        w.spawn(qnet::Guid{kStone}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x3}, {3, kStoneEntry}})});
    // The slot holds just a GUID; this index leads from it to the entity whose fields give the
    // item's entry.
    w.res_mut<qnet::GuidIndex>()->map[kStone] = stone;

    // Its template is not known yet: it is asked for once, and there is no option meanwhile.
    app.update();
    std::vector<CK> kinds;
    for (const auto& c : sent()) kinds.push_back(c.kind());
    // The query comes from the search for a self-resurrection item, and the template is what would
    // tell its spell. Until the answer is in, the option stays empty rather than showing a guess.
    EXPECT_EQ(kinds, std::vector<CK>{CK::ItemQuery});
    EXPECT_EQ(host->state->self_res_name, std::nullopt);

    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay rebirth;
    rebirth.id = kRebirth;
    rebirth.attributes = 0x00800000;  // castable while dead
    // The effect sits in the second place here and in the first in the binding test below, so the
    // search has to look past the first one.
    rebirth.effect_kinds = {0, 94, 0};
    d.insert(kRebirth, rebirth);
    w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    quarnel_app::items::ItemInfo info;
    info.name = "Soulstone";
    // The first number is the spell's index on the item. It is 1 rather than 0, so that the index
    // in the sent command can be told from a default.
    info.spells = {{1, kRebirth, 0, -1, 0, 0}};
    info.use_spell = quarnel_protocol::messages::items::ItemUseSpell{kRebirth, 0, 0, 0};
    // Stands in for the server's answer to the item query.
    w.res_mut<quarnel_app::items::Items>()->insert_template(kStoneEntry, info);

    host->verbs = {5};
    {
        // The inner scope ends the capture of log lines after this one update.
        const quarnel_fixtures::DebugLines lines;
        app.update();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("death: "), 0u) << "the use is the item code's to tell";
    }
    // The option carries the item's name from its template, not the name of the spell.
    EXPECT_EQ(host->state->self_res_name, std::optional<std::string>("Soulstone"));
    const auto commands = sent();
    ASSERT_EQ(commands.size(), 1u);
    const auto* use = commands[0].get<CK::UseItem>();
    // The pointer is null when the command is of another kind; the test then stops before it is
    // read, and prints the command that came instead.
    ASSERT_NE(use, nullptr) << commands[0].debug();
    EXPECT_EQ(std::get<0>(*use), 255) << "the player's own container";
    EXPECT_EQ(std::get<1>(*use), 23) << "the first backpack slot";
    EXPECT_EQ(std::get<2>(*use), 1) << "the on-use spell's index on the item";
    EXPECT_TRUE(std::holds_alternative<quarnel_protocol::messages::items::SelfImplicit>(std::get<3>(*use)));

    // A stone whose spell is not castable while dead is refused by the ladder, as any cast is.
    auto& spells = *w.res_mut<quarnel_app::ui_action::Spells>();
    quarnel_formats::spells::Displays plain;
    // The bit set earlier is the one difference between the two catalogues; the item, its template
    // and the verb stay the same.
    rebirth.attributes = 0;
    plain.insert(kRebirth, rebirth);
    spells.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(plain));
    // Gives the refusal a place to be recorded, which the test reads to tell a refused cast from a
    // verb that was ignored.
    w.init_resource<quarnel_app::ui_action::CastErrors>();
    host->verbs = {5};
    app.update();
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(w.res<quarnel_app::ui_action::CastErrors>()->failures.size(), 1u);
    EXPECT_EQ(w.res<quarnel_app::ui_action::CastErrors>()->failures[0].reason, 0x13);
}

// A stone that its use would bind is used only once the player confirmed the binding; one already
// bound, or one that binds otherwise, is used at once.
TEST_F(DeathApp, AnItemThatItsUseWouldBindWaitsForTheConfirmation) {
    constexpr uint64_t kStone = 0x4000000000000078ull;
    constexpr uint32_t kStoneEntry = 5233, kRebirth = 20707;
    auto& fields = w.get_mut<qnet::ObjectStore>(me)->fields;
    fields.insert(532, uint32_t(kStone));
    fields.insert(533, uint32_t(kStone >> 32));
    const engine::Entity stone =
        w.spawn(qnet::Guid{kStone}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x3}, {3, kStoneEntry}})});
    w.res_mut<qnet::GuidIndex>()->map[kStone] = stone;
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay rebirth;
    rebirth.id = kRebirth;
    rebirth.attributes = 0x00800000;
    rebirth.effect_kinds = {94, 0, 0};
    d.insert(kRebirth, rebirth);
    w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    // Writes the template again under the same entry, so the cases differ in bonding and otherwise
    // share the stone and its spell.
    const auto with_bonding = [&](uint32_t bonding) {
        quarnel_app::items::ItemInfo info;
        info.name = "Soulstone";
        info.spells = {{0, kRebirth, 0, -1, 0, 0}};
        info.use_spell = quarnel_protocol::messages::items::ItemUseSpell{kRebirth, 0, 0, 0};
        info.bonding = bonding;
        w.res_mut<quarnel_app::items::Items>()->insert_template(kStoneEntry, info);
    };
    // Counts the uses and drops the other commands. It empties the channel, so each call speaks
    // for the updates since the last one.
    const auto used = [&] {
        size_t uses = 0;
        for (const auto& c : sent()) uses += c.kind() == CK::UseItem;
        return uses;
    };
    struct Case {
        const char* name;
        uint32_t bonding;
        uint32_t item_flags;
        bool waits;
    };
    // The wait needs both conditions: a bonding of 3 and an item without flag 0x1. The second row
    // removes the one, the third the other.
    const Case cases[] = {
        {"binds on use", 3, 0, true},
        {"binds on use, already soulbound", 3, 0x1, false},
        {"binds when picked up", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        with_bonding(c.bonding);
        // Overwrites the flags left by the case before.
        w.get_mut<qnet::ObjectStore>(stone)->fields.insert(21, c.item_flags);
        // A use sent by the case before may have left a cast pending, which must not influence
        // this one. The resource may be absent, hence the check of the pointer.
        if (auto* pending = w.res_mut<quarnel_app::spell::inflight::PendingCast>()) *pending = {};
        // The confirmation events are counted per case.
        host->events.clear();
        host->bind_confirms = 1;  // a stray confirmation with nothing held sends nothing
        app.update();
        // Also empties the channel, so the count after the verb holds nothing from before it.
        EXPECT_EQ(used(), 0u);
        host->verbs = {5};
        app.update();
        // A use that has to wait is held back, and the interface gets one USE_BIND_CONFIRM
        // instead. In the other cases the use goes out in the same update as the verb.
        EXPECT_EQ(used(), c.waits ? 0u : 1u);
        EXPECT_EQ(std::ranges::count(host->events, "USE_BIND_CONFIRM"), c.waits ? 1 : 0);
        // The rest is about a held use, which the other cases do not have.
        if (!c.waits) continue;
        host->bind_confirms = 1;
        app.update();
        EXPECT_EQ(used(), 1u) << "confirmed, the stone is used";
        // A second confirmation after the use was sent. The held use was cleared when it went out,
        // so there is nothing left to send.
        host->bind_confirms = 1;
        app.update();
        EXPECT_EQ(used(), 0u) << "the held use went out once";
    }
}

TEST_F(DeathApp, GhostLookFollowsTheGhostFlagUnlessForced) {
    // Reads the resource afresh at each call, so the value is that of the latest update.
    auto fade = [&] { return w.res<quarnel_world::ffx_glow::FfxDeathFade>()->v; };
    app.update();
    EXPECT_EQ(fade(), 0.0f);
    // Field 190 with bit 0x10 is the ghost flag; it alone brings the fade from 0 to 1. The dead
    // player of the first update had no fade.
    w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs({{2, 0x19}, {28, 100}, {190, 0x10}});
    app.update();
    EXPECT_EQ(fade(), 1.0f);
    {
        // The variable is read during the update and not just at the start, so "false" takes the
        // fade off while the flag is still set. It holds for this scope.
        engine::env::ScopedEnv env{{"QUARNEL_GHOST_PROBE", "false"}};
        app.update();
        EXPECT_EQ(fade(), 0.0f);
    }
    // The variable is gone again and the player's fields were not touched, so the fade follows the
    // flag once more.
    app.update();
    EXPECT_EQ(fade(), 1.0f);
}

}  // namespace
}  // namespace death_feed_test
