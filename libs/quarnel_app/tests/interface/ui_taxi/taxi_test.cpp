// The flight-master map over a real script host: the server's map message opening the window with
// its node list and events, the player's picks sent as flight requests, the server's answers as
// interface messages or a closed window, the name arriving late, a reload, the node-status marks,
// the session's end, the on-a-flight flag and the tables' load.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_taxi/feed.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/interface/ui_taxi/plugin.hpp"
#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_taxi {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace gossip = quarnel_protocol::messages::gossip;
namespace taxi = quarnel_formats::taxi;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint32_t kMasterEntry = 352;
// The entry is shifted up by 24 bits and the low digits count the spawn. kStranger shares the
// entry and differs only there, so a lookup by entry would mix the two up.
constexpr uint64_t kMaster = 0xF130000000000000ull | (uint64_t(kMasterEntry) << 24) | 5;
constexpr uint64_t kStranger = 0xF130000000000000ull | (uint64_t(kMasterEntry) << 24) | 6;
constexpr uint16_t kUnitFlagsField = 46, kPlayerBytes3Field = 195;

// 1 – 2 – 3 in a row on map 0: 2 straight from 1, 3 only over 2; 4 known but out of reach.
routing::TaxiCatalogs catalogs() {
    taxi::TaxiNodes nodes;
    // Adds one row on map 0 at height 0, under the name that the script functions are expected to
    // return.
    const auto node = [&](uint32_t id, float x, float y, const char* name) {
        nodes.nodes[id] = taxi::TaxiNode{id, 0, x, y, 0, name, 0, 0};
    };
    node(1, 0, 50, "Hollow Roost");
    node(2, 50, 50, "Pond Landing");
    node(3, 50, 100, "Far Hill");
    node(4, -90, -40, "Lonely Spire");
    taxi::TaxiPaths paths;
    // The paths run one way only, so 3 is reached from 1 by two legs for 30 + 70 = 100. Node 4
    // gets a row but no path, which keeps it off the list even when it is known.
    paths.add({1, 1, 2, 30});
    paths.add({2, 2, 3, 70});
    quarnel_formats::world_map_continent::WorldMapContinentCatalog continents;
    auto& c = continents.by_map[0];
    c.taxi_min_x = -100, c.taxi_max_x = 100, c.taxi_min_y = -50, c.taxi_max_y = 150;
    return routing::TaxiCatalogs::make(std::move(nodes), std::move(paths), std::move(continents));
}

// Starts from an empty mask, so the listed ids are the only nodes the player knows.
routing::KnownNodes mask_of(std::initializer_list<uint32_t> ids) {
    routing::KnownNodes mask{};
    for (uint32_t id : ids) routing::set_known(mask, id);
    return mask;
}

// The world reference is taken from app and the systems are built on it, so the members have to
// stay in this order. The receiving end of the channel stays here for sent(), while the sender
// goes into the world.
struct TaxiWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    // With tables false the catalogs resource is left out, which is how the tests reach the
    // behaviour without flight tables.
    explicit TaxiWorld(bool tables = true) {
        app.add_plugin(UiTaxiPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(names::NameCache{});
        if (tables) w.insert_resource(catalogs());
        new_vm();
        me = w.spawn(qnet::SelfPlayer{}, engine::Transform{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}})});
        // Only these two message strings exist in the interpreter. The reply case for a missing
        // string depends on the others staying undefined.
        eval("ERR_TAXISAMENODE = 'You are already there.'; ERR_NEWTAXIPATH = 'New flight path discovered!'");
    }
    // Also called in the middle of a test to stand for an interface reload. The new interpreter
    // starts without the message strings, which only the constructor sets. It returns void because
    // ASSERT_TRUE leaves the function by a plain return.
    void new_vm() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    // Runs the handlers at once, so the state is up to date on return, while the interface learns
    // of it at a later feed.
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // The message is always from kMaster, so place_master() has to put that id into the index for
    // any check that needs the master's position or fields.
    void show(uint32_t current, routing::KnownNodes mask) {
        deliver(ev::SessionEvent(K::TaxiNodesShown, ev::TaxiNodesShown{kMaster, current, mask}));
    }
    void reply(uint32_t code) { deliver(ev::SessionEvent(K::ActivateTaxiReply, gossip::ActivateTaxiReply{code})); }
    // The flight master beside the player, with those fields (none: not in the object store).
    engine::Entity place_master(std::optional<Fields> fields = std::nullopt) {
        engine::Transform t;
        t.translation = {2, 0, 0};
        // Without fields the entity has a position but no ObjectStore at all, which is not the
        // same as a store with empty fields. The prices depend on the difference.
        const engine::Entity e = fields ? w.spawn(t, qnet::ObjectStore{qnet::ObjectFields::from_pairs(*fields)}) : w.spawn(t);
        w.res_mut<qnet::GuidIndex>()->map[kMaster] = e;
        return e;
    }
    // Each of these runs one system by itself, so a test can stop between the drain that changes
    // the state and the feed that reports it.
    void feed() { systems.run<&feed_taxi>("feed_taxi"); }
    void feed_flag() { systems.run<&feed_on_taxi>("feed_on_taxi"); }
    void drain() { systems.run<&drain_taxi>("drain_taxi"); }
    Lines events() { return app_test::tapped_lines(ui()); }
    // The flight requests sent, as "direct master from to" or "express master cost n,n,..."; the
    // name queries the feed asks on the way are not the tests' business.
    Lines sent() {
        Lines out;
        // Reading takes the commands out of the channel, so a later call returns only newer ones.
        // Except for CreatureQuery, a command of another kind is added as its debug text and makes
        // the comparison fail.
        for (const auto& c : app_test::take_sent(channel.second)) {
            if (const auto* d = c.get<qnet::ClientCommandKind::ActivateTaxi>())
                out.push_back(fmt::format("direct {:#x} {} {}", std::get<0>(*d), std::get<1>(*d), std::get<2>(*d)));
            else if (const auto* x = c.get<qnet::ClientCommandKind::ActivateTaxiExpress>())
                out.push_back(fmt::format("express {:#x} {} {}", std::get<0>(*x), std::get<1>(*x), fmt::join(std::get<2>(*x), ",")));
            else if (c.kind() != qnet::ClientCommandKind::CreatureQuery)
                out.push_back(c.debug());
        }
        return out;
    }
    const TaxiState& state() { return *w.res<TaxiState>(); }
};

// Uses the same hex format as sent(), so the expected lines can be put together from it.
std::string master_text() { return fmt::format("{:#x}", kMaster); }

TEST(TaxiPlugin, RegistersTheTableHandlersAndChecksTheRangeBeforeTheFeed) {
    TaxiWorld t;
    quarnel_app::testing::expect_table_handlers(
        t.w, {K::TaxiNodesShown, K::TaxiNodeStatus, K::ActivateTaxiReply, K::NewTaxiPath, K::Disconnected},
        "UiTaxiPlugin");
    quarnel_app::testing::expect_walk_away_before_feed(t.w, "quarnel_app::ui_session::close_npc_session_out_of_range<TaxiState>",
                                                       "quarnel_app::ui_taxi::feed_taxi", "quarnel_app::ui_taxi::drain_taxi");
}

// The map message opens the window: one "TAXIMAP_OPENED" with the nodes the player can reach, none
// while nothing changes, and the interface reads the list through its own functions.
TEST(TaxiMap, OpensWithTheReachableNodesOnce) {
    TaxiWorld t;
    t.place_master();
    // All four nodes are known, yet three are listed: no path leads to 4.
    t.show(1, mask_of({1, 2, 3, 4}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_OPENED"});
    EXPECT_EQ(t.text("return NumTaxiNodes()"), "3");
    EXPECT_EQ(t.text("return TaxiNodeName(1) .. '|' .. TaxiNodeName(2) .. '|' .. TaxiNodeName(3)"),
              "Hollow Roost|Pond Landing|Far Hill");
    EXPECT_EQ(t.text("return TaxiNodeGetType(1) .. ' ' .. TaxiNodeGetType(2) .. ' ' .. TaxiNodeGetType(3)"),
              "CURRENT REACHABLE REACHABLE");
    // The number of routes counts the legs drawn for a node: 1 to 2 and 2 to 3 for the third
    // entry.
    EXPECT_EQ(t.text("return GetNumRoutes(3)"), "2");
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    // One cached route for each listed node, the current one included.
    EXPECT_EQ(t.w.res<routing::TaxiRouteCache>()->routes.size(), 3u);
}

// Prices: nothing without the master's fields; a PvP-flagged master gives a rank-8 player 0.1 off.
TEST(TaxiMap, PricesNeedTheMastersFields) {
    struct Case {
        const char* what;
        std::optional<Fields> master;
        std::string costs;
    };
    // The flagged master's 0.1 turns 30 into 27 and 100 into 90. Without an object store the
    // discount cannot be worked out, so the costs are 0 and not the full prices.
    const Case cases[] = {
        {"the master not in the object store", std::nullopt, "0 0 0"},
        {"a master without the PvP flag", Fields{{2, 0x9}}, "0 30 100"},
        {"a PvP-flagged master", Fields{{2, 0x9}, {kUnitFlagsField, 0x1000}}, "0 27 90"},
    };
    for (const Case& c : cases) {
        TaxiWorld t;
        // The rank sits in the top byte of its field, hence 8 shifted by 24. The whole field set
        // is replaced, so field 2 has to be given again.
        t.w.get_mut<qnet::ObjectStore>(t.me)->fields = qnet::ObjectFields::from_pairs({{2, 0x19}, {kPlayerBytes3Field, 8u << 24}});
        t.place_master(c.master);
        t.show(1, mask_of({1, 2, 3}));
        t.feed();
        EXPECT_EQ(t.text("return TaxiNodeCost(1) .. ' ' .. TaxiNodeCost(2) .. ' ' .. TaxiNodeCost(3)"), c.costs) << c.what;
    }
}

TEST(TaxiMap, PicksBecomeDirectOrExpressRequests) {
    struct Case {
        const char* what;
        const char* picks;
        Lines sent;
    };
    // TakeTaxiNode counts from 1 through the shown list, which here happens to match the node ids.
    // With three entries, 0, 4 and -1 hit nothing. An express request carries the full sum of 100
    // and each node on the way, although this master has no fields and the window shows a price of
    // 0.
    const Case cases[] = {
        {"the current node", "TakeTaxiNode(1)", {}},
        {"a node with a path straight to it", "TakeTaxiNode(2)", {"direct " + master_text() + " 1 2"}},
        {"a node over another", "TakeTaxiNode(3)", {"express " + master_text() + " 100 1,2,3"}},
        {"numbers out of range", "TakeTaxiNode(0); TakeTaxiNode(4); TakeTaxiNode(-1)", {}},
        {"two picks in one frame", "TakeTaxiNode(3); TakeTaxiNode(2)",
         {"express " + master_text() + " 100 1,2,3", "direct " + master_text() + " 1 2"}},
    };
    for (const Case& c : cases) {
        TaxiWorld t;
        t.place_master();
        t.show(1, mask_of({1, 2, 3}));
        t.feed();
        t.eval(c.picks);
        // Picks are sent by the drain, in the order they were made: the case with two picks
        // expects the express request before the direct one.
        t.drain();
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        EXPECT_TRUE(t.state().open) << c.what << ": only the server's answer closes the window";
    }

    // Picks made while the window is closed, or kept from an earlier opening, send nothing.
    TaxiWorld t;
    t.place_master();
    t.show(1, mask_of({1, 2, 3}));
    t.feed();
    (void)t.events();
    t.eval("CloseTaxiMap()");
    t.drain();
    EXPECT_FALSE(t.state().open);
    // The feed has not run since the close, so the interface has not had its closing event yet.
    // The pick is refused all the same, because the drain has already closed the state.
    t.eval("TakeTaxiNode(2)");
    t.drain();
    EXPECT_EQ(t.sent(), Lines{});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_CLOSED"});
    // The feed that reports the close also empties the cached routes, so a later pick finds none
    // from the earlier opening.
    EXPECT_TRUE(t.w.res<routing::TaxiRouteCache>()->routes.empty());
}

TEST(TaxiMap, RepliesShowTheirMessageOrCloseTheWindow) {
    struct Case {
        const char* what;
        uint32_t code;
        Lines events;
        bool open;
    };
    // A code with a known refusal leaves the window open, even when its text is missing and
    // nothing can be shown. Success and codes beyond the table both close it, and neither shows a
    // message.
    const Case cases[] = {
        {"same node", 11, {"UI_ERROR_MESSAGE You are already there."}, true},
        {"a code whose string the interface lacks", 3, {}, true},
        {"success", 0, {"TAXIMAP_CLOSED"}, false},
        {"a code past the table", 13, {"TAXIMAP_CLOSED"}, false},
    };
    for (const Case& c : cases) {
        TaxiWorld t;
        t.place_master();
        t.show(1, mask_of({1, 2, 3}));
        t.feed();
        (void)t.events();
        t.reply(c.code);
        t.feed();
        EXPECT_EQ(t.events(), c.events) << c.what;
        EXPECT_EQ(t.state().open, c.open) << c.what;
        // The reply is used up by the feed whether or not it led to a message, so it is not shown
        // again on the next frame.
        EXPECT_EQ(t.state().activate_reply, std::nullopt) << c.what;
    }
}

TEST(TaxiMap, WithoutTablesOnlyTheMessagesShow) {
    TaxiWorld t(false);
    t.place_master();
    t.show(1, mask_of({1, 2, 3}));
    // The reply and the new path both wait in the state until the single feed below, which reports
    // the error before the information and fires no TAXIMAP_OPENED.
    t.reply(11);
    t.deliver(ev::SessionEvent(K::NewTaxiPath));
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"UI_ERROR_MESSAGE You are already there.", "UI_INFO_MESSAGE New flight path discovered!"}));
    EXPECT_EQ(t.text("return NumTaxiNodes()"), "0");
}

TEST(TaxiMap, ANodeWithoutItsRowCountsAsClosed) {
    TaxiWorld t;
    t.place_master();
    t.show(1, mask_of({1, 2}));
    t.feed();
    (void)t.events();
    // Node 9 is in no table, so no list can be built around it. The window that was open is
    // reported closed once, and the next feed stays quiet although the state has not changed.
    t.show(9, mask_of({1, 2}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_CLOSED"});
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
}

// The master's name arriving after the window opened tells the interface again, nodes unchanged;
// so does a new interpreter.
TEST(TaxiMap, TheLateNameAndAReloadOpenTheMapAgain) {
    TaxiWorld t;
    // Field 3 holds the entry under which the name is cached further down. The cache is still
    // empty at this point, so the first opening happens without a name.
    t.place_master(Fields{{2, 0x9}, {3, kMasterEntry}});
    t.show(1, mask_of({1, 2, 3}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_OPENED"});
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    // Only the name changes here. The second TAXIMAP_OPENED therefore shows that the feed compares
    // the master's name as well as the nodes.
    t.w.res_mut<names::NameCache>()->insert_creature(kMasterEntry, [] {
        names::CreatureRecord r;
        r.name = "Gryph Keeper";
        return r;
    }());
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_OPENED"});
    t.feed();
    EXPECT_EQ(t.events(), Lines{});

    // The new interpreter knows nothing of the open map, so the feed has to pass on the list again
    // as well as the event, which the node count below confirms.
    t.new_vm();
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_OPENED"});
    EXPECT_EQ(t.text("return NumTaxiNodes()"), "3");
}

TEST(TaxiMap, NodeStatusMarksOnlyUnitsInTheStore) {
    TaxiWorld t;
    const engine::Entity master = t.place_master();
    // kStranger has no entry in the index, and the id after it leads to a placeholder and not to a
    // spawned entity. Neither message may create a mark or fail.
    t.deliver(ev::SessionEvent(K::TaxiNodeStatus, gossip::TaxiNodeStatus{kStranger, 1}));
    t.w.res_mut<qnet::GuidIndex>()->map[kStranger + 1] = engine::Entity::PLACEHOLDER;
    t.deliver(ev::SessionEvent(K::TaxiNodeStatus, gossip::TaxiNodeStatus{kStranger + 1, 1}));
    t.deliver(ev::SessionEvent(K::TaxiNodeStatus, gossip::TaxiNodeStatus{kMaster, 1}));
    // Runs a whole frame before the marks are read, unlike the other map tests, which run their
    // systems one by one.
    t.app.update();
    ASSERT_NE(t.w.get<FlightMasterStatus>(master), nullptr);
    EXPECT_EQ(*t.w.get<FlightMasterStatus>(master), (FlightMasterStatus{true, 0}));
    size_t marked = 0;
    // Adds up the flags, so a mark placed on another entity would raise the count above 1.
    for (auto [status] : t.w.query<const FlightMasterStatus&>()) marked += status.known;
    EXPECT_EQ(marked, 1u) << "the strangers have no entity to carry a mark";
    t.deliver(ev::SessionEvent(K::TaxiNodeStatus, gossip::TaxiNodeStatus{kMaster, 0}));
    t.app.update();
    // Status 0 clears the flag but leaves the component on the master, so a reader has to look at
    // the flag and not only at whether the component exists.
    EXPECT_EQ(*t.w.get<FlightMasterStatus>(master), (FlightMasterStatus{false, 0}));
}

TEST(TaxiMap, TheSessionsEndForgetsTheWindowAndTheAnswers) {
    TaxiWorld t;
    t.place_master();
    t.show(1, mask_of({1, 2}));
    t.reply(11);
    t.deliver(ev::SessionEvent(K::NewTaxiPath));
    // Comes last so that there is something to forget: an open window, a reply and a new path. No
    // feed runs before the checks, so the handler itself has to clear all three.
    t.deliver(ev::SessionEvent(K::Disconnected, ev::Disconnected{"gone"}));
    EXPECT_FALSE(t.state().open);
    EXPECT_EQ(t.state().activate_reply, std::nullopt);
    EXPECT_FALSE(t.state().new_path);
}

TEST(TaxiMap, WalkingAwayClosesTheWindowSilently) {
    TaxiWorld t;
    const engine::Entity master = t.place_master();
    t.show(1, mask_of({1, 2}));
    t.feed();
    (void)t.events();
    // The player stays at the origin, so the master is now 20 yards away instead of 2.
    t.w.get_mut<engine::Transform>(master)->translation = {20, 0, 0};
    // The system only closes the state. No request goes to the server, and the interface is told
    // by the feed that follows.
    t.systems.run<&ui_session::close_npc_session_out_of_range<TaxiState>>("walk_away");
    EXPECT_FALSE(t.state().open);
    EXPECT_EQ(t.sent(), Lines{});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"TAXIMAP_CLOSED"});
}

TEST(TaxiFlag, OnAFlightIsPushedWhenItChanges) {
    TaxiWorld t;
    t.feed_flag();
    EXPECT_EQ(t.text("return UnitOnTaxi('player') and 'on' or 'off'"), "off");
    // The flag is read from the player's own unit flags. Field 2 is repeated because the whole
    // field set is replaced.
    t.w.get_mut<qnet::ObjectStore>(t.me)->fields = qnet::ObjectFields::from_pairs({{2, 0x19}, {kUnitFlagsField, kOnTaxiFlag}});
    t.feed_flag();
    EXPECT_EQ(t.text("return UnitOnTaxi('player') and 'on' or 'off'"), "on");
    // The flag itself has not changed, so a feed that looked only for changes in the player's
    // fields would leave the new interpreter at "off".
    t.new_vm();
    t.feed_flag();
    EXPECT_EQ(t.text("return UnitOnTaxi('player') and 'on' or 'off'"), "on") << "a new interpreter is told at once";
}

TEST(TaxiTables, AFailedLoadIsReportedOnceAndLeavesNoTables) {
    // Declared before the world, so that lines written while the plug-in is being set up fall
    // within its lifetime too.
    quarnel_fixtures::DebugLines lines;
    TaxiWorld t(false);
    // The assets are empty, so the load has nothing to read and fails. Leaving out the ready-made
    // catalogs makes the null check below meaningful.
    t.w.insert_resource(quarnel_assets::WorldAssets{});
    // The plug-in's own load system, over two frames.
    t.app.update();
    // The second frame shows that the failure is remembered: another attempt would write a second
    // line and break the count of 1.
    t.app.update();
    EXPECT_EQ(t.w.res<routing::TaxiCatalogs>(), nullptr);
    // The searched text ends before the reason for the failure, so the test does not depend on its
    // wording.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_taxi: DBC catalogs failed to load, taxi map disabled: "), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_taxi
