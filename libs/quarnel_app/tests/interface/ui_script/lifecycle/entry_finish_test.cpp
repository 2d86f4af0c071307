// Entry finish and close: the saved variables before "VARIABLES_LOADED", a name-plate setting retired
// from the settings file winning over them, "PLAYER_LOGIN" after, both also when the file fails;
// then the load log on disk, the combat-text face, the interpreter installed with its identity and
// the leaving armed.
#include "quarnel_app/interface/ui_script/lifecycle/entry_finish.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/status.hpp"

namespace interface_ui_script_lifecycle_entry_finish_test_file {

namespace {

namespace lc = quarnel_app::ui_script::lifecycle;
namespace us = quarnel_app::ui_script;
using quarnel_app::CharacterIdentity;
using quarnel_app::cvars::Cvars;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_ui::script::UiScript;

// An interpreter whose frame notes each login event with the name-plate global and a saved value.
UiScript watching_vm() {
    auto vm = UiScript::create();
    if (!vm) ADD_FAILURE() << vm.error().message;
    // The frame registers "PLAYER_LOGIN" first, so the order inside Seen comes from the firing and
    // not from the registration. Each event appends "event:NAMEPLATES_ON:Opts" and a space, which
    // is why the expected texts end in one. Opts is left unset here and reads "nil" until a saved
    // file assigns it.
    EXPECT_TRUE(vm->run("Seen = '' NAMEPLATES_ON = false local f = CreateFrame('Frame')\n"
                        "f:RegisterEvent('PLAYER_LOGIN') f:RegisterEvent('VARIABLES_LOADED')\n"
                        "f:SetScript('OnEvent', function() Seen = Seen .. event .. ':' .. tostring(NAMEPLATES_ON) .. "
                        "':' .. tostring(Opts) .. ' ' end)"));
    return std::move(*vm);
}

// A failed evaluation comes back as text, so a comparison prints the script error instead of
// reading an empty result.
std::string text_of(UiScript& vm, std::string_view expression) {
    auto value = vm.eval_string(expression);
    return value ? *value : "error: " + value.error().message;
}

// The member order matters: env takes its value from dir, so dir has to be constructed first, and
// it is destroyed last.
struct Home {
    quarnel_app_test::TempDir dir;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", dir.str()}}};
    std::filesystem::path saved() const { return dir.path() / "saved-variables.lua"; }
};

TEST(EntryFinish, TheRetiredSettingWinsOverTheSavedVariablesAndTheLoginFollows) {
    Home home;
    // Three values compete for NAMEPLATES_ON: false from watching_vm, nil from this file and true
    // from the setting below. Seeing true at both events means the setting was applied after the
    // file and before the first event, while Opts at 5 shows that the file did run.
    spit(home.saved(), "NAMEPLATES_ON = nil\nOpts = 5\n");
    engine::World world;
    Cvars store;
    store.file_entries = {{"nameplateShowEnemies", "1"}};
    world.insert_resource(std::move(store));
    UiScript vm = watching_vm();
    // The finish takes what the prepare returns, so the prepare has to come first.
    const lc::EntryInputs inputs = lc::entry_prepare(world, vm);
    lc::entry_finish(world, vm, inputs);
    EXPECT_EQ(text_of(vm, "Seen"), "VARIABLES_LOADED:true:5 PLAYER_LOGIN:true:5 ");
    // The retired entry was the only one, so an empty list means it has been taken out of the
    // store.
    EXPECT_TRUE(world.res<Cvars>()->file_entries.empty());
}

TEST(EntryFinish, AFileThatFailsIsHeldAndTheEventsStillFire) {
    Home home;
    spit(home.saved(), "Opts = 5\nerror('broken')\n");
    engine::World world;
    UiScript vm = watching_vm();
    // Drops earlier lines, so a warning found below comes from this finish.
    engine::log::clear_recent();
    lc::entry_finish(world, vm, lc::EntryInputs{});
    // Globals assigned before the failing statement keep their values.
    EXPECT_EQ(text_of(vm, "Seen"), "VARIABLES_LOADED:false:5 PLAYER_LOGIN:false:5 ");
    EXPECT_TRUE(vm.saved_file_held(home.saved()));
    bool warned = false;
    for (const auto& line : engine::log::recent()) warned |= line.find("did not load") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(EntryFinish, NoFileLeavesTheGlobalsAsTheyAre) {
    Home home;
    engine::World world;
    UiScript vm = watching_vm();
    lc::EntryInputs inputs;
    // watching_vm never sets this global, so "false" rather than "nil" at the end shows that a
    // setting is applied without a saved file too, and that a false value is assigned, not
    // skipped.
    inputs.legacy_settings = {{"FRIENDNAMEPLATES_ON", false}};
    lc::entry_finish(world, vm, inputs);
    EXPECT_EQ(text_of(vm, "Seen"), "VARIABLES_LOADED:false:nil PLAYER_LOGIN:false:nil ");
    EXPECT_EQ(text_of(vm, "tostring(FRIENDNAMEPLATES_ON)"), "false");
    EXPECT_FALSE(vm.saved_file_held(home.saved()));
}

TEST(EntryClose, WritesTheLogInstallsTheInterpreterAndArmsTheLeaving) {
    Home home;
    engine::World world;
    // The close arms this resource only where it already exists; the next test leaves it out and
    // finds none afterwards.
    world.init_resource<us::LeavingWorldArmed>();
    UiScript vm = watching_vm();
    quarnel_ui::status::Status status;
    status.report(2, "Couldn't open Interface\\FrameXML\\Missing.xml");
    vm.report_load_status(std::move(status));
    vm.set_instruction_budget(1'000'000);
    // Read before the move below, since vm is given away there; the equal number later proves that
    // the very same interpreter was installed.
    const uint64_t session = vm.session();

    lc::entry_close(world, std::move(vm), CharacterIdentity{"Silver", "Arlen"});
    const std::string log = slurp(home.dir.path() / "Logs" / "FrameXML.log");
    EXPECT_NE(log.find("Couldn't open Interface\\FrameXML\\Missing.xml"), std::string::npos) << log;
    UiScript* installed = us::installed_vm(world);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->session(), session);
    ASSERT_NE(world.res<us::AddOnIdentity>(), nullptr);
    EXPECT_EQ(world.res<us::AddOnIdentity>()->names, (CharacterIdentity{"Silver", "Arlen"}));
    EXPECT_TRUE(world.res<us::LeavingWorldArmed>()->armed);
    // The load's limit is gone: a script past a million instructions runs to its end.
    EXPECT_EQ(text_of(*installed, "(function() local n = 0 for i = 1, 3000000 do n = n + 1 end return tostring(n) end)()"),
              "3000000");
}

TEST(EntryClose, WithoutAnIdentityOrArmingResource) {
    Home home;
    engine::World world;
    // Without an identity the resource is still created, with empty names, so a reader has to
    // check the names as well as the pointer.
    lc::entry_close(world, watching_vm(), std::nullopt);
    ASSERT_NE(us::installed_vm(world), nullptr);
    ASSERT_NE(world.res<us::AddOnIdentity>(), nullptr);
    EXPECT_FALSE(world.res<us::AddOnIdentity>()->names);
    EXPECT_EQ(world.res<us::LeavingWorldArmed>(), nullptr);
}

TEST(EntryClose, EachLoadSaysAgainWhichFaceTheCombatTextUses) {
    Home home;
    engine::World world;
    UiScript chosen = watching_vm();
    // The backslash is escaped twice: four in the C++ literal become two in the Lua source and one
    // in the string, the same single one that "Fonts\\damage.ttf" holds below.
    ASSERT_TRUE(chosen.run("DAMAGE_TEXT_FONT = 'Fonts\\\\damage.ttf'"));
    lc::entry_close(world, std::move(chosen), std::nullopt);
    ASSERT_NE(world.res<quarnel_app::combat_text::DamageTextFont>(), nullptr);
    EXPECT_EQ(world.res<quarnel_app::combat_text::DamageTextFont>()->path, std::optional<std::string>("Fonts\\damage.ttf"));

    // A reloaded interface without the global goes back to the default face.
    lc::entry_close(world, watching_vm(), std::nullopt);
    // The second close in the same world keeps the resource and empties its path, so the first
    // load's face does not linger.
    ASSERT_NE(world.res<quarnel_app::combat_text::DamageTextFont>(), nullptr);
    EXPECT_EQ(world.res<quarnel_app::combat_text::DamageTextFont>()->path, std::nullopt);
}

}  // namespace
}  // namespace interface_ui_script_lifecycle_entry_finish_test_file
