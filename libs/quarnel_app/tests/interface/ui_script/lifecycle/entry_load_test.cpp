// The staged entry load on a stepped clock: when it starts under the cover, how it splits its
// stages over frames at 8 ms, its progress fraction, the load without a core or with an empty one,
// the capture run, a failed interpreter, leaving the world halfway, and the run condition.
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/vplates/legacy.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_logout/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/tests/interface/ui_script/lifecycle/entry_fixture.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/session.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_ui/script/sound/sound.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_script_lifecycle_entry_load_test_file {

namespace {

using namespace entry_fixture;
using quarnel_fixtures::log_lines_with;

const Strings kWholeLoad = {"fold",  "prepare", "core0",     "core1",  "core2", "close(3)",
                            "layer", "positions", "addons(2)", "finish", "close"};

TEST(EntryLoadFraction, ZeroWithoutATotalElseDoneOverTotalAtMostOne) {
    struct Case {
        uint64_t done, total;
        float want;
    };
    const Case cases[] = {
        {0, 0, 0.0f}, {7, 0, 0.0f}, {3, 15, 3.0f / 15.0f}, {0, 5, 0.0f}, {3, 5, 0.6f}, {6, 5, 1.0f},
        {uint64_t(1) << 40, uint64_t(1) << 41, 0.5f},
    };
    for (const auto& c : cases) {
        lc::PendingEntryUiLoad load;
        load.done = c.done;
        load.total = c.total;
        EXPECT_EQ(std::bit_cast<uint32_t>(load.fraction()), std::bit_cast<uint32_t>(c.want)) << c.done << "/" << c.total;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(3.0f / 15.0f), std::bit_cast<uint32_t>(0.2f));
}

TEST(EntryLoadFraction, TheBudgetIsSpentAtEightMilliseconds) {
    const engine::Instant t0 = engine::Instant{} + 1h;
    EXPECT_FALSE(lc::entry_frame_spent(t0, t0));
    EXPECT_FALSE(lc::entry_frame_spent(t0, t0 + 7'999'999ns));
    EXPECT_TRUE(lc::entry_frame_spent(t0, t0 + 8ms));
    EXPECT_TRUE(lc::entry_frame_spent(t0, t0 + 1s));
    EXPECT_TRUE(lc::entry_frame_spent(t0, t0 + 1s + 1ns));
}

TEST(EntryLoad, ArmingParksTheBootInterpreterAndAFreshRecord) {
    EntryWorld e;
    const uint64_t boot = e.enter_world();
    EXPECT_EQ(e.installed(), nullptr);
    ASSERT_NE(e.parked(), nullptr);
    EXPECT_EQ(e.parked()->session(), boot);
    ASSERT_NE(e.pending(), nullptr);
    EXPECT_EQ(e.pending()->stage, lc::EntryStage::armed());
    EXPECT_EQ(e.pending()->total, 0u);
    EXPECT_EQ(e.pending()->frames, 0u);
    EXPECT_FALSE(e.pending()->core.has_value());
    EXPECT_FALSE(e.pending()->started.has_value());
    // Arming again (a second entry) starts the record over.
    e.world.res_mut<lc::PendingEntryUiLoad>()->done = 4;
    lc::arm_entry_ui_load(e.world);
    EXPECT_EQ(e.pending()->done, 0u);
    EXPECT_EQ(e.parked()->session(), boot);
}

// Without a cover, or once it has been shown for two frames, a small core loads in one frame.
TEST(EntryLoad, TheCoverCountDecidesWhenTheFirstStepRuns) {
    struct Case {
        std::optional<uint32_t> cover;
        bool starts;
    };
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, false}, {3, true}, {40, true}};
    for (const auto& c : cases) {
        EntryWorld e;
        const uint64_t boot = e.enter_world();
        if (c.cover) e.world.insert_resource(quarnel_app::loading_screen::EntryCover{*c.cover});
        const size_t up_lines = log_lines_with("over 1 frame(s) (behind the cover: false");
        e.frame();
        if (!c.starts) {
            EXPECT_EQ(e.journal, Strings{}) << *c.cover;
            EXPECT_EQ(e.installed(), nullptr);
            ASSERT_NE(e.parked(), nullptr);
            EXPECT_EQ(e.parked()->session(), boot) << "the boot interpreter stays parked";
            ASSERT_NE(e.pending(), nullptr);
            EXPECT_EQ(e.pending()->stage, lc::EntryStage::armed());
            continue;
        }
        EXPECT_EQ(e.journal, kWholeLoad) << c.cover.value_or(99);
        EXPECT_EQ(e.pending(), nullptr);
        EXPECT_EQ(e.parked(), nullptr);
        ASSERT_NE(e.installed(), nullptr);
        EXPECT_GT(e.installed()->session(), boot) << "the interpreter made at Armed, not the boot one";
        // Every stage ran in the interpreter that ended up installed.
        EXPECT_EQ(e.global(*e.installed(), "Steps"),
                  "prepare;core0;core1;core2;close(3);layer;positions;addons(2);finish;close;");
        EXPECT_EQ(e.world.res<us::AddOnIdentity>()->names, e.identity);
        EXPECT_EQ(log_lines_with("over 1 frame(s) (behind the cover: false"), up_lines + 1);
        EXPECT_EQ(e.plates_cleared, 1u);
    }
}

TEST(EntryLoad, TheInfoLineTellsTimeFramesCoverAndTheNewSession) {
    EntryWorld e;
    e.cost = 3ms;  // three steps a frame
    e.enter_world();
    e.world.insert_resource(quarnel_app::loading_screen::LoadingScreen{});
    e.world.res_mut<quarnel_app::loading_screen::LoadingScreen>()->up = true;
    int frames = 0;
    while (e.pending() != nullptr && frames < 20) {
        e.frame();
        ++frames;
    }
    ASSERT_NE(e.installed(), nullptr);
    // Three steps spend a frame's budget; the third frame's two leave room for the finish.
    EXPECT_EQ(frames, 3);
    // From the first step's start to the info line: every step's 3 ms, the finish's and close's too.
    const std::string line = fmt::format(
        "ui_script: in-game UI up in 30 ms over 3 frame(s) (behind the cover: true, vm session: {})",
        e.installed()->session());
    EXPECT_EQ(log_lines_with(line), 1u) << line;
}

// Handlers replayed during the build make no sound; once the login has run, sounds play again.
TEST(EntryLoad, InterfaceSoundsStaySilentFromTheFirstStepToTheFinish) {
    EntryWorld e;
    e.cost = 9ms;
    e.enter_world();
    int frames = 0;
    while (e.pending() != nullptr && frames++ < 20) {
        if (Vm* vm = e.parked()) {
            EXPECT_TRUE(vm->run("PlaySound('igMainMenuOpen')"));
        }
        e.frame();
    }
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_EQ(e.installed()->take_sounds().size(), 0u);
    EXPECT_TRUE(e.installed()->run("PlaySound('igMainMenuOpen')"));
    EXPECT_EQ(e.installed()->take_sounds().size(), 1u);
}

TEST(EntryLoad, EightMillisecondsSplitTheCoreFileByFile) {
    EntryWorld e;
    e.core_files = 10;
    e.cost = 4ms;
    e.enter_world();
    e.frame();  // Armed, then one core file: 8 ms
    EXPECT_EQ(e.journal, (Strings{"fold", "prepare", "core0"}));
    ASSERT_NE(e.pending(), nullptr);
    EXPECT_EQ(e.pending()->total, 15u);
    EXPECT_EQ(e.pending()->done, 1u);
    EXPECT_EQ(e.pending()->stage, lc::EntryStage::core_files(1));
    EXPECT_EQ(e.pending()->frames, 1u);
    EXPECT_EQ(e.installed(), nullptr) << "parked between frames";
    ASSERT_NE(e.parked(), nullptr);
    const uint64_t building = e.parked()->session();

    e.frame();
    EXPECT_EQ(e.pending()->done, 3u);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.pending()->fraction()), std::bit_cast<uint32_t>(0.2f));
    EXPECT_EQ(e.pending()->core_status.lines.size(), 3u);
    EXPECT_EQ(e.parked()->session(), building);

    // A step dearer than the whole budget still completes, and one step runs per frame.
    e.costs["core"] = 20ms;
    e.frame();
    EXPECT_EQ(e.journal.back(), "core3");
    EXPECT_EQ(e.pending()->done, 4u);
    EXPECT_EQ(e.pending()->frames, 3u);
}

TEST(EntryLoad, WithoutACoreTheMissingCoreIsReportedOnceAndTheFractionStopsAtThreeFifths) {
    EntryWorld e;
    e.core_files = std::nullopt;
    e.cost = 9ms;  // one step a frame
    e.enter_world();
    std::vector<float> seen;
    while (e.pending() != nullptr && seen.size() < 20) {
        e.frame();
        if (e.pending()) seen.push_back(e.pending()->fraction());
    }
    EXPECT_EQ(e.journal, (Strings{"fold", "prepare", "missing", "layer", "positions", "addons(2)", "finish", "close"}));
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.2f, 0.4f, 0.6f}));
    ASSERT_NE(e.installed(), nullptr);
}

TEST(EntryLoad, AnEmptyCoreClosesInTheFrameItsFilesWouldHaveRun) {
    EntryWorld e;
    e.core_files = 0;
    e.cost = 9ms;
    e.enter_world();
    e.frame();
    EXPECT_EQ(e.pending()->total, 5u);
    EXPECT_EQ(e.pending()->stage, lc::EntryStage::core_files(0));
    e.frame();  // the switch does no work and reads no clock: the closing follows at once
    EXPECT_EQ(e.journal.back(), "close(0)");
    EXPECT_EQ(e.pending()->stage, lc::EntryStage::of(lc::EntryStage::Kind::Layer));
    EXPECT_EQ(e.pending()->done, 1u);
}

TEST(EntryLoad, ACaptureRunKeepsTheBootInterpreterAndBuildsNothing) {
    EntryWorld e;
    e.world.insert_resource(quarnel_app::CaptureMode{});
    const uint64_t boot = e.enter_world();
    e.frame();
    EXPECT_EQ(e.journal, Strings{});
    EXPECT_EQ(e.pending(), nullptr);
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_EQ(e.installed()->session(), boot);
    EXPECT_EQ(e.plates_cleared, 1u);
}

TEST(EntryLoad, NoInterpreterAbandonsTheLoadWithAWarning) {
    EntryWorld e;
    e.vm_fails = true;
    e.enter_world();
    const size_t before = log_lines_with("ui_script: entering the world with no VM — the in-game UI will not load");
    e.frame();
    EXPECT_EQ(log_lines_with("ui_script: entering the world with no VM — the in-game UI will not load"), before + 1);
    EXPECT_EQ(e.journal, Strings{"fold"});
    EXPECT_EQ(e.pending(), nullptr);
    EXPECT_EQ(e.installed(), nullptr);
    EXPECT_EQ(e.parked(), nullptr);
    EXPECT_EQ(e.plates_cleared, 0u) << "only a capture run resets the plates when it gives the load up";
}

TEST(EntryLoad, LeavingTheWorldHalfwayRestoresTheParkedInterpreterAndRunsNoFurtherStep) {
    EntryWorld e;
    e.cost = 9ms;
    e.enter_world();
    for (int i = 0; i < 5; ++i) e.frame();  // Armed, three core files, the close
    ASSERT_EQ(e.pending()->stage, lc::EntryStage::of(lc::EntryStage::Kind::Layer));
    const uint64_t building = e.parked()->session();
    // The plate switches as they stand, and a write the half-built interface has queued.
    e.world.insert_resource(quarnel_app::vplates::VPlateMode{true, false});
    ASSERT_TRUE(e.parked()->run("ShowFriendNameplates()"));
    // The state changed by another road than the session end.
    e.set_state(ClientState::CharSelect);
    const size_t steps = e.journal.size();
    lc::EntrySteps with_plates = e.steps();
    with_plates.clear_plates = [](engine::World& w) { quarnel_app::vplates::clear_at_world_entry(w); };
    lc::run_pending_entry_load_with(e.world, with_plates);
    EXPECT_EQ(e.journal.size(), steps);
    EXPECT_EQ(e.pending(), nullptr);
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_EQ(e.installed()->session(), building);
    EXPECT_EQ(e.parked(), nullptr);
    // The plates are left as they were: the switches, and the queued write still to be taken.
    EXPECT_EQ(*e.world.res<quarnel_app::vplates::VPlateMode>(), (quarnel_app::vplates::VPlateMode{true, false}));
    EXPECT_EQ(e.installed()->take_nameplate_bit_writes(), (std::pair<uint8_t, uint8_t>{0x08, 0x00}));
}

TEST(EntryLoad, TheInterfaceIsUpOnlyInTheWorldWithNoLoadPending) {
    struct Case {
        std::optional<ClientState> state;
        bool pending, up;
    };
    const Case cases[] = {
        {std::nullopt, false, false}, {ClientState::CharSelect, false, false}, {ClientState::InWorld, true, false},
        {ClientState::InWorld, false, true}, {ClientState::Login, true, false},
    };
    for (const auto& c : cases) {
        engine::World w;
        if (c.state) w.insert_resource(engine::State<ClientState>{*c.state});
        if (c.pending) w.insert_resource(lc::armed_entry_load());
        EXPECT_EQ(lc::ingame_ui_up(w), c.up) << int(c.state.value_or(ClientState::Login)) << c.pending;
        auto condition = lc::ingame_ui_up().make();
        EXPECT_EQ(engine::evaluate_condition(*condition, w), c.up);
    }
}

}  // namespace

namespace {

// The plug-in's edges with the real stages, on a per-user folder of its own and no game data:
// entering the world arms the load, the next pre-update builds the interface (the layer and the
// missing-core fallback), a reload request from a script rebuilds it, and leaving the world puts a
// fresh boot interpreter in its place.
TEST(EntryLoadPlugin, TheLifecycleEdgesRunTheLoadTheReloadAndTheSessionEnd) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{"QUARNEL_HOME", home.str()}, {"QUARNEL_DATA", (home.path() / "no-data").string()}};
    engine::App app;
    app.world().insert_resource(engine::RealTime{});
    app.world().init_resource<quarnel_app::ui_pass::UiQuads>();
    app.add_message<engine::platform::KeyboardInput>();
    app.init_state(ClientState::CharSelect);
    app.add_plugin(us::UiScriptPlugin{});
    // The logout module's drain takes the interpreter's session requests, the reload's among them.
    app.add_plugin(quarnel_app::ui_logout::UiLogoutPlugin{});
    app.update();
    auto installed = [&] { return us::installed_vm(app.world()); };
    ASSERT_NE(installed(), nullptr);
    const uint64_t boot = installed()->session();

    app.world().res_mut<engine::NextState<ClientState>>()->set(ClientState::InWorld);
    app.update();
    EXPECT_NE(app.world().res<lc::PendingEntryUiLoad>(), nullptr);
    EXPECT_EQ(installed(), nullptr);
    EXPECT_FALSE(lc::ingame_ui_up(app.world()));
    for (int i = 0; i < 50 && app.world().res<lc::PendingEntryUiLoad>() != nullptr; ++i) app.update();
    EXPECT_EQ(app.world().res<lc::PendingEntryUiLoad>(), nullptr);
    ASSERT_NE(installed(), nullptr);
    const uint64_t built = installed()->session();
    EXPECT_GT(built, boot);
    EXPECT_TRUE(lc::ingame_ui_up(app.world()));

    ASSERT_TRUE(installed()->run("ReloadUI()"));
    app.update();  // the drain arms the reload
    app.update();  // which runs at the start of this frame
    ASSERT_NE(installed(), nullptr);
    EXPECT_EQ(installed()->session(), built + 2);

    app.world().res_mut<engine::NextState<ClientState>>()->set(ClientState::CharSelect);
    app.update();
    ASSERT_NE(installed(), nullptr);
    EXPECT_EQ(installed()->session(), built + 3);
    EXPECT_FALSE(app.world().res<us::AddOnIdentity>()->names.has_value());
}

}  // namespace
}  // namespace interface_ui_script_lifecycle_entry_load_test_file
