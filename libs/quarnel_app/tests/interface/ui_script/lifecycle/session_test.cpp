// The end of an interface session: the last events come before every write, "PLAYER_LEAVING_WORLD"
// only when armed, the shared pointer and keyboard state cleared, a fresh boot interpreter after
// leaving the world and none after the exit, and nothing at all while an entry load was unfinished.
#include "quarnel_app/interface/ui_script/lifecycle/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_script/lifecycle/entry_fixture.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace interface_ui_script_lifecycle_session_test_file {

namespace {

using namespace entry_fixture;
namespace fs = std::filesystem;

// A handler journals the two last events into a saved global, so the file shows what it held
// when it was written.
constexpr const char* kWatcher =
    "RegisterForSave('LastWords') LastWords = '' local f = CreateFrame('Frame')"
    " f:RegisterEvent('PLAYER_LEAVING_WORLD') f:RegisterEvent('PLAYER_LOGOUT')"
    " f:SetScript('OnEvent', function() LastWords = LastWords .. event .. ';' end)";

// Gives each test a home directory of its own, so whether a file exists afterwards tells whether
// that test's session end wrote it.
class SessionEnd : public ::testing::Test {
protected:
    // Must stay above `env`, whose initializer reads this directory's path; members are
    // initialized in declaration order.
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{"QUARNEL_HOME", home.str()}};

    fs::path saved_file() { return *quarnel_app::ui_saved::saved_variables_file(); }
    // The realm and name are fixed here and must match the identity the entry fixture uses, or the
    // existence checks would look at the wrong file.
    fs::path layout_file() { return *quarnel_app::local_state::layout_character_path("Realm", "Ann"); }
    std::string saved_text() { return quarnel_app_test::slurp(saved_file()); }

    // A world in the world with a finished interface that watches its last events.
    uint64_t in_world(EntryWorld& e, bool armed) {
        // Armed before entering, standing for a player object that exists; it decides whether
        // PLAYER_LEAVING_WORLD is fired at the end.
        e.world.init_resource<us::LeavingWorldArmed>().armed = armed;
        e.world.init_resource<us::AddOnIdentity>();
        e.enter_world();
        // At the fixture's default cost the whole entry load fits into this one frame, so the
        // interface is installed right after it.
        e.frame();
        EXPECT_NE(e.installed(), nullptr);
        // The watcher has to be registered before the session ends, since it records events only
        // from then on.
        EXPECT_TRUE(e.installed()->run(kWatcher));
        return e.installed()->session();
    }
};

TEST_F(SessionEnd, TheLastEventsComeBeforeEveryWrite) {
    struct Case {
        bool leaving;
        const char* words;
    };
    for (const Case c : {Case{true, "PLAYER_LEAVING_WORLD;PLAYER_LOGOUT;"}, Case{false, "PLAYER_LOGOUT;"}}) {
        auto vm = Vm::create();
        ASSERT_TRUE(vm.has_value());
        ASSERT_TRUE(vm->run(kWatcher));
        // Calls the shared shutdown step directly on an interpreter without a world, passing the
        // armed state as the last argument.
        lc::shutdown_ui_state(*vm, quarnel_app::CharacterIdentity{"Realm", "Ann"}, c.leaving);
        // The handler changes the saved global while the events run, so finding the words in the
        // file proves that the events came before the write. The surrounding quotes force a match
        // of the whole value: "PLAYER_LOGOUT;" alone would also be found inside the longer text.
        EXPECT_NE(saved_text().find(std::string("\"") + c.words + "\""), std::string::npos) << saved_text();
        EXPECT_TRUE(fs::exists(layout_file()));
        // Both files are removed so that the second case cannot pass on what the first one wrote.
        fs::remove(saved_file());
        fs::remove(layout_file());
    }
}

TEST_F(SessionEnd, NoIdentityWritesNoLayoutButTheSavedVariables) {
    auto vm = Vm::create();
    ASSERT_TRUE(vm.has_value());
    ASSERT_TRUE(vm->run(kWatcher));
    // The layout path is built from realm and name, so without an identity there is nowhere to
    // write it; the saved variables do not depend on one.
    lc::shutdown_ui_state(*vm, std::nullopt, false);
    EXPECT_FALSE(fs::exists(layout_file()));
    EXPECT_NE(saved_text().find("PLAYER_LOGOUT;"), std::string::npos);
}

TEST_F(SessionEnd, LeavingTheWorldClearsTheHandOversAndInstallsAFreshBootInterpreter) {
    EntryWorld e;
    const uint64_t session = in_world(e, true);
    // Every shared state starts at a value other than its cleared one, so the checks below can see
    // the reset.
    e.world.insert_resource(quarnel_app::PlayerUiHover{true, 7u});
    e.world.insert_resource(quarnel_app::UiKeyboardCapture{{}, true, true});
    e.world.insert_resource(us::CursorPayloadHeld{true});
    quarnel_app::minimap::MinimapWidget widget;
    widget.placed = true;
    // The zoom must survive: ending the session clears the widget's placement but keeps the
    // player's zoom level.
    widget.zoom = 3;
    e.world.insert_resource(widget);
    // Drops the steps journaled by the entry, leaving just what the session end adds.
    e.journal.clear();

    // The state changes first, as it does when the player really leaves; the end of the session
    // then runs outside the world.
    e.set_state(ClientState::CharSelect);
    lc::end_ui_session_with(e.world, e.steps());
    EXPECT_NE(saved_text().find("\"PLAYER_LEAVING_WORLD;PLAYER_LOGOUT;\""), std::string::npos) << saved_text();
    EXPECT_TRUE(fs::exists(layout_file()));
    EXPECT_EQ(e.journal, Strings{"fold"});
    EXPECT_FALSE(e.world.res<us::LeavingWorldArmed>()->armed);
    EXPECT_FALSE(e.world.res<us::AddOnIdentity>()->names.has_value());
    EXPECT_FALSE(e.world.res<quarnel_app::PlayerUiHover>()->hovered);
    EXPECT_FALSE(e.world.res<quarnel_app::PlayerUiHover>()->frame.has_value());
    EXPECT_FALSE(e.world.res<quarnel_app::UiKeyboardCapture>()->edit_box_focused);
    EXPECT_FALSE(e.world.res<quarnel_app::UiKeyboardCapture>()->arrows_pass);
    EXPECT_FALSE(e.world.res<us::CursorPayloadHeld>()->held);
    EXPECT_FALSE(e.world.res<quarnel_app::minimap::MinimapWidget>()->placed);
    EXPECT_EQ(e.world.res<quarnel_app::minimap::MinimapWidget>()->zoom, 3);
    ASSERT_NE(e.installed(), nullptr);
    // A higher session number shows that a new interpreter was installed, not the old one emptied.
    EXPECT_GT(e.installed()->session(), session);
    EXPECT_EQ(e.global(*e.installed(), "tostring(LastWords)"), "nil") << "a boot interpreter knows nothing";
}

TEST_F(SessionEnd, NoPlayerObjectMeansNoLeavingEvent) {
    EntryWorld e;
    in_world(e, false);
    lc::end_ui_session_with(e.world, e.steps());
    // The opening quote directly before PLAYER_LOGOUT rules out a leaving event ahead of it.
    EXPECT_NE(saved_text().find("\"PLAYER_LOGOUT;\""), std::string::npos) << saved_text();
}

TEST_F(SessionEnd, LeavingDuringTheEntryLoadFiresAndWritesNothing) {
    EntryWorld e;
    // With this cost per step the load spreads over several frames, so the test can stop in the
    // middle of it.
    e.cost = 9ms;
    e.world.init_resource<us::LeavingWorldArmed>().armed = true;
    e.enter_world();
    for (int i = 0; i < 5; ++i) e.frame();
    // Confirms that five frames reached the layer stage, so the session ends with a half-built
    // interface.
    ASSERT_EQ(e.pending()->stage, lc::EntryStage::of(lc::EntryStage::Kind::Layer));
    // The watcher goes into the parked interpreter; if the end fired events and saved there, a
    // file would appear.
    ASSERT_TRUE(e.parked()->run(kWatcher));
    const uint64_t building = e.parked()->session();
    e.journal.clear();

    e.set_state(ClientState::CharSelect);
    lc::end_ui_session_with(e.world, e.steps());
    // One more frame shows that the abandoned load does not resume.
    e.frame();
    EXPECT_EQ(e.journal, Strings{"fold"});
    EXPECT_FALSE(fs::exists(saved_file()));
    EXPECT_FALSE(fs::exists(layout_file()));
    EXPECT_EQ(e.pending(), nullptr);
    EXPECT_EQ(e.parked(), nullptr);
    ASSERT_NE(e.installed(), nullptr);
    EXPECT_GT(e.installed()->session(), building) << "the half-built interpreter is dropped";
    EXPECT_FALSE(e.world.res<us::LeavingWorldArmed>()->armed);
}

TEST_F(SessionEnd, TheExitSavesTheSameButBuildsNothing) {
    EntryWorld e;
    const uint64_t session = in_world(e, true);
    lc::shutdown_on_exit(e.world);
    EXPECT_NE(saved_text().find("\"PLAYER_LEAVING_WORLD;PLAYER_LOGOUT;\""), std::string::npos) << saved_text();
    EXPECT_TRUE(fs::exists(layout_file()));
    ASSERT_NE(e.installed(), nullptr);
    // The same session number means that the exit neither replaced the interpreter nor built a
    // boot one.
    EXPECT_EQ(e.installed()->session(), session);
    EXPECT_FALSE(e.world.res<us::LeavingWorldArmed>()->armed);
}

TEST_F(SessionEnd, TheExitDuringAnEntryLoadSavesNothing) {
    EntryWorld e;
    e.cost = 9ms;
    e.world.init_resource<us::LeavingWorldArmed>().armed = true;
    e.enter_world();
    e.frame();
    ASSERT_TRUE(e.parked()->run(kWatcher));
    lc::shutdown_on_exit(e.world);
    EXPECT_FALSE(fs::exists(saved_file()));
    // Here the exit returns without touching the flag, unlike leaving the world during a load,
    // which clears it.
    EXPECT_TRUE(e.world.res<us::LeavingWorldArmed>()->armed);
}

}  // namespace
}  // namespace interface_ui_script_lifecycle_session_test_file
