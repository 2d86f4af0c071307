/*
 * Checks how the program starts, partly by calling single steps in this process and partly by full
 * starts in a forked child. The child runs the real entry point with an extra step that writes
 * facts about the assembled application to a file and later makes the loop exit with status 5. The
 * parent waits for it, then compares its status, its two output streams and the facts, which are
 * plain lines of text. Settings reach the code through scoped environments, and temporary home
 * folders keep the runs apart.
 */
#include "quarnel_app/lib.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gizmos.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/arena/skarrow/no_install.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/bgwin.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace lib_test {
namespace {

using namespace quarnel_app;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;
using engine::platform::PresentMode;
using engine::platform::WindowLevel;
using engine::platform::WindowMode;
using Vars = std::vector<std::pair<std::string, std::string>>;

// A fixed identity, so that the launches do not depend on how the test binary itself was built.
BuildId build() { return {"0.0.1", "v0.0.1-0-gabcdef1", std::string(40, 'a'), "abcdef1", "2026-12-04", "release", "", false}; }

TEST(Launch, ListingRunsEndAtOnceWithoutRunningAnything) {
    struct Case {
        Vars env;
        bool listing;
    };
    // The report variable counts by being present, even when empty, but not when its value is no
    // valid UTF-8. The other two need exactly "list": a capital letter, a trailing space or an
    // extra letter makes it an ordinary run.
    const Case cases[] = {
        {{{"QUARNEL_HOVER_LOG_REPORT", ""}}, true}, {{{"QUARNEL_CAPTURE", "list"}}, true},  {{{"QUARNEL_PROBE", "list"}}, true},
        {{{"QUARNEL_CAPTURE", "List"}}, false},     {{{"QUARNEL_CAPTURE", "list "}}, false}, {{{"QUARNEL_PROBE", "lists"}}, false},
        {{{"QUARNEL_HOVER_LOG_REPORT", "\xff"}}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        EXPECT_EQ(listing_run(), c.listing) << c.env.size();
        if (c.listing) {
            // The callback only notes that it was called. A listing run must return 0 without
            // reaching it and without printing anything.
            bool ran = false;
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(launch(build(), [&ran](engine::App&) { ran = true; }), 0);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
            EXPECT_FALSE(ran);
        }
    }
}

// The capture run's writes land in the environment, and a write the platform refuses stops the
// program rather than letting the run go on with clutter and parked rigs.
TEST(Launch, CaptureEnvironmentIsWrittenOrTheProgramStops) {
    {
        // Both variables start with a value to show the difference: the clutter density is
        // overwritten whatever it was, 5 becoming 0, while the animation switch keeps the 7 it was
        // given.
        engine::env::ScopedEnv env({{"QUARNEL_CLUTTER_DENSITY", "5"}, {"QUARNEL_NO_ANIM_LOD", "7"}});
        prepare_capture_environment();
        EXPECT_EQ(engine::env::var("QUARNEL_CLUTTER_DENSITY"), "0");
        EXPECT_EQ(engine::env::var("QUARNEL_NO_ANIM_LOD"), "7");
    }
    {
        // With the animation switch absent, the capture run fills in 1 itself.
        engine::env::ScopedEnv env({});
        prepare_capture_environment();
        EXPECT_EQ(engine::env::var("QUARNEL_NO_ANIM_LOD"), "1");
    }
    // The threadsafe style starts the test binary afresh for the death check instead of only
    // forking, so threads left by other tests cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The setter reports nothing back, so a refused write shows only in that the variable still
    // reads as absent. The clutter density is the variable named in the message. The source is
    // swapped in the process that dies, so this one keeps its environment.
    EXPECT_DEATH(
        {
            // An environment that takes no writes, as a platform that refuses them.
            engine::env::exchange_source(engine::env::Source{[](std::string_view) { return std::optional<std::string>(); },
                                                             [](std::string_view, std::string_view) {}});
            prepare_capture_environment();
        },
        "cannot set the environment variable QUARNEL_CLUTTER_DENSITY");
}

TEST(Launch, ModeFollowsTheEntryPointAndQuarnelSkarrow) {
    struct Case {
        Vars env;
        bool flag;
        bool arena;
    };
    // The variable counts by presence, so even "0" turns the arena on. The flag of the entry point
    // is enough by itself, whatever the variable holds.
    const Case cases[] = {
        {{}, false, false},
        {{{"QUARNEL_SKARROW", ""}}, false, true},
        {{{"QUARNEL_SKARROW", "0"}}, false, true},
        {{{"QUARNEL_SKARROW", "\xff"}}, false, false},  // not UTF-8: as if absent
        {{}, true, true},
        {{{"QUARNEL_SKARROW", "\xff"}}, true, true},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        // The flag is global to the process. Each case sets it, also to false, so that it does not
        // inherit the value of the case before.
        skarrow::ACTIVE.store(c.flag);
        EXPECT_EQ(skarrow::active(), c.arena) << c.env.size() << " " << c.flag;
        // Without this the last case, which sets the flag to true, would leave the arena on for
        // tests that run later in the same process.
        reset_arena_flag_for_tests();
        EXPECT_FALSE(skarrow::ACTIVE.load());
    }
}

TEST(Launch, PrimaryWindowDecisions) {
    struct Case {
        Vars env;
        std::string config;  // gxResolution etc. in config.toml
        bool arena;
        WindowMode mode;
        uint32_t w, h;
        PresentMode present;
        bool background;
        std::optional<float> dpi;
    };
    const auto Full = WindowMode::BorderlessPrimary, Win = WindowMode::Windowed;
    const auto Fifo = PresentMode::Fifo, NoVsync = PresentMode::AutoNoVsync;
    // The config's size may have spaces and a capital X, so " 1024 X 768 " gives 1024 by 768,
    // while a size with one number or a negative one falls back to 1600 by 900. QUARNEL_WIN is
    // stricter: "800X600" gives no size and the config's is used, yet the window is still
    // windowed. A probe run ignores the config's size and takes 640 by 360 unless QUARNEL_WIN
    // names one. A scale must be finite and above zero.
    const Case cases[] = {
        {{}, "", true, Full, 1600, 900, Fifo, false, {}},
        {{}, "gxWindow = \"1\"\ngxResolution = \" 1024 X 768 \"\n", false, Win, 1024, 768, Fifo, false, {}},
        {{}, "gxWindow = \"1\"\ngxMaximize = \"1\"\n", false, Full, 1600, 900, Fifo, false, {}},
        {{}, "gxResolution = \"1024\"\n", false, Full, 1600, 900, Fifo, false, {}},
        {{}, "gxResolution = \"-1x5\"\n", false, Full, 1600, 900, Fifo, false, {}},
        {{{"QUARNEL_WIN", "800x600"}}, "gxResolution = \"1024x768\"\n", false, Win, 800, 600, Fifo, false, {}},
        {{{"QUARNEL_WIN", "800X600"}}, "gxResolution = \"1024x768\"\n", false, Win, 1024, 768, Fifo, false, {}},
        {{{"QUARNEL_PROBE", "1"}}, "gxResolution = \"1024x768\"\n", false, Win, 640, 360, Fifo, true, {}},
        {{{"QUARNEL_PROBE", "1"}, {"QUARNEL_WIN", "300x200"}}, "", false, Win, 300, 200, Fifo, true, {}},
        {{{"QUARNEL_BG", "1"}}, "", false, Win, 1600, 900, Fifo, true, {}},
        {{{"QUARNEL_NOVSYNC", "1"}}, "", false, Full, 1600, 900, NoVsync, false, {}},
        {{{"QUARNEL_NOVSYNC", "true"}}, "", false, Full, 1600, 900, Fifo, false, {}},
        {{{"QUARNEL_NOVSYNC", "0"}, {"QUARNEL_DPI", "1.5"}}, "", false, Full, 1600, 900, Fifo, false, 1.5f},
        {{{"QUARNEL_DPI", "-2"}}, "", false, Full, 1600, 900, Fifo, false, {}},
        {{{"QUARNEL_DPI", "inf"}}, "", false, Full, 1600, 900, Fifo, false, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A case with an empty config gets no file at all, so it also covers a home folder without
        // a config.toml.
        if (!c.config.empty()) spit(dir.path() / "config.toml", "[cvars]\n" + c.config);
        // The home folder goes into a copy, so the label below names just the variables of the
        // case and not a temporary path.
        Vars vars = c.env;
        vars.emplace_back("QUARNEL_HOME", dir.str());
        engine::env::ScopedEnv env(vars);
        std::string label = c.config;
        for (auto& [k, v] : c.env) label += " " + k + "=" + v;
        // Read while the scoped environment is in force, then handed to primary_window, so the
        // window and the check use the same answer.
        const bool background = quarnel_world::bgwin::background_run();
        EXPECT_EQ(background, c.background) << label;
        const auto w = primary_window(c.arena, background);
        EXPECT_EQ(w.title, c.arena ? "Kelvane" : "quarnel");
        EXPECT_EQ(w.mode, c.mode) << label;
        EXPECT_EQ(w.physical.x, c.w) << label;
        EXPECT_EQ(w.physical.y, c.h) << label;
        EXPECT_EQ(w.present, c.present) << label;
        // A background run must not take the keyboard from whoever is working, so its window
        // starts unfocused and below the others.
        EXPECT_EQ(w.focused, !c.background) << label;
        EXPECT_EQ(w.level, c.background ? WindowLevel::AlwaysOnBottom : WindowLevel::Normal) << label;
        EXPECT_EQ(w.scale_override, c.dpi) << label;
    }
}

TEST(GamePlugins, MembersInOrderWithTheBuiltOnesInTheGroup) {
    const auto& m = game_plugins::members();
    // The size and four fixed positions pin the table down: a member added, removed or moved
    // across one of these positions shows here. The size is asserted first, as the indexes below
    // rely on it.
    ASSERT_EQ(m.size(), 121u);
    EXPECT_EQ(m[0].name, "shaders::plugin");
    EXPECT_EQ(m[18].name, "NetPlugin");
    EXPECT_EQ(m[46].name, "CvarPlugin");
    EXPECT_EQ(m[120].name, "ScreenshotPlugin");
    auto names = game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build().names();
    // The group holds exactly the members that are built, in table order.
    std::vector<std::string> built;
    // A member without a make function is listed in the table but not built. The others are made
    // here only to ask for their names.
    for (const auto& member : m)
        if (member.make) built.push_back(member.make(game_plugins::GamePlugins{})->name());
    EXPECT_EQ(names, built);
    // Two empty lists would be equal as well, so the comparison above needs a lower bound to mean
    // anything.
    EXPECT_GE(built.size(), 5u);
    // Building the group twice into one application is refused, once per member.
    engine::App app;
    std::vector<std::string> errors;
    // Errors are collected here, so that a refused plug-in can be counted and the test goes on.
    app.set_error_handler([&errors](const engine::Error& e, const engine::ErrorContext&) { errors.push_back(e.to_string()); });
    app.add_plugins(game_plugins::GamePlugins{}.build());
    app.add_plugins(game_plugins::GamePlugins{}.build());
    // Were a plug-in refused in the first group too, the count would be higher than the number of
    // names.
    EXPECT_EQ(errors.size(), names.size());
    // The network threads follow the group's flag; an offline group builds the plug-in without them.
    engine::App offline;
    offline.add_plugins(game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build());
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(offline.get_plugin<net::NetPlugin>(), nullptr);
    EXPECT_FALSE(offline.get_plugin<net::NetPlugin>()->spawn_threads);
    EXPECT_TRUE(offline.world().res<net::NetRuntime>()->joined());
}

// The game's plug-ins register exactly the handlers of the registration table, kind by kind in its
// running order: no handler the table does not list, none it lists missing.
TEST(GamePlugins, RegisterTheHandlersOfTheRegistrationTable) {
    engine::App app;
    app.add_plugins(game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build());
    const auto& registry = *app.world().res<net::handlers::NetHandlers>();
    // The loop visits only kinds that have an entry in the registry, so a kind that is in the
    // table but was never registered would go unseen. The total, compared with the size of the
    // table at the end, catches that.
    size_t registered = 0;
    for (const auto& [kind, entries] : registry.by_kind) {
        std::vector<std::string_view> names;
        for (const auto& entry : entries) names.push_back(entry.name);
        EXPECT_EQ(names, net::handlers::handlers_of(kind)) << "kind " << kind;
        registered += entries.size();
    }
    EXPECT_EQ(registered, net::handlers::registration_table().size());
}

// The console of the assembled game offers the program's seven commands and no other.
TEST(GamePlugins, TheConsoleHelpListsTheProgramsCommands) {
    engine::App app;
    app.add_plugins(game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build());
    // The whole output is compared, so an extra command, another order or a changed description
    // fails. The last line is no command but the note on CVars that ends the list.
    const std::vector<std::string> expected = {
        "cvar_default \u2014 Reset a CVar to its default.",
        "cvar_reset \u2014 Reset a CVar to its default.",
        "cvarlist \u2014 List the CVars, optionally matching a string.",
        "detailDoodadAlpha \u2014 The ground-clutter cutout reference, 0-255 (128 = the default).",
        "help \u2014 List the console commands, or describe one.",
        "reloadUI \u2014 Reload the interface.",
        "set \u2014 Set the value of a CVar.",
        "\u2026and every CVar by name: `<cvar>` prints it, `<cvar> <value>` sets it",
    };
    EXPECT_EQ(console::execute(app.world(), "help"), expected);
}

TEST(GamePlugins, SwitchTheEnginesDebugLinesOnForTheGamesLines) {
    // The engine keeps its debug lines off; the game's group turns them on so the bowstrings and
    // fishing lines show in play.
    engine::App bare;
    bare.add_plugin(engine::GizmoPlugin{});
    // Finished like the game below, so that the game's group is the only difference between the
    // two applications.
    bare.finish();
    EXPECT_FALSE(bare.world().res<engine::Gizmos>()->enabled);

    engine::App game;
    game.add_plugin(engine::GizmoPlugin{});
    game.add_plugins(game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build());
    EXPECT_FALSE(game.world().res<engine::Gizmos>()->enabled) << "switched on once every plug-in is built";
    game.finish();
    EXPECT_TRUE(game.world().res<engine::Gizmos>()->enabled);

    // Without the engine's debug lines nothing is made that no one would draw.
    engine::App headless;
    // No GizmoPlugin is added here, so the group has to cope with a missing resource when it
    // finishes and must not create it.
    headless.add_plugins(game_plugins::GamePlugins{false, char_select::ClientState::InWorld}.build());
    headless.finish();
    EXPECT_EQ(headless.world().res<engine::Gizmos>(), nullptr);
}

// What a full start-up did, as the child process saw it.
struct Seen {
    int status = -1;  // -1 when the child did not exit by itself
    std::string out, err, facts;
    // Set for SIGABRT alone. A child ended by another signal has status -1 and this still false.
    bool aborted = false;
};

// Runs launch (or run_skarrow) in a child process over the given environment; the extra step
// records the facts, adds what `more` adds and exits in frame `last_frame` (the second unless
// asked) with status 5.
Seen launch_in_child(const Vars& vars, bool arena, std::function<void(engine::App&)> more = {}, int last_frame = 2) {
    // The paths are settled before the fork, so both processes know them. The folder must outlive
    // the child, as the parent reads the files after it has ended.
    TempDir io;
    const auto out = io.path() / "out", err = io.path() / "err", facts = io.path() / "facts";
    // Text still waiting in the stdio buffers would be copied by the fork and could then be
    // written by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        // Set in the child only, so the parent's environment stays as it was.
        engine::env::ScopedEnv env(vars);
        auto extra = [facts, more, last_frame](engine::App& app) {
            // Runs before the facts are gathered, so they include what it added, and before the
            // leaving system is registered.
            if (more) more(app);
            std::ofstream f(facts);
            auto& w = app.world();
            // Without a render application there is no extract line at all, so a check for one
            // fails instead of reading a made-up value.
            if (auto* r = app.render_app())
                f << "extract=" << int(r->world().schedules().entry(engine::ExtractSchedule).executor()) << "\n";
            // The executor is written as its number: 0 goes with the single-threaded default and 1
            // with the multi-threaded switches, as the tests below expect.
            f << "update=" << int(w.schedules().entry(engine::Update).executor())
              << " postupdate=" << int(w.schedules().entry(engine::PostUpdate).executor()) << "\n";
            f << "extended=" << w.res<BuildId>()->extended << "\n";
            const auto start = quarnel_world::terrain::start_map();
            f << "startmap=" << (start ? std::to_string(*start) : "none") << " capturemode=" << w.has_resource<CaptureMode>() << "\n";
            for (auto [win] : w.query<const engine::platform::Window&>()) f << "window=" << win.title << "\n";
            if (auto* s = w.res<engine::AssetSourceBuilders>())
                for (auto& [scheme, factory] : s->sources) f << "source=" << scheme << "\n";
            for (auto& n : app.plugin_names()) f << "plugin=" << n << "\n";
            // A dash stands for a variable that is absent, which keeps it apart from one that is
            // set but empty.
            f << "clutter=" << quarnel_world::switches::clutter_density.var().value_or("-")
              << " animlod=" << quarnel_app::switches::no_anim_lod.var().value_or("-") << "\n";
            // The counter belongs to the system and starts at 0. It is raised before the
            // comparison, so with last_frame 2 the first run sees 1 and goes on, and the second
            // sees 2 and asks to exit. Status 5 differs from the usual 0 and 1, so it shows that
            // the loop ended through this message.
            app.add_systems(engine::Update, engine::system("leave", [last_frame](engine::Local<int> frames,
                                                                                 engine::MessageWriter<engine::AppExit> w) {
                                if (++*frames == last_frame) w.write(engine::AppExit::error(5));
                            }));
        };
        const int status = arena ? run_skarrow(build(), extra) : run(build(), extra);
        // _exit does not flush the stdio buffers, and output sent to a file is buffered in blocks,
        // so the captured text would be lost without this. _exit itself keeps the child from
        // running on into the rest of the test program.
        std::fflush(nullptr);
        ::_exit(status);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // Read only after waitpid has returned, when the child can no longer write to the files.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(out), slurp(err), slurp(facts),
            WIFSIGNALED(st) && WTERMSIG(st) == SIGABRT};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Launch, OnlineStartWithoutDataOpensTheWindowAndReturnsTheLoopsStatus) {
    TempDir home;
    // An empty QUARNEL_DATA leaves no folder to search, hence the empty brackets in the message.
    // The program still has to open its window and run its loop.
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", ""}}, false);
    EXPECT_EQ(seen.status, 5);
    // Compared as a whole, so any other line on standard output fails too. Update gets no line,
    // though it is also single-threaded.
    EXPECT_EQ(seen.out,
              "executor: PostUpdate -> single-threaded (the default; QUARNEL_MT_POSTUPDATE=1 for MT)\n"
              "executor: ExtractSchedule -> single-threaded (the default; QUARNEL_MT_EXTRACT=1 for MT)\n");
    EXPECT_TRUE(has(seen.err, "quarnel: no game install found \u2014 looked in []\n")) << seen.err;
    EXPECT_FALSE(has(seen.err, "executor: no render app"));
    EXPECT_TRUE(has(seen.facts, "update=0 postupdate=0\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "extract=0\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "extended=1\n"));
    EXPECT_TRUE(has(seen.facts, "window=quarnel\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "startmap=none capturemode=0\n")) << seen.facts;
    EXPECT_FALSE(has(seen.facts, "SkarrowPlugin")) << seen.facts;
    EXPECT_FALSE(has(seen.facts, "source=mpq"));
    // The plug-ins in their order.
    const std::vector<std::string> order = {
        "plugin=engine::WindowPlugin",          "plugin=engine::AssetPlugin",   "plugin=engine::RenderPlugin",
        "plugin=quarnel_world::thread_qos::ThreadQosPlugin", "plugin=quarnel_world::bgwin::BgWinPlugin",
        "plugin=quarnel_world::mac_quit::MacQuitPlugin",     "plugin=quarnel_app::DevToolsPlugin",
        "plugin=quarnel_app::cvars::CvarPlugin",             "plugin=quarnel_app::webbridge::WebBridgePlugin",
    };
    // Each search starts where the last one matched, so the names must come in this order, but
    // other plug-ins may stand between them.
    size_t at = 0;
    for (const auto& p : order) {
        const size_t found = seen.facts.find(p + "\n", at);
        // Has to stop the test: with npos as the next starting point, the remaining names would
        // fail as well and hide the first one missing.
        ASSERT_NE(found, std::string::npos) << p << "\n" << seen.facts;
        at = found;
    }
    EXPECT_FALSE(has(seen.facts, "DevProbesPlugin"));  // added after the extra step
}

// The resolved order of every schedule of the assembled program (engine defaults, the world and the
// game groups), main world and render world, against the recorded one: an edge or a registration
// that moves a system shows here. QUARNEL_UPDATE_GOLDEN=1 rewrites the record (never under CI).
TEST(Launch, EverySchedulesResolvedOrderIsTheRecordedOne) {
    TempDir home, io;
    const auto dump = io.path() / "order";
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", ""}}, false, [dump](engine::App& app) {
        engine::SubApp* render = app.render_app();
        // The dump waits for the first run of Last rather than happening in the extra step,
        // because plug-ins are still added after that step. The flag makes it a single write,
        // although the child runs two frames.
        app.add_systems(engine::Last, engine::system("dump_schedule_order", [dump, render](engine::World& w, engine::Local<bool> done) {
                            if (std::exchange(*done, true)) return;
                            std::ofstream f(dump);
                            auto write = [&f](const char* world, engine::World& from) {
                                for (auto label : from.schedules().labels()) {
                                    f << "== " << world << " " << label.name << "\n";
                                    for (auto& name : from.schedules().entry(label).order(from)) f << name << "\n";
                                }
                            };
                            write("main", w);
                            if (render) write("render", render->world());
                        }));
    });
    EXPECT_EQ(seen.status, 5) << seen.err;
    const std::string got = slurp(dump);
    // Comes before the update branch, so a child that died early cannot replace the record with an
    // empty file.
    ASSERT_FALSE(got.empty()) << seen.err;
    const std::filesystem::path golden = std::filesystem::path(QUARNEL_APP_GOLDEN_DIR) / "schedule_order.txt";
    // Only the exact value 1 rewrites the record. Under CI the comparison is made even then, so a
    // changed order cannot record itself there.
    if (engine::switches::update_golden.equals("1") && !engine::env::flag("CI")) {
        std::filesystem::create_directories(golden.parent_path());
        spit(golden, got);
        return;
    }
    EXPECT_EQ(got, slurp(golden)) << "the resolved order changed; QUARNEL_UPDATE_GOLDEN=1 records the new one";
}

TEST(Launch, ArenaCaptureWithDataAndMultiThreadSwitches) {
    TempDir home;
    // One small table in the chain is enough for the mpq source to open, so this start takes the
    // path with game data without needing an installation.
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\Map.dbc", quarnel_fixtures::text_bytes("x")}});
    // The three threading switches are given as empty or "0", and the facts still show 1 for each
    // schedule: being present is what counts. No line on defaults is printed then, so standard
    // output stays empty.
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()},
                                 {"QUARNEL_DATA", data.folder().string()},
                                 {"QUARNEL_CAPTURE", "shot"},
                                 {"QUARNEL_CLUTTER_DENSITY", "5"},
                                 {"QUARNEL_MT_UPDATE", ""},
                                 {"QUARNEL_MT_POSTUPDATE", "0"},
                                 {"QUARNEL_MT_EXTRACT", "0"}},
                                true);
    EXPECT_EQ(seen.status, 5);
    EXPECT_EQ(seen.out, "");
    EXPECT_FALSE(has(seen.err, "no game install")) << seen.err;
    EXPECT_FALSE(has(seen.err, "mpq:// source unavailable")) << seen.err;
    EXPECT_FALSE(has(seen.err, "ExtractSchedule"));
    EXPECT_TRUE(has(seen.facts, "update=1 postupdate=1\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "extract=1\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "window=Kelvane\n")) << seen.facts;
    // The arena starts on map 1, its plug-in after the game group's, and its runs are capture runs.
    EXPECT_TRUE(has(seen.facts, "startmap=1 capturemode=1\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "plugin=quarnel_app::skarrow::SkarrowPlugin\n")) << seen.facts;
    EXPECT_TRUE(has(seen.facts, "source=mpq\n"));
    // The 5 given above has become 0 and the absent animation switch 1, so the capture environment
    // was prepared before the extra step ran.
    EXPECT_TRUE(has(seen.facts, "clutter=0 animlod=1\n")) << seen.facts;
}

// The arena without a game installation ends on its notice, never on a loading cover that waits for
// ground: every frame shows the notice and no cover, and the log says where it looked and how to
// name a Data folder.
TEST(Launch, ArenaWithoutAnInstallationShowsItsNoticeAndNoCover) {
    TempDir home, io;
    const auto frames = io.path() / "frames";
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", ""}}, true, [frames](engine::App& app) {
        // Runs in Last, so it sees each frame after its updates. The comma expression only counts
        // the notice and marks the variable as used.
        app.add_systems(engine::Last, engine::system("record_cover", [frames](engine::World& w) {
                            size_t notices = 0;
                            for (auto [n] : w.query<const skarrow::no_install::NoInstallNotice&>()) notices += (void(n), 1);
                            const auto* cover = w.res<loading_screen::LoadingScreen>();
                            // Opened for appending in each frame, so the lines add up to one per
                            // frame. A missing loading screen and one that is not up both count as
                            // no cover.
                            std::ofstream(frames, std::ios::app) << "notice=" << notices << " cover=" << (cover && cover->up) << "\n";
                        }));
    }, 40);
    EXPECT_EQ(seen.status, 5) << seen.err;
    EXPECT_TRUE(has(seen.err, "skarrow: no game installation — looked in []; the arena cannot load a world: set "
                              "QUARNEL_DATA to a game's Data folder"))
        << seen.err;
    EXPECT_FALSE(has(seen.err, "loading screen: waiting")) << seen.err;
    const std::string got = slurp(frames);
    ASSERT_FALSE(got.empty());
    // Looks at all the recorded frames, the first included. The child runs forty of them, which
    // gives a late cover time to appear.
    EXPECT_FALSE(has(got, "cover=1")) << got;
    // The substring drops the first recorded line, so from the second frame on no line may lack
    // the notice.
    EXPECT_FALSE(has(got.substr(got.find('\n') + 1), "notice=0")) << "shown from the first frame on\n" << got;
    EXPECT_TRUE(has(got, "notice=1 cover=0\n")) << got;
}

TEST(Launch, ArchivesThatDoNotOpenLeaveTheProgramWithoutASource) {
    TempDir home, data;
    // The file has the name of an archive but not its contents, so the folder is found and only
    // opening it fails. That must end in a logged message, not in a stop.
    spit(data.path() / "dbc.MPQ", "not an archive");
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", data.str()},
                                 {"QUARNEL_CAPTURE", "x"}, {"QUARNEL_NO_ANIM_LOD", "7"}}, false);
    EXPECT_EQ(seen.status, 5);
    EXPECT_TRUE(has(seen.err, "quarnel-assets: mpq:// source unavailable (")) << seen.err;
    EXPECT_TRUE(has(seen.facts, "clutter=0 animlod=7\n")) << seen.facts;
    // An online capture run carries the capture marker too.
    EXPECT_TRUE(has(seen.facts, "startmap=none capturemode=1\n")) << seen.facts;
}

TEST(Launch, AConfigFileThatIsAFolderStartsOnDefaults) {
    TempDir home;
    // Creating the inner folder makes config.toml itself a folder, and one that is not empty, so
    // it can neither be read as a file nor replaced by one through a rename.
    std::filesystem::create_directories(home.path() / "config.toml" / "x");
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", ""}}, false);
    EXPECT_EQ(seen.status, 5) << seen.err;
    EXPECT_FALSE(has(seen.err, "crash report written")) << seen.err;
    // Crash reports go to this folder, so its absence shows that none was written, beside the
    // silent log.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Diagnostics"));
}

// A failing system is a crash, not an exit: one crash report, and no save from the broken world.
TEST(Launch, AFailingSystemWritesOneCrashReportAndSavesNothing) {
    TempDir home;
    auto seen = launch_in_child({{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", ""}}, false, [](engine::App& app) {
        app.add_systems(engine::Update,
                        engine::system("fail", [](engine::ResMut<cvars::Cvars> c) -> engine::Result<void> {
                            // Changes a setting just before the failure, so that there is
                            // something to save. Otherwise the missing config.toml would prove
                            // nothing.
                            c->set("farclip", "400");
                            return std::unexpected(engine::Error("disk gone").with_context("loading the map"));
                        }));
    });
    // The child must end by SIGABRT. Had it reached the leaving system, it would have exited with
    // 5 and this would be false.
    EXPECT_TRUE(seen.aborted) << seen.status << "\n" << seen.err;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "config.toml")) << slurp(home.path() / "config.toml");
    std::vector<std::filesystem::path> reports;
    std::error_code ec;
    // With the error code a missing folder gives an empty listing instead of an exception, so the
    // count below fails with a plain 0.
    for (auto& e : std::filesystem::directory_iterator(home.path() / "Diagnostics", ec)) reports.push_back(e.path());
    // Must stop the test when it fails, as the checks below read the first report.
    ASSERT_EQ(reports.size(), 1u);
    // The context stands before the error it was added to, so "disk gone" within "loading the map"
    // reads outermost first, after the name of the failing system.
    EXPECT_TRUE(has(slurp(reports[0]), "\npanic:     system `fail`: loading the map: disk gone\n")) << slurp(reports[0]);
    EXPECT_TRUE(has(seen.err, "crash report written to " + reports[0].string())) << seen.err;
}

}  // namespace
}  // namespace lib_test
