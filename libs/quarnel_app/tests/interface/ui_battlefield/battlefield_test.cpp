// The battlemaster window over a real script host: the server's list shows the window and reaches
// the interface, walking away from where it opened closes it, entering
// the world forgets it; the list view by faction and catalogue; the three queue slots with their
// times; the group-join verdicts and the team-mates' lines, a team-mate waiting for his name; the
// join and list requests reaching the server, a group too large refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_script/faction_group.hpp"
#include "quarnel_app/interface/ui_battlefield/feed.hpp"
#include "quarnel_app/interface/ui_battlefield/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield/state.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_battlefield {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace bq = quarnel_ui::script::battlefield_queue;
using K = ev::SessionEventKind;
using CK = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;
using quarnel_formats::maps::MapBattlegroundColumns;
using quarnel_formats::maps::MapCatalog;
using ui_dialog_verbs::Clock;
using BattlefieldStatus = msg::pvp::BattlefieldStatus;

// kMate's name is cached from the start and kStranger's is not, which decides whether a
// team-mate's line is shown at once or has to wait.
constexpr uint64_t kSelf = 0x10, kMaster = 0xF130000000000BB1ull, kMate = 0x21, kStranger = 0x31;
constexpr uint32_t kRavine = 489, kLowlands = 529, kUnnamed = 30;

// Brackets of ten levels from level 10, at most three in a subgroup, joinable as a group.
MapBattlegroundColumns ravine() {
    // The values differ from each other so that a mixed-up column shows in the expected map info:
    // 10, 60, 7, 1.5 and 2.5 all reappear there. column15 does not; its 3 is the group limit that
    // the join request is checked against.
    MapBattlegroundColumns bg;
    bg.horde_intro = "Drive them from the forest.";
    bg.alliance_intro = "Hold the ravine.";
    bg.min_level = 10;
    bg.column14 = 60;
    bg.column15 = 3;
    bg.column16 = 7;
    bg.column17 = 1.5f;
    bg.column18 = 2.5f;
    bg.bracket_step = 10;
    bg.column40 = 1;
    return bg;
}

std::shared_ptr<const MapCatalog> catalog() {
    auto c = std::make_shared<MapCatalog>();
    c->names[kRavine] = "Ravine";
    c->names[kLowlands] = "Lowlands";
    c->battlegrounds[kRavine] = ravine();
    MapBattlegroundColumns lowlands = ravine();
    // Only this column differs from the ravine in the numbers, and it alone turns
    // CanJoinBattlefieldAsGroup from 1 to nil.
    lowlands.column40 = 0;
    c->battlegrounds[kLowlands] = lowlands;
    c->battlegrounds[kUnnamed] = ravine();  // a battleground without a name
    return c;
}

// Expected commands are rendered by the same debug() call that sent() uses, so commands are
// compared as text and a mismatch prints readably.
std::string sent_line(qnet::ClientCommand c) { return c.debug(); }

// One world with the battlefield plugin, a script host and a player who has a name-cache entry for
// one team-mate. Tests send server events, run frame() to push state to the interface, and run
// drain() separately to turn the interface's requests into commands.
struct BattlefieldWorld {
    engine::App app;
    engine::World& w = app.world();
    // Built from w, which in turn refers into app, so these three members must keep their order of
    // declaration.
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me{};

    explicit BattlefieldWorld(bool with_catalog = true) {
        app.add_plugin(BattlefieldPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(player::Player{});
        // Without the catalogue there are no map names, level ranges or group limits; tests pass
        // false to check what each of these falls back to.
        if (with_catalog) w.insert_resource(quarnel_world::terrain::MapCatalogRes{catalog()});
        w.init_resource<names::NameCache>().players.insert(kMate, "Brakka");
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf}, engine::Transform{});
        w.res_mut<qnet::GuidIndex>()->map[kSelf] = me;
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
        // The host is given just the strings these tests look for, and a UnitFactionGroup that
        // answers Horde unless a test replaces it. A string set to nil makes its line disappear
        // rather than show empty.
        eval("ERR_GROUP_JOIN_BATTLEGROUND_DESERTERS = 'Your group has a deserter.' "
             "ERR_GROUP_JOIN_BATTLEGROUND_S = 'Your group has joined %s.' "
             "ERR_GROUP_JOIN_BATTLEGROUND_FAIL = 'Your group could not join.' "
             "ERR_GROUP_JOIN_BATTLEGROUND_TOO_MANY = 'Your group is too large.' "
             "ERR_BG_PLAYER_JOINED_SS = '|Hplayer:%s|h[%s]|h has joined the battle.' "
             "ERR_BG_PLAYER_LEFT_S = '%s has left the battle.' "
             "UnitFactionGroup = function() return 'Horde', 'Horde' end");
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    // A master of 0 stands for a list that did not come from a battlemaster, which changes the
    // command a later join sends.
    void list(uint64_t master, uint32_t map, std::vector<uint32_t> instances, uint8_t bracket = 2) {
        send(K::BattlefieldList, msg::pvp::BattlefieldList{master, map, bracket, std::move(instances)});
    }
    // Sets the player's position resource, not the entity's Transform. The window's distance rule
    // follows this one, so the two can be moved apart in a test.
    void place(glm::vec3 at) { w.res_mut<player::Player>()->position = at; }
    // Only writes the message; the reset happens when the next frame() reads it.
    void enter_world() { w.res_mut<engine::Messages<qnet::EnteredWorldMessage>>()->write(qnet::EnteredWorldMessage{}); }
    // One frame of the module: the world-entry reset, the feed.
    void frame() {
        // The reset runs before the feed so that the cleared state is pushed in the same frame.
        // drain() is left out so that a test decides when queued requests are taken.
        systems.run<&reset_on_world_enter>("reset_on_world_enter");
        systems.run<&feed_battlefield>("feed_battlefield");
    }
    void drain() { systems.run<&drain_battlefield>("drain_battlefield"); }
    // The window's events since the last call.
    Lines window_events() {
        Lines out;
        // Reading empties the tap, and lines of other kinds are dropped here. shown() reads the
        // same tap, so whichever of the two is called first discards the events the other would
        // have returned.
        for (auto& line : app_test::tapped_lines(ui()))
            if (line.starts_with("BATTLEFIELDS_")) out.push_back(std::move(line));
        return out;
    }
    // The information and error lines, then the chat lines, shown since the last call.
    Lines shown() {
        Lines out;
        // Interface messages are collected before any chat line, so the result does not tell which
        // of the two kinds came first.
        for (auto& line : app_test::tapped_lines(ui()))
            if (line.starts_with("UI_INFO_MESSAGE") || line.starts_with("UI_ERROR_MESSAGE")) out.push_back(std::move(line));
        // The exchange leaves the pending log empty, which makes a second call return only new
        // lines. Entries that are not plain events are passed over.
        for (auto& line : std::exchange(w.res_mut<ui_chat::feed::ChatLog>()->pending, {}))
            if (const auto* chat = std::get_if<ui_chat::feed::pending::Event>(&line)) out.push_back(chat->event.text);
        return out;
    }
    Lines sent() {
        Lines out;
        // Taking the commands empties the channel, so a bare call to sent() serves to discard what
        // earlier steps sent.
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    Battlefield& state() { return *w.res_mut<Battlefield>(); }
    // Returned by value: a snapshot of what the feed last pushed. Writing to it would not reach
    // the interface; a test that wants that goes through model_mut().
    bq::BattlefieldQueueState pushed() { return ui().model_mut()->battlefield_queue; }
};

// The window closes by its own distance rule only: no NPC walk-away check is scheduled for it.
TEST(BattlefieldPlugin, RegistersTheTablesHandlersAndNoWalkAwayCheck) {
    BattlefieldWorld t;
    testing::expect_table_handlers(t.w, {K::BattlefieldList, K::GroupJoinedBattleground, K::BattlegroundPlayer},
                                   "BattlefieldPlugin");
    // Looks at the order of the real Update schedule instead of running the systems by hand as
    // frame() does, so this is the test that notices a feed the plugin no longer schedules.
    const std::vector<std::string> order = t.w.schedules().entry(engine::Update).order(t.w);
    EXPECT_NE(std::find(order.begin(), order.end(), "quarnel_app::ui_battlefield::feed_battlefield"), order.end());
    for (const std::string& name : order) EXPECT_EQ(name.find("close_npc_session_out_of_range"), std::string::npos) << name;
}

TEST(BattlemasterWindow, AListShowsTheWindowAndMovingMoreThanFiveAndAHalfYardsFromWhereItOpenedClosesIt) {
    BattlefieldWorld t;
    const quarnel_fixtures::DebugLines debug;
    // The starting point is deliberately not the origin, since a window opened there is exempt
    // from the distance rule.
    t.place({100, 50, 20});
    t.list(0, kRavine, {7, 9, 12});
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{"BATTLEFIELDS_SHOW"});
    EXPECT_EQ(t.text("return tostring(GetNumBattlefields())"), "3");
    EXPECT_EQ(t.pushed().list.instances, (std::vector<uint32_t>{7, 9, 12}));
    EXPECT_EQ(t.text("return tostring(CanJoinBattlefieldAsGroup())"), "1");
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{}) << "shown once";

    // 105.5 - 100 is exactly 5.5, so this pins the limit as inclusive: only a greater distance
    // closes the window.
    t.place({105.5f, 50, 20});
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{}) << "5.5 yards keeps it open";
    // The move is straight up from the opening point, 25.6 - 20 = 5.6, so height counts in the
    // distance as well.
    t.place({100, 50, 25.6f});
    t.frame();
    // The second frame is still out of range and must not fire another closing event.
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{"BATTLEFIELDS_CLOSED"}) << "5.6 yards closes it, once";
    // Closing clears the window but not the list, because a join that is already queued still
    // needs the battlemaster, map and instances from it.
    EXPECT_TRUE(t.state().list) << "the list stays for the joins";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_battlefield: "), 0u) << "shown and closed without a word";

    // A new list while open shows again from where the player then stands.
    t.list(0, kLowlands, {3});
    t.frame();
    // Moves 4.4 yards from where the first of these two lists opened the window, which is within
    // range, so no closing event may appear between the two openings.
    t.place({100, 50, 30});
    t.list(0, kLowlands, {3, 4});
    t.frame();
    EXPECT_EQ(t.window_events(), (Lines{"BATTLEFIELDS_SHOW", "BATTLEFIELDS_SHOW"}));
    // The second list moved the reference point from height 25.6 to 30; later distances are
    // measured from here.
    EXPECT_EQ(t.state().opened_at, (glm::vec3{100, 50, 30}));
    EXPECT_EQ(t.text("return tostring(CanJoinBattlefieldAsGroup())"), "nil");
}

TEST(BattlemasterWindow, OpenedAtTheOriginItNeverClosesByDistance) {
    BattlefieldWorld t;
    t.list(0, kRavine, {7});
    t.frame();
    // 300 yards would be far beyond the limit, yet an opening point of all zeros switches the
    // distance check off.
    t.place({300, 0, 0});
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{"BATTLEFIELDS_SHOW"});
    EXPECT_TRUE(t.state().window_open);
}

// Far from the battlemaster but within 5.5 yards of where the window opened it stays open; the
// opening point's distance still closes it.
TEST(BattlemasterWindow, WalkingFromTheBattlemasterKeepsItOpenWithinTheOpeningDistance) {
    BattlefieldWorld t;
    engine::Transform at;
    at.translation = {0, 0, 3};
    // The battlemaster is a real, indexed entity, so a check against his position would have what
    // it needs to close the window; the test shows that none does.
    t.w.res_mut<qnet::GuidIndex>()->map[kMaster] = t.w.spawn(qnet::Guid{kMaster}, at);
    t.place({10, 0, 0});
    // The Transforms are placed apart from the player position: first 5 yards from the
    // battlemaster, later 40 + 3 = 43, while the position that counts moves only 5.5.
    t.w.get_mut<engine::Transform>(t.me)->translation = {0, 0, -2};
    t.list(kMaster, kRavine, {7});
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{"BATTLEFIELDS_SHOW"});
    t.place({15.5f, 0, 0});
    t.w.get_mut<engine::Transform>(t.me)->translation = {0, 0, -40};
    t.frame();
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{}) << "5.5 yards from the opening point, 43 from the battlemaster";
    EXPECT_TRUE(t.state().window_open);
    // 15.6 - 10 = 5.6 yards from the opening point. The Transform stays where it was, so the
    // position alone causes the close.
    t.place({15.6f, 0, 0});
    t.frame();
    EXPECT_EQ(t.window_events(), Lines{"BATTLEFIELDS_CLOSED"});
    EXPECT_EQ(t.sent(), Lines{}) << "a client-side close";
}

TEST(BattlemasterWindow, AReloadedInterfaceIsGivenTheHeldListSilently) {
    BattlefieldWorld t;
    t.list(0, kRavine, {7, 9});
    t.frame();
    (void)t.window_events();
    // The new host starts with an empty model while the world still holds the list. The feed has
    // to push the list again, but unlike the bank window it fires no opening event.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    quarnel_app::ui_script::install_vm(t.w, std::move(*vm));
    t.ui().set_event_tap(true);
    t.frame();
    EXPECT_EQ(t.pushed().list.instances, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(t.window_events(), Lines{});
}

TEST(BattlemasterWindow, EnteringTheWorldForgetsEverythingAndAsksForTheQueueStatus) {
    BattlefieldWorld t;
    t.place({10, 10, 10});
    t.list(kMaster, kRavine, {7, 9});
    t.frame();
    // Picks an entry in the interface, so that the check for 0 further down proves the selection
    // is cleared along with the list.
    t.eval("SetSelectedBattlefield(2)");
    EXPECT_EQ(t.text("return tostring(GetSelectedBattlefield())"), "2");
    // No frame follows these two events, so the verdict and the unnamed team-mate are both still
    // waiting when the world is entered.
    t.send(K::GroupJoinedBattleground, msg::GroupJoinedBattleground{kRavine});
    t.send(K::BattlegroundPlayer, msg::BattlegroundPlayer{kStranger, true});
    (void)t.window_events();
    t.sent();

    const quarnel_fixtures::DebugLines debug;
    t.enter_world();
    // Two entries within one frame must still produce one reset and one status request.
    t.enter_world();
    t.frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_battlefield: "), 0u) << "forgotten without a word";
    EXPECT_EQ(t.window_events(), Lines{}) << "closed without an event";
    EXPECT_FALSE(t.state().window_open || t.state().list);
    EXPECT_EQ(t.text("return tostring(GetNumBattlefields())"), "0") << "an empty list pushed";
    EXPECT_EQ(t.text("return tostring(GetSelectedBattlefield())"), "0");
    EXPECT_EQ(t.shown(), Lines{}) << "what waited is gone";
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::BattlefieldStatusRequest>())}) << "once";
    // With the list gone a join has no battlemaster, map or instance to name, so it leaves as the
    // plain battlefield join with zeros.
    t.eval("JoinBattlefield(1)");
    t.drain();
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::BattlefieldJoin>(0u, 0u, false))});
}

TEST(BattlefieldListView, DescribesTheMapForThePlayersFaction) {
    struct Case {
        const char* what;
        std::optional<std::string> faction;
        std::optional<std::string> description;
    };
    const std::vector<Case> cases = {
        {"Alliance", "Alliance", "Hold the ravine."},
        {"Horde", "Horde", "Drive them from the forest."},
        {"neither", "Neutral", std::nullopt},
        {"ASCII case counts", "horde", std::nullopt},
        {"no faction", std::nullopt, std::nullopt},
    };
    const auto maps = catalog();
    // In order: the instances, the battlemaster, the map and the bracket.
    const BattlemasterList list{{4, 5}, kMaster, kRavine, 2};
    for (const Case& c : cases) {
        const bq::BattlefieldListView view = list_view(list, maps.get(), c.faction);
        // The map must be present before the next line reads through it, hence ASSERT.
        ASSERT_TRUE(view.map) << c.what;
        EXPECT_EQ(view.map->description, c.description) << c.what;
    }
    const bq::BattlefieldListView view = list_view(list, maps.get(), "Horde");
    // The last two numbers are the bracket's levels: 10 + 2 * 10 = 30 up to 30 + 10 - 1 = 39.
    bq::BattlefieldMapInfo expected{"Ravine", "Drive them from the forest.", 10, 60, 7, 1.5f, 2.5f, 30, 39};
    EXPECT_EQ(view.map, expected) << "bracket 2 of steps of ten from 10";
    EXPECT_EQ(view.instances, (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(view.can_join_as_group);

    EXPECT_FALSE(list_view(BattlemasterList{{1}, 0, kUnnamed, 0}, maps.get(), "Horde").map) << "no name, no map";
    // The group flag comes from the battleground's columns and not from the map info, so it
    // survives the missing name.
    EXPECT_TRUE(list_view(BattlemasterList{{1}, 0, kUnnamed, 0}, maps.get(), "Horde").can_join_as_group);
    // Without a catalogue the instances still pass through, but joining as a group is off because
    // there is no column to allow it.
    const bq::BattlefieldListView bare = list_view(list, nullptr, "Horde");
    EXPECT_EQ(bare, (bq::BattlefieldListView{{4, 5}, std::nullopt, false})) << "no catalogue";
    EXPECT_EQ(list_view(std::nullopt, maps.get(), "Horde"), bq::BattlefieldListView{});
}

TEST(BattlefieldListView, TheFactionIsATextFromTheInterfaceOrNone) {
    BattlefieldWorld t;
    struct Case {
        const char* code;
        std::optional<std::string> faction;
    };
    // Five ways the script can answer: a text, an error, a number, no value, and no function at
    // all. Only the text counts; the number 5 is not turned into "5".
    const std::vector<Case> cases = {
        {"UnitFactionGroup = function(u) if u == 'player' then return 'Alliance', 'Alliance' end end", "Alliance"},
        {"UnitFactionGroup = function() error('no unit') end", std::nullopt},
        {"UnitFactionGroup = function() return 5 end", std::nullopt},
        {"UnitFactionGroup = function() end", std::nullopt},
        {"UnitFactionGroup = nil", std::nullopt},
    };
    for (const Case& c : cases) {
        t.eval(c.code);
        EXPECT_EQ(ui_script::player_faction_group(t.ui()), c.faction) << c.code;
    }
    // A failed evaluation only leaves the description out.
    t.list(0, kRavine, {7});
    // The last case is still in force here, so UnitFactionGroup is nil while the feed builds the
    // list.
    t.frame();
    ASSERT_TRUE(t.pushed().list.map);
    EXPECT_EQ(t.pushed().list.map->name, "Ravine");
    EXPECT_EQ(t.pushed().list.map->description, std::nullopt);
}

// Builds a status with instance 4 and no times set. The default bracket 1 covers levels 20 to 29
// in the test catalogue, and bracket 0 covers 10 to 19.
BattlefieldStatus status(uint32_t map, uint32_t code, uint8_t bracket = 1) {
    BattlefieldStatus s;
    s.map = map;
    s.status = code;
    s.bracket = bracket;
    s.instance = 4;
    return s;
}

TEST(BattlefieldQueueSlots, TimesAreMeasuredFromWhenTheStatusCameToNow) {
    // One fixed moment serves as the time of receipt, and each case adds its own delay to it.
    // Nothing here depends on how long the test takes.
    const auto received = Clock::now();
    const auto maps = catalog();
    using std::chrono::milliseconds;
    struct Case {
        const char* what;
        std::optional<BattlefieldStatus> status;
        milliseconds later;
        bq::BattlefieldQueueSlot expected;
    };
    BattlefieldStatus queued = status(kRavine, 1);
    // The first number is the estimated wait, which stays as sent; the second is the time already
    // waited, which grows. A minute later 60000 + 60000 gives 120000 beside an unchanged 90000.
    queued.queued_times = std::pair{90000u, 60000u};
    BattlefieldStatus confirm = status(kRavine, 2);
    // Counts down from receipt: 20000 - 5000 leaves 15000. After 25000 the result has to stop at
    // 0, since an unsigned difference would wrap to a huge number.
    confirm.join_time = 20000u;
    BattlefieldStatus no_accept = status(kRavine, 2);
    no_accept.join_time = 0u;
    BattlefieldStatus active = status(kLowlands, 3, 0);
    // The running times are set to show that they do not leak into the slot: all three of its time
    // values stay 0.
    active.running_times = std::pair{100000u, 5000u};
    // Each expected slot lists name, map, status, instance, lowest and highest level, then the
    // remaining accept time, the estimated wait and the time waited, in milliseconds.
    const std::vector<Case> cases = {
        {"empty", std::nullopt, milliseconds(0), {}},
        {"queued a minute ago with a minute waited", queued, milliseconds(60000),
         {"Ravine", kRavine, 1, 4, 20, 29, 0, 90000, 120000}},
        {"queued just now", queued, milliseconds(0), {"Ravine", kRavine, 1, 4, 20, 29, 0, 90000, 60000}},
        {"invitation, 5 s gone", confirm, milliseconds(5000), {"Ravine", kRavine, 2, 4, 20, 29, 15000, 0, 0}},
        {"invitation lapsed", confirm, milliseconds(25000), {"Ravine", kRavine, 2, 4, 20, 29, 0, 0, 0}},
        {"accept time 0", no_accept, milliseconds(0), {"Ravine", kRavine, 2, 4, 20, 29, 0, 0, 0}},
        {"in progress", active, milliseconds(1000), {"Lowlands", kLowlands, 3, 4, 10, 19, 0, 0, 0}},
        {"a map the catalogue lacks", status(999, 1), milliseconds(0), {std::nullopt, 999, 1, 4, 0, 0, 0, 0, 0}},
        {"a battleground without a name", status(kUnnamed, 1), milliseconds(0),
         {std::nullopt, kUnnamed, 1, 4, 20, 29, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        QueueEntry entry;
        // An entry without a status stays empty, and its view is the default slot as long as the
        // catalogue has no map 0.
        if (c.status) entry = std::pair{*c.status, received};
        EXPECT_EQ(slot_view(entry, maps.get(), received + c.later), c.expected) << c.what;
    }
    // Without a catalogue every name is none and every range 0.
    EXPECT_EQ(slot_view(std::pair{queued, received}, nullptr, received),
              (bq::BattlefieldQueueSlot{std::nullopt, kRavine, 1, 4, 0, 0, 0, 90000, 60000}));
    // An empty slot carries map 0's name when the catalogue has one.
    auto with_zero = std::make_shared<MapCatalog>(*maps);
    // An empty slot has map id 0, and the name lookup still runs for it. The catalogue is copied
    // first because the shared one is const.
    with_zero->names[0] = "Eastern Kingdoms";
    EXPECT_EQ(slot_view(std::nullopt, with_zero.get(), received).map_name, "Eastern Kingdoms");
}

TEST(BattlefieldQueueSlots, TheFeedPushesTheThreeSlotsAndTheClosingTimeEveryFrame) {
    BattlefieldWorld t;
    auto& queue = t.w.init_resource<ui_dialog_verbs::BattlefieldQueue>();
    BattlefieldStatus queued = status(kRavine, 1);
    queued.queued_times = std::pair{90000u, 60000u};
    // The middle slot is left empty so that the test also shows slots keeping their positions.
    // Script indexes start at 1: slots[0] is battlefield 1 and slots[2] is battlefield 3.
    queue.slots[0] = std::pair{queued, Clock::now()};
    queue.slots[2] = std::pair{status(kLowlands, 3, 0), Clock::now()};
    queue.expires_at = Clock::now() + std::chrono::seconds(120);
    t.frame();
    EXPECT_EQ(t.text("return table.concat({GetBattlefieldStatus(1)}, ' ')"), "queued Ravine 4 20 29");
    EXPECT_EQ(t.text("return tostring(GetBattlefieldStatus(2))"), "none");
    EXPECT_EQ(t.text("return table.concat({GetBattlefieldStatus(3)}, ' ')"), "active Lowlands 4 10 19");
    EXPECT_EQ(t.text("return tostring(GetBattlefieldEstimatedWaitTime(1))"), "90000");
    const uint32_t expires = t.pushed().instance_expiration_ms;
    // The feed reads the real clock, so the remaining time is at most 120000 and a little less by
    // however long the frame took; the check allows a second.
    EXPECT_GT(expires, 119000u);
    EXPECT_LE(expires, 120000u);

    t.w.res_mut<ui_dialog_verbs::BattlefieldQueue>()->slots[0].reset();
    // A deadline one second in the past would make a negative remainder, which must be pushed as
    // 0.
    t.w.res_mut<ui_dialog_verbs::BattlefieldQueue>()->expires_at = Clock::now() - std::chrono::seconds(1);
    t.frame();
    EXPECT_EQ(t.text("return tostring(GetBattlefieldStatus(1))"), "none");
    EXPECT_EQ(t.pushed().instance_expiration_ms, 0u) << "a passed deadline is 0";
}

TEST(BattlefieldLines, GroupJoinVerdictsNameTheBattlegroundOrTellTheFailure) {
    struct Case {
        uint32_t verdict;
        bool with_catalog;
        Lines shown;
    };
    // 0xFFFFFFFE is the deserter verdict and needs no map name, so it reads the same without a
    // catalogue. Other values are looked up as map ids, and one that has no name, such as 999 or
    // 0xFFFFFFFF, gives the failure line.
    const std::vector<Case> cases = {
        {0xFFFFFFFE, true, {"UI_INFO_MESSAGE Your group has a deserter."}},
        {0xFFFFFFFE, false, {"UI_INFO_MESSAGE Your group has a deserter."}},
        {kRavine, true, {"UI_INFO_MESSAGE Your group has joined Ravine."}},
        {kRavine, false, {"UI_ERROR_MESSAGE Your group could not join."}},
        {0xFFFFFFFF, true, {"UI_ERROR_MESSAGE Your group could not join."}},
        {999, true, {"UI_ERROR_MESSAGE Your group could not join."}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no verdict or shown line carries over.
        BattlefieldWorld t(c.with_catalog);
        t.send(K::GroupJoinedBattleground, msg::GroupJoinedBattleground{c.verdict});
        t.frame();
        EXPECT_EQ(t.shown(), c.shown) << c.verdict << (c.with_catalog ? "" : " without a catalogue");
        t.frame();
        EXPECT_EQ(t.shown(), Lines{}) << "shown once";
    }
    // Verdicts in arrival order, a missing string dropped.
    BattlefieldWorld t;
    // 999 leads to the failure line, whose text is now nil. That verdict is dropped, and the ones
    // before and after it are still told.
    t.eval("ERR_GROUP_JOIN_BATTLEGROUND_FAIL = nil");
    for (const uint32_t v : {kLowlands, 999u, 0xFFFFFFFEu})
        t.send(K::GroupJoinedBattleground, msg::GroupJoinedBattleground{v});
    t.frame();
    EXPECT_EQ(t.shown(), (Lines{"UI_INFO_MESSAGE Your group has joined Lowlands.", "UI_INFO_MESSAGE Your group has a deserter."}));
}

TEST(BattlefieldLines, ATeamMateWithoutANameIsToldOnceTheNameArrives) {
    BattlefieldWorld t;
    // The flag is true for joining and false for leaving. The unnamed player comes first on
    // purpose: he must not hold back the line for the one whose name is known.
    t.send(K::BattlegroundPlayer, msg::BattlegroundPlayer{kStranger, true});
    t.send(K::BattlegroundPlayer, msg::BattlegroundPlayer{kMate, false});
    t.frame();
    EXPECT_EQ(t.shown(), Lines{"Brakka has left the battle."});
    // The missing name is requested from the server when the line has to wait. Later frames keep
    // waiting without asking again.
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::NameQuery>(kStranger))});
    t.frame();
    EXPECT_EQ(t.shown(), Lines{});
    EXPECT_EQ(t.sent(), Lines{}) << "asked once";
    // Filling the cache is enough; the next frame finds the name and completes the line, using it
    // both in the link and in the visible text.
    t.w.res_mut<names::NameCache>()->players.insert(kStranger, "Velka");
    t.frame();
    EXPECT_EQ(t.shown(), Lines{"|Hplayer:Velka|h[Velka]|h has joined the battle."});
    t.frame();
    EXPECT_EQ(t.shown(), Lines{});
    // A told arrival has to leave the waiting list, or it would be announced again every frame.
    EXPECT_TRUE(t.state().pending_arrivals.empty());
}

TEST(BattlefieldRequests, JoinsGoToTheBattlemasterOrTheBattlegroundAndListsAskForTheMap) {
    BattlefieldWorld t;
    t.list(kMaster, kRavine, {7, 9});
    t.frame();
    // The first argument is a position in the list, counted from 1: 2 picks instance 9 and 1 picks
    // instance 7. A second argument asks to join as a group.
    t.eval("JoinBattlefield(2) JoinBattlefield(1, 1)");
    t.drain();
    EXPECT_EQ(t.sent(), (Lines{sent_line(qnet::ClientCommand::make<CK::BattlemasterJoin>(kMaster, kRavine, 9u, false)),
                               sent_line(qnet::ClientCommand::make<CK::BattlemasterJoin>(kMaster, kRavine, 7u, true))}));
    // This list has master 0, so the same script call now sends a different command, one that
    // names only the map and the instance.
    t.list(0, kLowlands, {3});
    t.frame();
    t.eval("JoinBattlefield(1)");
    t.drain();
    EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::BattlefieldJoin>(kLowlands, 3u, false))})
        << "a list without a battlemaster";
    // Puts the requests straight into the model instead of going through a script call. The drain
    // must send them in order and empty the list, as the repeated drain below shows.
    t.ui().model_mut()->battlefield_queue->list_requests = {kRavine, kLowlands};
    t.drain();
    EXPECT_EQ(t.sent(), (Lines{sent_line(qnet::ClientCommand::make<CK::BattlefieldList>(kRavine)),
                               sent_line(qnet::ClientCommand::make<CK::BattlefieldList>(kLowlands))}));
    t.drain();
    EXPECT_EQ(t.sent(), Lines{});
}

// Builds a group from the player's own flags byte and one flags byte for each other member; the
// player himself is not in the roster. Guids count up from 0x100, so members stay distinct
// although they share a name.
ui_party::GroupState group(uint8_t own, std::vector<uint8_t> member_subgroups, bool raid = false) {
    ui_party::GroupState g;
    g.in_group = true;
    g.group_type = raid ? 1 : 0;
    g.own_flags = own;
    uint64_t guid = 0x100;
    for (const uint8_t sub : member_subgroups) g.roster.push_back({"M", guid++, 1, sub});
    return g;
}

TEST(BattlefieldRequests, AGroupLargerThanTheBattlegroundTakesIsRefusedBeforeItIsSent) {
    struct Case {
        const char* what;
        std::optional<ui_party::GroupState> group;
        bool with_catalog;
        bool refused;
    };
    // The limit is the ravine's column15, 3, compared with the number of others. For 0x81 the high
    // bit is ignored, leaving subgroup 1: members 1, 0x81 and 1 make three, the two in subgroup 2
    // do not count, and three is allowed. A raid counts everyone, so its four others are too many.
    // Without a catalogue the limit is 0, so a single subgroup mate is refused.
    const std::vector<Case> cases = {
        {"four others in the subgroup, limit 3", group(0, {0, 0, 0, 0}), true, true},
        {"three others, limit 3", group(0, {0, 0, 0}), true, false},
        {"the assistant bit is no subgroup", group(0x81, {1, 0x81, 1, 2, 2}), true, false},
        {"others in other subgroups", group(1, {0, 0, 0, 0, 2}), true, false},
        {"a raid of four others", group(0, {0, 1, 1, 2}, true), true, true},
        {"no group state", std::nullopt, true, false},
        {"not in a group", ui_party::GroupState{}, true, false},
        {"no catalogue: any subgroup mate is too many", group(0, {0}), false, true},
        {"no catalogue, alone in the subgroup", group(0, {1}), false, false},
    };
    for (const Case& c : cases) {
        BattlefieldWorld t(c.with_catalog);
        // The resource is added only when the case has one, so the "no group state" case covers a
        // world where it was never inserted by the test.
        if (c.group) t.w.insert_resource(*c.group);
        t.list(kMaster, kRavine, {7});
        t.frame();
        t.eval("JoinBattlefield(1, true)");
        // Capturing starts after the setup, so only what the drain logs is counted.
        const quarnel_fixtures::DebugLines debug;
        t.drain();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("more than"), 0u) << c.what << ": the line says it";
        const Lines join{sent_line(qnet::ClientCommand::make<CK::BattlemasterJoin>(kMaster, kRavine, 7u, true))};
        // A refusal must show in both places: no command goes out and the player is given the
        // error line. An accepted join sends the command and shows nothing.
        EXPECT_EQ(t.sent(), c.refused ? Lines{} : join) << c.what;
        EXPECT_EQ(t.shown(), c.refused ? Lines{"UI_ERROR_MESSAGE Your group is too large."} : Lines{}) << c.what;
        // The same request without the group flag is sent.
        t.eval("JoinBattlefield(1)");
        t.drain();
        // The size limit applies to group joins only. This also shows that a refused request is
        // used up, since just the new one is sent.
        EXPECT_EQ(t.sent(), Lines{sent_line(qnet::ClientCommand::make<CK::BattlemasterJoin>(kMaster, kRavine, 7u, false))})
            << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_battlefield
