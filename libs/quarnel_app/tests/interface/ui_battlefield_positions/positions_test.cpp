// The battleground markers over a real script host and a stepped engine clock: the interface's
// requests reaching the server at most every five seconds, and dropping the answer outside a
// battleground; the team-mates outside the player's group, placed from the live unit when it is
// streamed in, projected onto the zone the world map shows, named as their names arrive; the enemy
// flag's carrier by the player's faction; the empty set once on leaving; world entry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/feed.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_world_map/projection.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_battlefield_positions {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
using CK = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;

// kSelf, kRunner and kPartyMate get names in the fixture's name cache. kGuard and kCarrier do not,
// so an answer that lists kGuard leaves a name to wait for.
constexpr uint64_t kSelf = 0x10, kRunner = 0x21, kGuard = 0x22, kPartyMate = 0x23, kCarrier = 0x30;
// kGulch has an entry in the fixture's battleground catalog and kOtherMap has none, so the two
// differ in icon scale: 1.5 against the 1 that a map without an entry shows.
constexpr uint32_t kGulch = 489, kOtherMap = 30;
constexpr float kGulchScale = 1.5f;

// The shown zone spans game x and y from -100 to 100: a position (x, y) lies at
// u = (100 - y) / 200, v = (100 - x) / 200.
ui_world_map::WorldMapUiData gulch_map() {
    // The continent's page spans -500 to 500, five times the zone's span, so the same position
    // lands elsewhere on the two pages: y = 50 gives u = 0.25 on the zone and 0.45 on the
    // continent.
    ui_world_map::ContinentEntry gulch;
    gulch.map_id = kGulch;
    gulch.bounds = {500, -500, 500, -500};
    gulch.zones = {{.bounds = {100, -100, 100, -100}, .area_id = 3277}};
    ui_world_map::WorldMapUiData data;
    data.continents = {std::move(gulch)};
    return data;
}

// Members are built in declaration order: the world reference needs the app, and the systems need
// the world. The fixture holds the receiving end of the command channel, so a test can read what
// the systems would have sent to the server.
struct PositionsWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    PositionsWorld() {
        app.add_plugin(BattlefieldPositionsPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kSelf});
        // The clock stands still unless a test calls advance(); running a frame does not move it.
        w.insert_resource(engine::FrameTime{});
        w.init_resource<ui_dialog_verbs::BattlefieldQueue>();
        w.insert_resource(gulch_map());
        auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
        // This is the one scale in the catalog, and it differs from the default so that a change
        // of scale can be seen.
        catalog->battlegrounds[kGulch].map_icon_scale = kGulchScale;
        w.insert_resource(quarnel_world::terrain::MapCatalogRes{std::move(catalog)});
        ui_party::GroupState group;
        group.in_group = true;
        // The roster holds one member besides the player. The same guid in a server answer must
        // not become a marker.
        group.roster.push_back({.name = "Pal", .guid = kPartyMate, .online = 1, .flags = 0});
        w.insert_resource(std::move(group));
        // Names are put straight into the cache, so these three players cause no name query.
        auto& names = w.init_resource<names::NameCache>();
        names.players.insert(kSelf, "Me");
        names.players.insert(kRunner, "Runner");
        names.players.insert(kPartyMate, "Pal");
        // The index starts empty: until stream_in() adds a guid, a marker can only come from the
        // position in the server's answer.
        w.insert_resource(qnet::GuidIndex{});
        reload();
    }
    // Installs a fresh interpreter in place of the current one. Fatal assertions need a function
    // returning void, so the check sits here and not in the constructor. A test may call this
    // midway to see what a new interpreter is told again.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
        // The selection belongs to the interpreter's model, so it is set again for each new one.
        // Both numbers count from 1: continent 1, zone 1 is the first zone of gulch_map(), and
        // zone 0 means the continent's own page.
        ui().model_mut()->world_map->selection = {.continent = 1, .zone = 1};
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    std::string lua(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    // Writes the active battleground straight into the queue state, without a status message from
    // the server.
    void enter_battleground(uint32_t map = kGulch) { w.res_mut<ui_dialog_verbs::BattlefieldQueue>()->active = {{0, map}}; }
    void leave_battleground() { w.res_mut<ui_dialog_verbs::BattlefieldQueue>()->active.reset(); }
    // Sends the answer through the session's event dispatch, so the plugin's registered handler
    // stores it. Nothing reaches the interface until the next frame().
    void answer(std::vector<msg::BattlefieldPosition> team, std::optional<msg::BattlefieldPosition> carrier = {}) {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(ev::SessionEventKind::BattlefieldPositions, msg::BattlefieldPositions{std::move(team), carrier});
        qnet::handlers::dispatch(w, std::move(v));
    }
    // A unit streamed in at an engine position.
    void stream_in(uint64_t guid, float x, float y, float z) {
        // The global transform is given directly because the fixture runs no system that would
        // derive it from a local one.
        const engine::Entity e = w.spawn(qnet::Guid{guid}, engine::GlobalTransform::from(engine::Transform::from_xyz(x, y, z)));
        // Without this entry the entity would exist but could not be found by its guid.
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
    }
    void advance(std::chrono::milliseconds step) { w.res_mut<engine::FrameTime>()->advance_by(step); }
    // The reset runs before the feed, so a world entry clears the old answer before the feed can
    // show it in that same frame. Draining requests is a separate step, which lets a test tell the
    // work of the feed from that of the drain.
    void frame() {
        systems.run<&reset_on_world_enter>("reset_on_world_enter");
        systems.run<&feed_battlefield_positions>("feed_battlefield_positions");
    }
    void drain() { systems.run<&drain_battlefield_positions>("drain_battlefield_positions"); }
    // Makes all the calls before a single drain, so several calls stand for several requests
    // within one frame. A failed call returns before the drain.
    void request(int calls = 1) {
        for (int i = 0; i < calls; ++i) ASSERT_EQ(lua("RequestBattlefieldPositions() return 'ok'"), "ok");
        drain();
    }
    // Reading empties the channel, so the count covers what was sent since the last read. Commands
    // of other kinds, such as name queries, are thrown away with it.
    size_t requests_sent() {
        size_t n = 0;
        for (const CK kind : app_test::take_sent_kinds(channel.second)) n += kind == CK::RequestBattlefieldPositions;
        return n;
    }
    // Every marker as "x,y,name", the flag's last with a "flag " prefix.
    Lines markers() {
        // The position call comes last in the argument list, so Lua spreads its x, y and name over
        // add()'s parameters. Coordinates are rounded to three decimals and a missing name is
        // written as "nil".
        const auto all = ui().eval(
            "local out = {} local function add(prefix, x, y, name) "
            "out[#out + 1] = prefix .. string.format('%.3f,%.3f,', x, y) .. tostring(name) end "
            "for i = 1, GetNumBattlefieldPositions() do add('', GetBattlefieldPosition(i)) end "
            "for i = 1, GetNumBattlefieldFlagPositions() do add('flag ', GetBattlefieldFlagPosition(i)) end "
            "return unpack(out)");
        // A script error becomes a line of its own, so the comparison fails and shows the message.
        return all ? *all : Lines{"error: " + all.error().message};
    }
    Lines events() { return app_test::tapped_lines(ui()); }
    BattlefieldPositions& state() { return *w.res_mut<BattlefieldPositions>(); }
};

TEST(BattlefieldPositions, RequestsReachTheServerAtMostEveryFiveSeconds) {
    struct Case {
        const char* what;
        std::chrono::milliseconds gap;
        size_t second_sends;
    };
    // The two gaps sit on either side of the limit: with the first send at 30 seconds, the second
    // request comes at 34.9 or at 35 seconds.
    const Case cases[] = {
        {"4.9 seconds after the last send: dropped", std::chrono::milliseconds(4900), 0},
        {"5 seconds after: sent", std::chrono::milliseconds(5000), 1},
    };
    for (const Case& c : cases) {
        PositionsWorld t;
        t.enter_battleground();
        t.advance(std::chrono::seconds(30));
        const quarnel_fixtures::DebugLines debug;
        t.request(3);
        // This read also empties the channel, so the count after the gap holds the second request
        // alone.
        EXPECT_EQ(t.requests_sent(), 1u) << "three calls in one frame send one message";
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_battlefield_positions:"), 0u) << "sent without a word";
        t.advance(c.gap);
        t.request();
        EXPECT_EQ(t.requests_sent(), c.second_sends) << c.what;
    }

    // A drain without a call from the interface must not send on its own, even with no earlier
    // send to hold it back.
    PositionsWorld idle;
    idle.enter_battleground();
    idle.drain();
    EXPECT_EQ(idle.requests_sent(), 0u) << "no call, no request";
}

TEST(BattlefieldPositions, ARequestOutsideABattlegroundSendsNothingAndDropsTheLastAnswer) {
    PositionsWorld t;
    t.enter_battleground();
    t.answer({{kRunner, 50, 50}, {kGuard, 0, 0}});
    t.frame();
    ASSERT_EQ(t.markers().size(), 2u);
    // The guard alone has no cached name. This proves there is something in both fields for the
    // request to clear.
    ASSERT_EQ(t.state().names_awaited, std::vector<uint64_t>{kGuard});

    t.leave_battleground();
    {
        const quarnel_fixtures::DebugLines debug;
        // No frame has run since leaving, so it is the drain that must clear the answer and the
        // awaited names.
        t.request();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_battlefield_positions:"), 0u) << "dropped without a word";
    }
    EXPECT_EQ(t.requests_sent(), 0u);
    EXPECT_FALSE(t.state().last_answer);
    EXPECT_TRUE(t.state().names_awaited.empty());

    // Entering again without a new answer would bring the old markers back if the answer had been
    // kept.
    t.enter_battleground();
    t.frame();
    EXPECT_EQ(t.markers(), Lines{}) << "the next battleground starts without the old positions";
}

TEST(BattlefieldPositions, TeamMatesOutsideTheGroupAreProjectedFromTheirLivePlaceWhenStreamedIn) {
    PositionsWorld t;
    t.enter_battleground();
    // The runner's answer says (50, 50); his unit stands at engine (10, 0, 20), game (-20, -10).
    t.stream_in(kRunner, 10, 0, 20);
    // Engine (10, 0, 20) is game (-20, -10), so the runner lies at u = 110 / 200 = 0.55 and v =
    // 120 / 200 = 0.6. The guard is not streamed in and keeps the answer's (50, 50), which gives
    // 0.25 and 0.25.
    t.answer({{kSelf, 0, 0}, {kRunner, 50, 50}, {kPartyMate, 10, 10}, {kGuard, 50, 50}});
    t.frame();
    EXPECT_EQ(t.markers(), (Lines{"0.550,0.600,Runner", "0.250,0.250,nil"}))
        << "the player and his party's member are left out; the runner's live place wins";
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldMapIconScale())"), "1.5");

    struct Case {
        const char* what;
        quarnel_ui::script::worldmap::WorldMapSelection selection;
        Lines markers;
    };
    // On the continent's page the runner is at u = 510 / 1000 and v = 520 / 1000. A page that
    // cannot be found puts the markers at 0, 0 but keeps them and their names.
    const Case cases[] = {
        {"the continent's page", {.continent = 1, .zone = 0}, {"0.510,0.520,Runner", "0.450,0.450,nil"}},
        {"a zone the data does not hold", {.continent = 1, .zone = 2}, {"0.000,0.000,Runner", "0.000,0.000,nil"}},
        {"another continent's page", {.continent = 2, .zone = 0}, {"0.000,0.000,Runner", "0.000,0.000,nil"}},
    };
    for (const Case& c : cases) {
        // No new answer is sent: a change of the shown page alone must make the feed project the
        // held positions again.
        t.ui().model_mut()->world_map->selection = c.selection;
        t.frame();
        EXPECT_EQ(t.markers(), c.markers) << c.what;
    }

    (void)t.w.remove_resource<ui_world_map::WorldMapUiData>();
    // The selection is valid again, so the missing map data is the only reason left for 0, 0.
    t.ui().model_mut()->world_map->selection = {.continent = 1, .zone = 1};
    t.frame();
    EXPECT_EQ(t.markers(), (Lines{"0.000,0.000,Runner", "0.000,0.000,nil"})) << "no world map data";
}

TEST(BattlefieldPositions, ANameThatArrivesLaterIsAnnouncedOnceInTheFrameItResolves) {
    PositionsWorld t;
    t.enter_battleground();
    t.answer({{kGuard, 0, 0}, {kRunner, 0, 0}});
    (void)app_test::take_sent_kinds(t.channel.second);
    t.frame();
    // A name still on its way raises no event; the marker shows without one.
    EXPECT_EQ(t.events(), Lines{});
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second), std::vector<CK>{CK::NameQuery}) << "asked once";
    t.frame();
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second), std::vector<CK>{}) << "not asked again";
    EXPECT_EQ(t.state().names_awaited, std::vector<uint64_t>{kGuard}) << "listed once";

    // The name goes straight into the cache, standing in for the server's reply to the query.
    t.w.res_mut<names::NameCache>()->players.insert(kGuard, "Guard");
    t.frame();
    EXPECT_EQ(t.events(), Lines{"WORLD_MAP_NAME_UPDATE"});
    // Position (0, 0) is the middle of the zone: (100 - 0) / 200 = 0.5 on both axes. The markers
    // keep the order of the answer.
    EXPECT_EQ(t.markers(), (Lines{"0.500,0.500,Guard", "0.500,0.500,Runner"}));
    t.frame();
    EXPECT_EQ(t.events(), Lines{}) << "exactly once";
}

TEST(BattlefieldPositions, TheFlagCarrierShowsTheEnemysFlagByThePlayersFaction) {
    struct Case {
        const char* what;
        const char* faction_function;
        const char* flag;
    };
    // The faction text must match exactly, including its case. Whatever else the function does,
    // fail or be absent included, the flag keeps its place and loses only its name.
    const Case cases[] = {
        {"a Horde player", "function() return 'Horde' end", "flag 0.500,0.500,AllianceFlag"},
        {"an Alliance player", "function() return 'Alliance' end", "flag 0.500,0.500,HordeFlag"},
        {"a side named otherwise", "function() return 'horde' end", "flag 0.500,0.500,nil"},
        {"no side", "function() return nil end", "flag 0.500,0.500,nil"},
        {"a number", "function() return 5 end", "flag 0.500,0.500,nil"},
        {"an error", "function() error('no unit') end", "flag 0.500,0.500,nil"},
        {"no such function", "nil", "flag 0.500,0.500,nil"},
    };
    for (const Case& c : cases) {
        PositionsWorld t;
        t.enter_battleground();
        // Replaces the global in this interpreter before the answer is shown; the text "nil"
        // removes the function altogether.
        ASSERT_EQ(t.lua(std::string("UnitFactionGroup = ") + c.faction_function + " return 'ok'"), "ok");
        t.answer({}, msg::BattlefieldPosition{kCarrier, 0, 0});
        t.frame();
        EXPECT_EQ(t.markers(), Lines{c.flag}) << c.what;
    }

    PositionsWorld live;
    live.enter_battleground();
    live.stream_in(kCarrier, 10, 0, 20);
    live.answer({}, msg::BattlefieldPosition{kCarrier, 0, 0});
    live.frame();
    // The 16 characters hold the prefix and both coordinates. The name is cut off because this
    // world sets no faction function of its own. at() throws on an empty list, which fails the
    // test instead of reading past the end.
    EXPECT_EQ(live.markers().at(0).substr(0, 16), "flag 0.550,0.600") << "a streamed-in carrier is placed live";
}

TEST(BattlefieldPositions, WithoutPositionsTheEmptySetIsPushedOncePerScaleAndInterpreter) {
    PositionsWorld t;
    t.enter_battleground();
    t.answer({{kRunner, 0, 0}});
    t.frame();
    ASSERT_EQ(t.markers().size(), 1u);

    // A marker planted in the interface stays unless the feed pushes again.
    const auto planted = [&t] {
        // Written past the feed, with a scale of 7 that no map here has. If the marker is still
        // there after a frame, the feed pushed nothing.
        t.ui().set_battlefield_positions({{.name = "planted"}}, std::nullopt, 7.0f);
    };
    t.leave_battleground();
    t.frame();
    EXPECT_EQ(t.markers(), Lines{}) << "leaving pushes the empty set";
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldMapIconScale())"), "1") << "outside: map 0's scale";
    planted();
    t.frame();
    EXPECT_EQ(t.markers(), Lines{"0.000,0.000,planted"}) << "once, not every frame";

    t.enter_battleground(kOtherMap);
    // The first answer is dropped by hand, since no request was drained outside the battleground
    // to drop it. Otherwise the feed would still have the runner to show.
    t.w.res_mut<BattlefieldPositions>()->last_answer.reset();
    t.frame();
    // The scale stays 1 from outside to this map. The feed goes by what it last pushed, not by the
    // planted 7 in the interface.
    EXPECT_EQ(t.markers(), Lines{"0.000,0.000,planted"}) << "another map of the same scale: nothing new";
    t.enter_battleground(kGulch);
    t.frame();
    EXPECT_EQ(t.markers(), Lines{}) << "a new scale is pushed";
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldMapIconScale())"), "1.5");

    // Map and scale stay the same here, so the new interpreter is the only cause for another push.
    t.reload();
    planted();
    t.frame();
    EXPECT_EQ(t.markers(), Lines{}) << "a new interpreter is told again";
}

TEST(BattlefieldPositions, EnteringTheWorldForgetsTheAnswerTheNamesAndTheLastRequest) {
    PositionsWorld t;
    t.enter_battleground();
    t.advance(std::chrono::seconds(10));
    t.request();
    ASSERT_EQ(t.requests_sent(), 1u);
    t.answer({{kGuard, 0, 0}});
    t.frame();
    ASSERT_FALSE(t.state().names_awaited.empty());

    // The active battleground is left as it is, so the markers vanish because the answer is
    // forgotten, not because the player left.
    t.w.write(qnet::EnteredWorldMessage{});
    t.frame();
    EXPECT_FALSE(t.state().last_answer);
    EXPECT_TRUE(t.state().names_awaited.empty());
    EXPECT_EQ(t.markers(), Lines{});
    // This is 11 seconds on the clock, one second after the send at 10. The five-second limit
    // would drop the request if the time of the last one had survived.
    t.advance(std::chrono::seconds(1));
    t.request();
    EXPECT_EQ(t.requests_sent(), 1u) << "the last request is forgotten";
}

}  // namespace
}  // namespace quarnel_app::ui_battlefield_positions
