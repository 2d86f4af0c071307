// The reload: requests from the interpreter and the console become one reload at the start of the
// next frame, which ends the session and builds the whole interface again in that frame (two
// session numbers); outside the world it is dropped, in a capture run it stops at the boot
// interpreter, and with no interpreter at all "reloadUI" only says there is nothing to reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app_exit.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/function_system.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_script/lifecycle/entry_fixture.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/interface/ui_logout/systems.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/session.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_ui/script/session/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_script_lifecycle_reload_test_file {

namespace {

using namespace entry_fixture;
using quarnel_fixtures::log_lines_with;
using quarnel_ui::script::session::SessionRequest;
namespace fs = std::filesystem;

constexpr std::string_view kReloading = "ui_script: ReloadUI — ending the UI session and building a new one";
constexpr std::string_view kDropped = "ui_script: ReloadUI outside the world — dropped";
constexpr std::string_view kNoVm = "ui_script: entering the world with no VM — the in-game UI will not load";
const std::vector<std::string> kNoInterface = {"reloadUI: no interface to reload"};

class Reload : public ::testing::Test {
protected:
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{"QUARNEL_HOME", home.str()}};
    EntryWorld e;

    Reload() {
        e.world.init_resource<us::ReloadUiPending>();
        e.world.init_resource<quarnel_app::ui_logout::LogoutState>();
        e.world.add_message<engine::AppExit>();
    }

    bool pending() { return e.world.res<us::ReloadUiPending>()->pending; }
    // The session requests' one drain, as the programs run it after the interface's input.
    void drain() {
        auto system = engine::make_system("drain", &quarnel_app::ui_logout::drain_logout);
        system->run(e.world, nullptr);
    }
    void reload_frame() { lc::run_pending_reload_with(e.world, e.steps()); }
    uint64_t in_world() {
        e.enter_world();
        e.frame();
        EXPECT_NE(e.installed(), nullptr);
        e.journal.clear();
        return e.installed() ? e.installed()->session() : 0;
    }
};

TEST_F(Reload, TwoRequestsInAFrameMakeOneReloadOfTwoSessions) {
    const uint64_t session = in_world();
    ASSERT_TRUE(e.installed()->run("RegisterForSave('Kept') Kept = 'from the old interface'"));
    e.installed()->queue_session_request(SessionRequest::ReloadUI);
    e.installed()->queue_session_request(SessionRequest::CancelLogout);
    e.installed()->queue_session_request(SessionRequest::ReloadUI);
    drain();
    EXPECT_TRUE(pending());
    EXPECT_TRUE(e.installed()->take_session_requests().empty()) << "the one drain takes every request";

    const size_t before = log_lines_with(kReloading);
    reload_frame();
    reload_frame();
    EXPECT_EQ(log_lines_with(kReloading), before + 1);
    EXPECT_FALSE(pending());
    // The session end folds, then the new interpreter's fold, then the whole build in one frame.
    EXPECT_EQ(e.journal, (Strings{"fold", "fold", "prepare", "core", "layer", "positions", "addons(2)", "finish",
                                  "close"}));
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_EQ(e.installed()->session(), session + 2);
    EXPECT_EQ(e.global(*e.installed(), "Steps"), "prepare;core;layer;positions;addons(2);finish;close;");
    EXPECT_EQ(e.world.res<us::AddOnIdentity>()->names, e.identity);
    EXPECT_EQ(e.world.res<lc::PendingEntryUiLoad>(), nullptr);
    const std::string saved = quarnel_app_test::slurp(*quarnel_app::ui_saved::saved_variables_file());
    EXPECT_NE(saved.find("from the old interface"), std::string::npos) << saved;
}

TEST_F(Reload, OutsideTheWorldTheRequestIsDroppedWithItsLine) {
    lc::install_boot_vm(e.world);
    const uint64_t boot = e.installed()->session();
    EXPECT_EQ(us::console_reload_ui(e.world, ""), std::vector<std::string>{});
    drain();
    ASSERT_TRUE(pending());
    const size_t before = log_lines_with(kDropped);
    reload_frame();
    EXPECT_EQ(log_lines_with(kDropped), before + 1);
    EXPECT_FALSE(pending());
    EXPECT_EQ(e.journal, Strings{});
    EXPECT_EQ(e.installed()->session(), boot);
    // It does not wait for the world.
    e.set_state(ClientState::InWorld);
    reload_frame();
    EXPECT_EQ(e.journal, Strings{});
}

TEST_F(Reload, ACaptureRunEndsTheSessionAndKeepsTheBootInterpreter) {
    const uint64_t session = in_world();
    e.world.insert_resource(quarnel_app::CaptureMode{});
    e.world.res_mut<us::ReloadUiPending>()->pending = true;
    reload_frame();
    EXPECT_EQ(e.journal, Strings{"fold"});
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_EQ(e.installed()->session(), session + 1);
}

// A reload whose interpreter cannot be made leaves the world without an interface; "reloadUI"
// then has nothing to reload and asks for no reload.
TEST_F(Reload, AfterAFailedBuildTheConsoleInTheWorldSaysSoAndChangesNothing) {
    in_world();
    e.vm_fails = true;
    e.world.res_mut<us::ReloadUiPending>()->pending = true;
    const size_t warned = log_lines_with(kNoVm);
    reload_frame();
    EXPECT_EQ(log_lines_with(kNoVm), warned + 1);
    EXPECT_EQ(e.installed(), nullptr);

    e.vm_fails = false;
    e.journal.clear();
    EXPECT_EQ(us::console_reload_ui(e.world, ""), kNoInterface);
    EXPECT_FALSE(pending());
    reload_frame();
    EXPECT_EQ(e.journal, Strings{});
    EXPECT_EQ(e.installed(), nullptr);
}

TEST_F(Reload, WithNoInterpreterOutsideTheWorldOrDuringTheEntryLoadTheConsoleSaysSo) {
    // At the login screen with no interpreter.
    EXPECT_EQ(us::console_reload_ui(e.world, ""), kNoInterface);
    EXPECT_FALSE(pending());
    // In the world while the entry load is building (the interpreter is parked).
    e.cost = 9ms;
    e.enter_world();
    e.frame();
    ASSERT_NE(e.pending(), nullptr);
    EXPECT_EQ(us::console_reload_ui(e.world, ""), kNoInterface);
    EXPECT_FALSE(pending());
}

}  // namespace
}  // namespace interface_ui_script_lifecycle_reload_test_file
