// The character list's instrument runs in scripted frames on a set clock: what their variables
// read as, when each acts, what it asks of the roster, the layers and the network, and how the
// phased runs end.
#include "quarnel_app/screens/char_select/runs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::char_select {
namespace {

using char_select::ClientState;
using Vars = std::vector<std::pair<std::string, std::string>>;

TEST(SelectRuns, VariablesReadAsTheirDefaultsWhenTheyAreNoNumbers) {
    struct Number {
        const char* text;
        std::optional<double> value;
    };
    const Number numbers[] = {
        {"8", 8},      {"+1.5", 1.5},     {"-2", -2},  {".5", 0.5},      {"1e2", 100},  {"1e400", INFINITY},
        {"1e-400", 0}, {"inf", INFINITY}, {"-Infinity", -INFINITY},     {" 8", {}},    {"8 ", {}},
        {"", {}},      {"abc", {}},       {"1e", {}},  {"0x10", {}},     {"+-1", {}},   {"nan(1)", {}},
    };
    for (const Number& n : numbers) EXPECT_EQ(runs::decimal(n.text), n.value) << n.text;
    EXPECT_TRUE(std::isnan(*runs::decimal("NaN")));

    struct Delay {
        std::optional<std::string> value;
        double seconds;
    };
    const Delay delays[] = {{{}, 8}, {"abc", 8}, {" 3", 8}, {"3", 3}, {"0.25", 0.25}};
    for (const Delay& d : delays) EXPECT_EQ(runs::shot_delay(d.value), d.seconds) << d.value.value_or("unset");

    struct Walk {
        std::optional<std::string> value;
        double dwell;
        std::optional<double> entry;
    };
    const Walk walks[] = {
        {{}, INFINITY, {}}, {"inf", INFINITY, {}}, {"2", 2, {}},     {" 2 : 5 ", 2, 5},  {"2:5:7", 2, {}},
        {"abc", 3, {}},     {"abc:5", 3, 5},       {":5", 3, 5},     {"2:", 2, {}},      {"2:soon", 2, {}},
    };
    for (const Walk& w : walks)
        EXPECT_EQ(runs::walk_setting(w.value), (runs::WalkSetting{w.dwell, w.entry})) << w.value.value_or("unset");
}

Character named(uint64_t guid, std::string name) {
    Character c;
    c.guid = guid;
    c.name = std::move(name);
    c.race = 2;
    c.class_ = 1;
    return c;
}

// The character plug-in over a set clock, its list's instrument runs in their chain, the request
// channels recorded and a per-user folder of its own. It starts in `initial` at time 0.
struct SelectRuns {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env;
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<net::CharRequest>, engine::Receiver<net::CharRequest>> picks =
        engine::unbounded<net::CharRequest>();
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> commands =
        engine::unbounded<net::ClientCommand>();
    // What the runs asked of the application, gathered every frame.
    std::vector<uint8_t> exits;
    size_t closes = 0;
    double now = 0;

    static Vars with_home(Vars vars, const quarnel_app_test::TempDir& home) {
        vars.emplace_back("QUARNEL_HOME", home.str());
        return vars;
    }
    explicit SelectRuns(Vars vars, ClientState initial = ClientState::CharSelect) : env(with_home(std::move(vars), home)) {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(net::CharPick{picks.first});
        w.insert_resource(net::NetCommands{commands.first});
        CharSelectPlugin plugin;
        plugin.initial = initial;
        app.add_plugin(plugin);
        app.add_systems(engine::Update,
                        engine::group(engine::system<&runs::debug_select_dialog>("t::debug_select_dialog"),
                                      engine::system<&runs::debug_select_addons>("t::debug_select_addons"),
                                      engine::system<&runs::debug_select_walk>("t::debug_select_walk"),
                                      engine::system<&runs::debug_select_shot>("t::debug_select_shot"))
                            .chain()
                            .run_if(engine::in_state(ClientState::CharSelect)));
        app.add_systems(engine::Last,
                        engine::system("t::collect", [this](engine::MessageReader<engine::AppExit> e,
                                                            engine::MessageReader<engine::platform::WindowCloseRequested> c) {
                            for (const engine::AppExit* m : e.read()) exits.push_back(m->code);
                            closes += c.read().size();
                        }));
        app.update();
    }
    std::vector<uint8_t> take_exits() { return std::exchange(exits, {}); }
    size_t take_closes() { return std::exchange(closes, 0); }
    void seat_player() {
        player::Player p;
        p.inactive = false;
        w.insert_resource(std::move(p));
    }
    Roster& roster() { return *w.res_mut<Roster>(); }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
    // One frame at time t.
    void at(double t) {
        now = t;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(t));
        app.update();
    }
    // Frames a quarter second apart up to time t, calling `each` after every one.
    template <class F>
    void until(double t, F each) {
        while (now + 0.25 <= t + 1e-9) {
            at(now + 0.25);
            each();
        }
    }
    void until(double t) {
        until(t, [] {});
    }
    void go(ClientState s) {
        w.res_mut<engine::NextState<ClientState>>()->set(s);
        at(now + 0.25);
    }
    std::vector<net::CharRequest> sent_picks() {
        std::vector<net::CharRequest> out;
        while (auto r = picks.second.try_recv()) out.push_back(std::move(*r));
        return out;
    }
    std::vector<net::ClientCommand> sent_commands() {
        std::vector<net::ClientCommand> out;
        while (auto r = commands.second.try_recv()) out.push_back(std::move(*r));
        return out;
    }
    size_t shots() { return w.query<const engine::Screenshot&>().count(); }
};

// The walk selects a row per dwell from the first frame with a list and, given an entry delay,
// enters the world with the last row that much later; without a finite dwell it stays idle.
TEST(SelectRuns, TheWalkStepsThroughTheRowsAndEntersOnlyWithAnEntryDelay) {
    struct Step {
        double at;
        size_t row;
    };
    struct Case {
        std::optional<std::string> walk;
        std::vector<Step> steps;
        std::optional<double> entered_at;
    };
    const Case cases[] = {
        {"2", {{3.25, 0}, {5.25, 1}, {7.25, 2}}, {}},
        {"2:5", {{3.25, 0}, {5.25, 1}, {7.25, 2}}, 12.25},
        {"inf", {}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::string what = c.walk.value_or("unset");
        SelectRuns t(c.walk ? Vars{{"QUARNEL_CHARSELECT_WALK", *c.walk}} : Vars{});
        t.until(1);
        // The list shows up in the frame at 1.25 s, with its first row already selected by the
        // roster policy.
        t.roster().characters = {named(11, "Ann"), named(12, "Bob"), named(13, "Cyd")};
        t.roster().selected = 0;
        std::vector<Step> seen;
        std::optional<double> entered;
        uint64_t revision = t.roster().revision;
        t.until(20, [&] {
            if (t.roster().revision != revision) seen.push_back({t.now, *t.roster().selected});
            revision = t.roster().revision;
            for (const net::CharRequest& r : t.sent_picks()) {
                EXPECT_EQ(r.kind, net::CharRequest::Kind::Login) << what;
                EXPECT_EQ(r.guid, 13u) << what;
                EXPECT_FALSE(entered) << what;
                entered = t.now;
            }
        });
        ASSERT_EQ(seen.size(), c.steps.size()) << what;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_DOUBLE_EQ(seen[i].at, c.steps[i].at) << what << " step " << i;
            EXPECT_EQ(seen[i].row, c.steps[i].row) << what << " step " << i;
        }
        EXPECT_EQ(entered, c.entered_at) << what;
        if (c.entered_at) {
            EXPECT_GE(quarnel_fixtures::log_lines_with("char select: WALK t=12.250 → ENTER WORLD as Cyd"), 1u);
        }
        EXPECT_EQ(t.roster().pending, c.entered_at ? std::optional<uint64_t>(13) : std::nullopt) << what;
    }
}

// One picture per run, its delay counted from the latest entry into the list.
TEST(SelectRuns, ThePictureIsAskedForOnceAfterTheDelaySinceTheLatestEntry) {
    struct Case {
        Vars vars;
        std::optional<double> shot_at;
    };
    const Case cases[] = {
        {{{"QUARNEL_CHARSELECT_SHOT_OUT", "/tmp/x.png"}, {"QUARNEL_CHARSELECT_SHOT_AT", "abc"}}, 9},
        {{{"QUARNEL_CHARSELECT_SHOT_OUT", "/tmp/x.png"}}, 9},
        {{{"QUARNEL_CHARSELECT_SHOT_OUT", "/tmp/x.png"}, {"QUARNEL_CHARSELECT_SHOT_AT", "2.5"}}, 3.5},
        {{{"QUARNEL_CHARSELECT_SHOT_AT", "2.5"}}, {}},
    };
    for (const Case& c : cases) {
        SelectRuns t(c.vars);  // entered at 0 s, left at 0.75 s and entered again at 1 s
        t.until(0.5);
        t.go(ClientState::InWorld);
        t.go(ClientState::CharSelect);
        std::optional<double> shot;
        t.until(20, [&] {
            if (!shot && t.shots() > 0) shot = t.now;
        });
        EXPECT_EQ(shot, c.shot_at) << c.vars.size();
        EXPECT_LE(t.shots(), 1u);
    }
}

// The addon list and the delete confirmation open 4 s after entering, once there is something to
// open them for, as their buttons open them; the typed word goes into the confirmation.
TEST(SelectRuns, TheAddonAndDialogRunsOpenTheirLayersFourSecondsAfterEntry) {
    SelectRuns t(Vars{{"QUARNEL_CHARSELECT_ADDONS", ""}, {"QUARNEL_CHARSELECT_DIALOG", "DELETE"}});
    t.until(3.75);
    auto* panel = t.w.res<addons::AddonsPanel>();
    auto* dialog = t.w.res<delete_dialog::DeleteDialog>();
    // Without a list at 4 s, both wait.
    t.until(5);
    EXPECT_FALSE(panel->open);
    EXPECT_FALSE(dialog->open);
    t.roster().characters = {named(11, "Ann"), named(12, "Bob")};
    t.until(5.25);
    EXPECT_TRUE(panel->open);
    EXPECT_EQ(panel->characters, (std::vector<std::string>{"Ann", "Bob"}));
    // The confirmation needs a selected row.
    EXPECT_FALSE(dialog->open);
    t.roster().selected = 1;
    t.until(5.5);
    ASSERT_TRUE(dialog->open);
    ASSERT_TRUE(dialog->target);
    EXPECT_EQ(dialog->target->guid, 12u);
    EXPECT_EQ(dialog->edit.text, "DELETE");
    // Closed again, neither comes back.
    t.w.res_mut<addons::AddonsPanel>()->close();
    t.w.res_mut<delete_dialog::DeleteDialog>()->close();
    t.until(10);
    EXPECT_FALSE(panel->open);
    EXPECT_FALSE(dialog->open);
}

// In the world: lingers, logs out, waits for the list, re-enters with the first row, reports and
// closes the window (or exits without one); an empty list skips the re-entry; a logout without an
// answer is waited for without end.
TEST(SelectRuns, TheLogoutRunLeavesAndReentersTheWorldThenCloses) {
    SelectRuns t({{"QUARNEL_LOGOUT_SMOKE", "1"}}, ClientState::InWorld);
    player::Player player;
    player.inactive = true;
    t.w.insert_resource(player);
    t.w.insert_resource(quarnel_world::terrain::TerrainStreamer{});
    t.w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    t.until(2);
    EXPECT_TRUE(t.sent_commands().empty());
    t.w.res_mut<player::Player>()->inactive = false;  // placed at 2.25 s
    t.until(5.25);
    EXPECT_TRUE(t.sent_commands().empty());
    t.until(5.5);
    const auto logout = t.sent_commands();
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].kind(), net::ClientCommandKind::Logout);

    t.roster().characters = {named(11, "Ann"), named(12, "Bob")};
    t.w.write(net::LoggedOutMessage{});
    t.until(6);
    EXPECT_EQ(t.state(), ClientState::CharSelect);
    t.until(9.75);
    EXPECT_TRUE(t.sent_picks().empty());
    t.until(10.5);
    const auto login = t.sent_picks();
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].guid, 11u);
    EXPECT_EQ(t.roster().pending, 11u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("logout-smoke: 0 tiles resident after the release (must be 0)"), 1u);

    t.w.res_mut<player::Player>()->rooted = true;
    t.w.write(net::EnteredWorldMessage{});
    t.until(13.5);
    EXPECT_EQ(t.take_closes(), 0u);
    t.until(16);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("re-entered — 0 tiles resident, suppressors: root, done"), 1u);
    EXPECT_EQ(t.take_closes(), 1u);
    t.until(40);
    EXPECT_EQ(t.take_closes(), 0u);
    EXPECT_TRUE(t.take_exits().empty());

    // With an empty list, and no window, the run ends with success after the list's lingering.
    SelectRuns empty({{"QUARNEL_LOGOUT_SMOKE", ""}}, ClientState::InWorld);
    empty.seat_player();
    empty.until(4);
    EXPECT_EQ(empty.sent_commands().size(), 1u);
    empty.w.write(net::LoggedOutMessage{});
    empty.until(10);
    EXPECT_TRUE(empty.sent_picks().empty());
    EXPECT_GE(quarnel_fixtures::log_lines_with("logout-smoke: empty roster — cannot test re-entry"), 1u);
    EXPECT_EQ(empty.take_exits(), std::vector<uint8_t>{0});
    EXPECT_EQ(empty.take_closes(), 0u);

    // A server that never answers the logout leaves the run waiting for it, however long; a logout
    // the network does not take (its channel closed) is dropped without a word and waited for alike.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        SelectRuns silent({{"QUARNEL_LOGOUT_SMOKE", ""}}, ClientState::InWorld);
        if (closed) silent.w.insert_resource(net::NetCommands{engine::unbounded<net::ClientCommand>().first});
        silent.seat_player();
        engine::log::clear_recent();
        silent.until(300);
        EXPECT_EQ(silent.sent_commands().size(), closed ? 0u : 1u);
        EXPECT_TRUE(silent.take_exits().empty());
        EXPECT_EQ(silent.take_closes(), 0u);
        EXPECT_EQ(quarnel_fixtures::log_texts(),
                  (std::vector<std::string>{"logout-smoke: seated in world — lingering", "logout-smoke: requesting logout"}));
        silent.w.write(net::LoggedOutMessage{});
        silent.until(301);
        EXPECT_EQ(silent.state(), ClientState::CharSelect);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("logout-smoke: back at character select — lingering"), 1u);
    }
}

// Into creation from a non-empty list, back after 1.5 s, and out 1.5 s later; an empty list waits.
TEST(SelectRuns, TheRoundTripGoesToCreationAndBackThenExits) {
    SelectRuns t(Vars{{"QUARNEL_GLUE_ROUNDTRIP", ""}});
    t.until(5);
    EXPECT_EQ(t.state(), ClientState::CharSelect);
    t.roster().characters = {named(11, "Ann")};
    std::vector<std::pair<double, ClientState>> moves;
    ClientState last = t.state();
    std::optional<double> exited;
    t.until(12, [&] {
        if (t.state() != last) moves.emplace_back(t.now, last = t.state());
        for (const uint8_t code : t.take_exits()) {
            EXPECT_EQ(code, 0);
            EXPECT_FALSE(exited);
            exited = t.now;
        }
    });
    const std::vector<std::pair<double, ClientState>> expected = {{5.5, ClientState::CharCreate},
                                                                  {7.25, ClientState::CharSelect}};
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(exited, 8.75);
}

}  // namespace
}  // namespace quarnel_app::char_select
