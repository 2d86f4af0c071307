// The battleground score board over a real script host and a stepped engine clock: the rows of the
// server's score log once every name is known, with race, class and side from the traits stored
// with the names; the battleground's statistic values and columns; the running time;
// "UPDATE_BATTLEFIELD_SCORE" once per new board or in-progress status; the score requests at most
// every five seconds and the leave requests reaching the server; the end of the session.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_battlefield_score/board.hpp"
#include "quarnel_app/interface/ui_battlefield_score/feed.hpp"
#include "quarnel_app/interface/ui_battlefield_score/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield_score/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_battlefield_score {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
namespace wsu = quarnel_formats::world_state_ui;
using CK = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;

// The orc and the gnome have names and traits in the fixture's cache. The stranger has neither,
// and one row of his holds back the whole board.
constexpr uint64_t kOrc = 0x21, kGnome = 0x22, kStranger = 0x23;
// Two battlegrounds, so that a column belonging to one can be seen to stay out of the other.
constexpr uint32_t kGulch = 489, kBasin = 529;

// The five values are, in order, the one shown as rank, then killing blows, honorable kills,
// deaths and bonus honor.
msg::PvpLogRow log_row(uint64_t player, std::array<uint32_t, 5> values, std::vector<uint32_t> statistics = {}) {
    return {player, values, std::move(statistics)};
}

// A log of a battle still running, with two known players. The orc's row carries two statistics
// and the gnome's none, so padding with zeros shows on the board.
msg::PvpLogData two_rows() {
    msg::PvpLogData log;
    log.rows = {log_row(kOrc, {3, 9, 20, 1, 300}, {2, 1}), log_row(kGnome, {0, 4, 10, 5, 100})};
    return log;
}

// Icon and tooltip are built from the text, so a column in a test's output shows which row it came
// from.
wsu::WorldStateUiRow state_row(uint32_t map, uint32_t type, std::string text) {
    wsu::WorldStateUiRow row;
    row.map_id = map;
    row.display_type = type;
    row.icon = "Interface\\" + text;
    row.text = text;
    row.tooltip = text + " tip";
    return row;
}

// The world reference and the systems depend on the members declared before them, so the order
// matters. The receiving end of the command channel stays here for sent() to read.
struct ScoreWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    ScoreWorld() {
        app.add_plugin(BattlefieldScorePlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(engine::FrameTime{});
        w.init_resource<ui_dialog_verbs::BattlefieldQueue>();
        auto& names = w.init_resource<names::NameCache>();
        // Race, class and side on the board come from these stored traits; the score log itself
        // carries only the guid and numbers.
        names.insert_player(kOrc, "Grash", names::PlayerTraits{.race = 2, .class_ = 1, .gender = 0});
        names.insert_player(kGnome, "Fizz", names::PlayerTraits{.race = 7, .class_ = 8, .gender = 1});
        world_state_ui::WorldStateUiRes states;
        // The rows cover the choices for a column: every map, another battleground, the right
        // battleground with the wrong type, and the right one with type 2. In the gulch that
        // leaves rows 1 and 4, in the basin rows 1 and 2.
        states.catalog.list = {{1, state_row(wsu::kEveryMap, 2, "Flags")},
                               {2, state_row(kBasin, 2, "Bases")},
                               {3, state_row(kGulch, 0, "Score")},
                               {4, state_row(kGulch, 2, "Captures")}};
        w.insert_resource(std::move(states));
        reload();
    }
    // Also called midway by a test, to check that the board is handed to an interpreter that has
    // never seen it.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    std::string lua(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    ui_dialog_verbs::BattlefieldQueue& queue() { return *w.res_mut<ui_dialog_verbs::BattlefieldQueue>(); }
    void enter(uint32_t map) { queue().active = {{0, map}}; }
    // Goes through the session's event dispatch, as a log from the server would. The interface
    // sees it at the next frame() at the earliest.
    void send_log(msg::PvpLogData log) {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(ev::SessionEventKind::PvpLogData, std::move(log));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Dispatches the disconnect event, so the clean-up under test is what the registered handlers
    // do, without a frame.
    void session_end() {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(ev::SessionEventKind::Disconnected);
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Feeding the board and draining the interface's requests are separate steps; neither moves
    // the clock.
    void frame() { systems.run<&feed_battlefield_score>("feed_battlefield_score"); }
    void drain() { systems.run<&drain_battlefield_score>("drain_battlefield_score"); }
    void advance(std::chrono::milliseconds step) { w.res_mut<engine::FrameTime>()->advance_by(step); }
    Lines events() { return app_test::tapped_lines(ui()); }
    // Takes the commands out of the channel, so a second read returns only what was sent in
    // between.
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    // The debug text is compared in place of the kind alone, so the command's payload, such as the
    // map to leave, is checked too.
    Lines sent_lines() {
        Lines out;
        for (const auto& c : sent()) out.push_back(c.debug());
        return out;
    }
    // The board as the interface reads it, one row a line in its display order.
    Lines board() {
        // The nine values are turned to text one by one, because race and class can be nil and
        // table.concat fails on a nil entry. The statistics are always eight numbers and need no
        // such step.
        const auto all = ui().eval(
            "local out = {} for i = 1, GetNumBattlefieldScores() do "
            "local values = {GetBattlefieldScore(i)} for k = 1, 9 do values[k] = tostring(values[k]) end "
            "local stats = {} for s = 1, 8 do stats[s] = GetBattlefieldStatData(i, s) end "
            "out[i] = table.concat(values, ',') .. ' | ' .. table.concat(stats, ',') end "
            "return unpack(out)");
        return all ? *all : Lines{"error: " + all.error().message};
    }
};

TEST(BattlefieldScoreRows, ShowTheLogRowWithTheTraitsStoredWithTheName) {
    struct Case {
        const char* what;
        std::optional<names::PlayerTraits> traits;
        std::vector<uint32_t> statistics;
        uint32_t first_counter;
        std::optional<std::string> race, class_name;
        int32_t faction;
        std::array<uint32_t, 8> stats;
        int32_t rank;
    };
    // The side is 0 for Horde, 1 for Alliance and -1 for neither. Names and side are looked up
    // separately: race 9 has a side but no name. Missing statistics are filled with zeros, and a
    // first counter too large for a signed rank stops at the largest int32 instead of turning
    // negative.
    const Case cases[] = {
        {"an orc warrior", names::PlayerTraits{2, 1, 0}, {5, 6, 7}, 14, "Orc", "Warrior", 0, {5, 6, 7, 0, 0, 0, 0, 0}, 14},
        {"a night elf druid", names::PlayerTraits{4, 11, 1}, {}, 0, "Night Elf", "Druid", 1, {}, 0},
        {"race 9: Alliance without a race name", names::PlayerTraits{9, 2, 0}, {}, 0, std::nullopt, "Paladin", 1, {}, 0},
        {"class 6: no class name", names::PlayerTraits{5, 6, 0}, {}, 0, "Undead", std::nullopt, 0, {}, 0},
        {"class 10: no class name", names::PlayerTraits{6, 10, 0}, {}, 0, "Tauren", std::nullopt, 0, {}, 0},
        {"race 12: neither side", names::PlayerTraits{12, 3, 0}, {}, 0, std::nullopt, "Hunter", -1, {}, 0},
        {"no traits stored", std::nullopt, {}, 0, std::nullopt, std::nullopt, -1, {}, 0},
        {"twelve statistics: the first eight", names::PlayerTraits{1, 4, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         0, "Human", "Rogue", 1, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"the largest first counter", names::PlayerTraits{3, 5, 0}, {}, std::numeric_limits<uint32_t>::max(), "Dwarf",
         "Priest", 1, {}, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        // Calls the conversion directly, without a world or interpreter, so the unset race and
        // class can be told from empty text.
        const auto row = score_row(log_row(kOrc, {c.first_counter, 11, 12, 13, 14}, c.statistics), "Name", c.traits);
        EXPECT_EQ(row.name, "Name") << c.what;
        EXPECT_EQ(row.race, c.race) << c.what;
        EXPECT_EQ(row.class_name, c.class_name) << c.what;
        EXPECT_EQ(row.faction, c.faction) << c.what;
        EXPECT_EQ(row.stats, c.stats) << c.what;
        EXPECT_EQ(row.rank, c.rank) << c.what;
        // Four different numbers, so two swapped counters would be noticed.
        EXPECT_EQ((std::array{row.killing_blows, row.honorable_kills, row.deaths, row.bonus_honor}),
                  (std::array<uint32_t, 4>{11, 12, 13, 14}))
            << c.what;
    }
}

TEST(BattlefieldScoreboard, TheBoardWaitsForEveryNameThenShowsOnce) {
    ScoreWorld t;
    t.enter(kGulch);
    msg::PvpLogData log = two_rows();
    // The unknown player comes last, after two rows that could already be shown, to prove that no
    // partial board goes out.
    log.rows.push_back(log_row(kStranger, {0, 1, 0, 0, 0}));
    t.send_log(log);
    t.frame();
    EXPECT_EQ(t.events(), Lines{}) << "one missing name delays the whole board";
    EXPECT_EQ(t.board(), Lines{});
    // Only the kinds are compared; the two known players must cause no query.
    std::vector<CK> kinds;
    for (const auto& c : t.sent()) kinds.push_back(c.kind());
    EXPECT_EQ(kinds, std::vector<CK>{CK::NameQuery}) << "the missing name is asked once";
    t.frame();
    EXPECT_EQ(t.sent().size(), 0u);

    // The name arrives without traits. That is enough to release the board; the row then shows
    // side -1 and nil for race and class.
    t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Wanderer", std::nullopt);
    t.frame();
    EXPECT_EQ(t.events(), Lines{"UPDATE_BATTLEFIELD_SCORE"});
    // After the name come killing blows, honorable kills, deaths, bonus honor, side, rank, race
    // and class. The log's leading 3 for Grash therefore appears in seventh place.
    EXPECT_EQ(t.board(), (Lines{"Grash,9,20,1,300,0,3,Orc,Warrior | 2,1,0,0,0,0,0,0",
                                "Fizz,4,10,5,100,1,0,Gnome,Mage | 0,0,0,0,0,0,0,0",
                                "Wanderer,1,0,0,0,-1,0,nil,nil | 0,0,0,0,0,0,0,0"}));
    EXPECT_EQ(t.lua("local out = {} for i = 1, GetNumBattlefieldStats() do "
                    "out[i] = table.concat({GetBattlefieldStatInfo(i)}, '/') end return table.concat(out, ';')"),
              "Flags/Interface\\Flags/Flags tip;Captures/Interface\\Captures/Captures tip")
        << "the columns of every map and of this battleground whose type is 2, in table order";
    // The log is not marked finished yet, so there is no winner to report.
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldWinner())"), "nil");

    t.frame();
    // An equal log is a fresh message but not a new board, so it must not raise the event again.
    t.send_log(log);
    t.frame();
    EXPECT_EQ(t.events(), Lines{}) << "the same log again fires nothing";
    msg::BattlefieldStatus running;
    running.map = kGulch;
    // Status 3 is the in-progress status. Applying it to the queue is what lets the unchanged log
    // fire once more; the frame after that shows the effect is used up.
    running.status = 3;
    running.running_times = std::pair{0u, 1000u};
    t.queue().apply(running, ui_dialog_verbs::Clock::now());
    t.send_log(log);
    t.frame();
    EXPECT_EQ(t.events(), Lines{"UPDATE_BATTLEFIELD_SCORE"}) << "unless an in-progress status arrived";
    t.frame();
    EXPECT_EQ(t.events(), Lines{});

    // Only the result changes and the rows stay the same, yet this counts as a new board.
    log.finished = true;
    log.winner = 1;
    t.send_log(log);
    t.frame();
    EXPECT_EQ(t.events(), Lines{"UPDATE_BATTLEFIELD_SCORE"});
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldWinner())"), "1");

    // No log is sent after the reload: the feed must hand the board it holds to the new
    // interpreter.
    t.reload();
    t.frame();
    EXPECT_EQ(t.events(), Lines{"UPDATE_BATTLEFIELD_SCORE"}) << "a new interpreter gets the board";
    EXPECT_EQ(t.board().size(), 3u);
}

TEST(BattlefieldScoreboard, StatisticColumnsBelongToTheActiveBattlegroundAndTheTable) {
    struct Case {
        const char* what;
        std::optional<uint32_t> map;
        bool table;
        std::string columns;
    };
    // The columns need both an active battleground and the table. The rows need neither, which is
    // why each case still expects two of them.
    const Case cases[] = {
        {"the basin", kBasin, true, "Flags;Bases"},
        {"outside a battleground", std::nullopt, true, ""},
        {"without the world-state table", kGulch, false, ""},
    };
    for (const Case& c : cases) {
        ScoreWorld t;
        if (c.map) t.enter(*c.map);
        if (!c.table) (void)t.w.remove_resource<world_state_ui::WorldStateUiRes>();
        t.send_log(two_rows());
        t.frame();
        // The inner parentheses cut the call down to its first result, the column's text.
        EXPECT_EQ(t.lua("local out = {} for i = 1, GetNumBattlefieldStats() do "
                        "out[i] = (GetBattlefieldStatInfo(i)) end return table.concat(out, ';')"),
                  c.columns)
            << c.what;
        EXPECT_EQ(t.board().size(), 2u) << c.what;
    }
}

TEST(BattlefieldScoreboard, TheRunningTimeGrowsFromTheServersTimeEveryFrame) {
    ScoreWorld t;
    t.frame();
    EXPECT_EQ(t.lua("return tostring(GetBattlefieldInstanceRunTime())"), "0") << "no battle running";
    // The pair is the moment the server's time arrived and that time itself. Arrival two seconds
    // ago with 60000 ms gives at least 62000 now.
    t.queue().run_clock = std::pair{ui_dialog_verbs::Clock::now() - std::chrono::seconds(2),
                                    ui_dialog_verbs::Clock::duration(std::chrono::milliseconds(60000))};
    t.frame();
    const std::string shown = t.lua("return tostring(GetBattlefieldInstanceRunTime())");
    const int64_t ms = std::stoll(shown);
    EXPECT_GE(ms, 62000) << "the server's time plus the time since it came";
    // This clock is the real one, not the stepped engine time, so the exact value depends on how
    // fast the test runs. The bound leaves ten seconds of slack.
    EXPECT_LT(ms, 72000);
    EXPECT_EQ(t.events(), Lines{}) << "a running timer fires nothing";
}

TEST(BattlefieldScoreboard, ScoreRequestsGoOutAtMostEveryFiveSecondsAndLeaveRequestsOnce) {
    ScoreWorld t;
    const quarnel_fixtures::DebugLines debug;
    // Drains after its calls, so separate uses stand for separate frames.
    const auto request = [&t](int calls) {
        for (int i = 0; i < calls; ++i) ASSERT_EQ(t.lua("RequestBattlefieldScoreData() return 'ok'"), "ok");
        t.drain();
    };
    // Takes everything sent so far, so each count starts from the previous one.
    const auto count = [&t](CK kind) {
        size_t n = 0;
        for (const auto& c : t.sent()) n += c.kind() == kind;
        return n;
    };
    // On the clock the calls come at 60, 60.4, 60.9, 64.9 and 65 seconds. The first and the last
    // are sent.
    t.advance(std::chrono::seconds(60));
    request(1);
    t.advance(std::chrono::milliseconds(400));
    request(1);
    t.advance(std::chrono::milliseconds(500));
    request(1);
    EXPECT_EQ(count(CK::RequestBattlefieldScoreData), 1u) << "three calls within one second send one message";
    t.advance(std::chrono::milliseconds(4000));
    request(1);
    EXPECT_EQ(count(CK::RequestBattlefieldScoreData), 0u) << "4.9 seconds after the send: dropped";
    // Only 0.1 seconds have passed since the dropped call at 64.9. The limit runs from the last
    // send, so a dropped request does not start the wait again.
    t.advance(std::chrono::milliseconds(100));
    request(1);
    EXPECT_EQ(count(CK::RequestBattlefieldScoreData), 1u) << "5 seconds after the send: sent";

    // The interface leaves only a battleground that has ended.
    msg::PvpLogData ended = two_rows();
    ended.finished = true;
    ended.winner = 0;
    t.enter(kGulch);
    t.send_log(ended);
    // The frame is needed before leaving: it brings the finished board to the interpreter, which
    // decides whether a leave request is accepted.
    t.frame();
    // Two calls before one drain must end in a single message.
    ASSERT_EQ(t.lua("LeaveBattlefield() LeaveBattlefield() return 'ok'"), "ok");
    t.drain();
    EXPECT_EQ(t.sent_lines(), Lines{qnet::ClientCommand::make<CK::LeaveBattlefield>(kGulch).debug()})
        << "one leave request for the battleground's map";
    // No frame runs after this, so the interpreter still holds the ended board and accepts the
    // call, while the drain finds no active map.
    t.queue().active.reset();
    ASSERT_EQ(t.lua("LeaveBattlefield() return 'ok'"), "ok");
    t.drain();
    EXPECT_EQ(t.sent_lines(), Lines{qnet::ClientCommand::make<CK::LeaveBattlefield>(0u).debug()}) << "outside: map 0";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_battlefield_score: "), 0u) << "requests, leaves and rows go without a word";
}

TEST(BattlefieldScoreboard, TheEndOfTheSessionDropsTheLogAndTheLastRequest) {
    ScoreWorld t;
    t.advance(std::chrono::seconds(60));
    ASSERT_EQ(t.lua("RequestBattlefieldScoreData() return 'ok'"), "ok");
    t.drain();
    t.send_log(two_rows());
    t.session_end();
    // Checked before any frame, so the log must be gone as soon as the disconnect is dispatched.
    EXPECT_FALSE(t.w.res<BattlefieldScoreboard>()->log);
    // The log was never shown before the session ended, so an event here would mean that it
    // outlived the session.
    t.frame();
    EXPECT_EQ(t.events(), Lines{});
    (void)t.sent();
    // The clock has not moved since the first request. Without the reset this one would fall at
    // zero seconds after the last send and be dropped.
    ASSERT_EQ(t.lua("RequestBattlefieldScoreData() return 'ok'"), "ok");
    t.drain();
    EXPECT_EQ(t.sent().size(), 1u) << "a new session asks at once";
}

}  // namespace
}  // namespace quarnel_app::ui_battlefield_score
