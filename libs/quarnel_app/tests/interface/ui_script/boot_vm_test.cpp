// The boot interpreter on a small archive: the emote-token filter, both sentinels with their log
// lines, consecutive session numbers, the installation without archives, and parking.
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_script_boot_vm_test_file {

namespace {

namespace us = quarnel_app::ui_script;
namespace lc = quarnel_app::ui_script::lifecycle;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::MemoryChain;
using quarnel_fixtures::text_bytes;

// The filter gets the whole text of a file and returns the accepted lines trimmed and joined with
// a newline, plus their number. In the second case the tab, the blanks and both carriage returns
// go, so two lines come back as one chunk with no trailing newline and a count of 2. A rejected
// line leaves no trace in either result, and empty input gives an empty chunk and 0.
TEST(BootVmEmoteTokens, KeepsOnlyExactTokenLinesTrimmed) {
    struct Case {
        const char* text;
        const char* chunk;
        size_t count;
    };
    const Case cases[] = {
        {"EMOTE1_TOKEN = \"AGREE\";", "EMOTE1_TOKEN = \"AGREE\";", 1},
        {"\tEMOTE12_TOKEN = \"SIT_2\";\r\n  EMOTE87_TOKEN = \"SIT\";  \r", "EMOTE12_TOKEN = \"SIT_2\";\nEMOTE87_TOKEN = \"SIT\";", 2},
        {"EMOTE1_TOKEN = \"agree\";", "", 0},           // lower case value
        {"EMOTE_TOKEN = \"AGREE\";", "", 0},            // no digits
        {"EMOTE1_TOKEN = \"\";", "", 0},                // empty value
        {"EMOTE1_TOKEN = \"AGREE\"", "", 0},            // no semicolon
        {"EMOTE1_TOKEN = \"AGREE\"; -- x", "", 0},      // something after
        {"x = 1; EMOTE1_TOKEN = \"AGREE\";", "", 0},    // something before
        {"EMOTE1_TOKEN  = \"AGREE\";", "", 0},          // two blanks
        {"EMOTE1_TOKEN = \"AG-REE\";", "", 0},          // a character outside the set
        {"\n\nEMOTE3_TOKEN = \"A\";\n", "EMOTE3_TOKEN = \"A\";", 1},
        {"", "", 0},
    };
    // The input text is the failure message, because the cases carry no names of their own.
    for (const auto& c : cases) {
        const auto got = lc::emote_token_lines(c.text);
        EXPECT_EQ(got.chunk, c.chunk) << c.text;
        EXPECT_EQ(got.count, c.count) << c.text;
    }
}

// The tests drive one world through the boot functions and read the outcome back from its
// resources and from the log. The world starts without archives, so a test that needs files calls
// with_files before it installs or creates an interpreter.
class BootVm : public ::testing::Test {
protected:
    // Puts a chain made of the given files into the world as its WorldAssets resource. A second
    // call would replace both. A file left out of the list is one the interpreter fails to read,
    // which some tests rely on.
    void with_files(std::vector<quarnel_fixtures::NamedBytes> files) {
        chain = std::make_unique<MemoryChain>(std::move(files));
        world.insert_resource(quarnel_assets::WorldAssets(chain->shared()));
    }
    // Null while nothing is installed. Fetch it again after an install, a take or an unpark, since
    // those change which interpreter it points to.
    quarnel_ui::script::UiScript* installed() { return us::installed_vm(world); }
    // The host that holds the seam and the session number; null once the installed interpreter has
    // been taken out.
    us::InstalledHost* slot() { return world.non_send_mut<us::InstalledHost>(); }

    // Declared before the world, so it is destroyed after it. It stays null in tests that bring no
    // files or open their own chain.
    std::unique_ptr<MemoryChain> chain;
    engine::World world;
};

// The first file sets just the string looked for in GlobalStrings. In the second, two of the four
// lines pass the filter, so the log must speak of 2 tokens, and EMOTE87_TOKEN has the expected
// value SIT.
TEST_F(BootVm, SentinelsOfTheFixtureFilesAreLoggedAndTheTokensRun) {
    with_files({{"Interface\\FrameXML\\GlobalStrings.lua", text_bytes("SPELL_FAILED_NO_AMMO = \"Needs ammunition\";\n")},
                {"Interface\\FrameXML\\ChatFrame.lua",
                 text_bytes("NOT_A_TOKEN = \"X\";\n\tEMOTE1_TOKEN = \"AGREE\";\r\nEMOTE87_TOKEN = \"SIT\";\nprint_me()\n")}});
    // The same message can already be in the log from another test of this process, so the tests
    // count matching lines before and after and expect a difference of one.
    const size_t strings_before = log_lines_with("ui_script: GlobalStrings loaded");
    const size_t tokens_before = log_lines_with("ui_script: 2 emote tokens loaded");
    lc::install_boot_vm(world);
    auto* host = installed();
    ASSERT_NE(host, nullptr);
    // The seam beside it is keyed by its session and reads the same interpreter.
    ASSERT_NE(slot(), nullptr);
    // Equal session numbers tie the host to this very interpreter; the lines below then read
    // globals through the seam that the files set when they ran.
    EXPECT_EQ(slot()->session(), host->session());
    EXPECT_EQ(us::installed_vm(slot()), host);
    EXPECT_EQ(slot()->seam().global_string("SPELL_FAILED_NO_AMMO"), "Needs ammunition");
    EXPECT_EQ(log_lines_with("ui_script: GlobalStrings loaded"), strings_before + 1);
    EXPECT_EQ(log_lines_with("ui_script: 2 emote tokens loaded"), tokens_before + 1);
    EXPECT_EQ(slot()->seam().global_string("EMOTE1_TOKEN"), "AGREE");
    // Only the token lines ran.
    EXPECT_EQ(slot()->seam().global_string("NOT_A_TOKEN"), std::nullopt);
}

// The same path as above, but with archives written to disk and opened by open_chain, so the
// fixture installation itself is checked. Its ChatFrame.lua has to yield 6 token lines with the
// sentinel among them; a change to that fixture changes the number here.
TEST_F(BootVm, FixtureInstallationCarriesBothSentinels) {
    quarnel_app_test::TempDir root;
    ASSERT_TRUE(quarnel_fixtures::installation::write_installation(root.path() / "Data"));
    auto opened = quarnel_formats::open_chain(root.path() / "Data");
    ASSERT_TRUE(opened.has_value()) << fmt::format("{}", opened.error());
    world.insert_resource(quarnel_assets::WorldAssets(
        std::make_shared<const quarnel_formats::chain::Chain>(std::move(*opened))));
    const size_t strings_before = log_lines_with("ui_script: GlobalStrings loaded");
    const size_t tokens_before = log_lines_with("ui_script: 6 emote tokens loaded");
    lc::install_boot_vm(world);
    ASSERT_NE(installed(), nullptr);
    EXPECT_EQ(log_lines_with("ui_script: GlobalStrings loaded"), strings_before + 1);
    EXPECT_EQ(log_lines_with("ui_script: 6 emote tokens loaded"), tokens_before + 1);
}

// Both files run without an error but do not set the global that is looked for. EMOTE86_TOKEN
// passes the filter, hence "1 lines" in the message, while EMOTE87_TOKEN stays unset and is
// reported as None. A missing sentinel is a log line and does not stop the installation.
TEST_F(BootVm, MissingSentinelsAreLoggedAndTheInterpreterIsInstalledAnyway) {
    with_files({{"Interface\\FrameXML\\GlobalStrings.lua", text_bytes("OTHER = \"x\";\n")},
                {"Interface\\FrameXML\\ChatFrame.lua", text_bytes("EMOTE86_TOKEN = \"STAND\";\n")}});
    const size_t strings_before = log_lines_with("ui_script: GlobalStrings sentinel missing (None) — error lines broken");
    const std::string tokens = "ui_script: emote token sentinel is None, not \"SIT\" (1 lines) — emote slash commands are broken";
    const size_t tokens_before = log_lines_with(tokens);
    lc::install_boot_vm(world);
    EXPECT_NE(installed(), nullptr);
    EXPECT_EQ(log_lines_with("ui_script: GlobalStrings sentinel missing (None) — error lines broken"), strings_before + 1);
    EXPECT_EQ(log_lines_with(tokens), tokens_before + 1);
}

// Here the sentinel exists with another value, so the message shows Some("STAND") with its quotes
// instead of None. The archive has no GlobalStrings.lua, and what is logged about that is not
// checked.
TEST_F(BootVm, AWrongSentinelIsLoggedInItsDebugForm) {
    with_files({{"Interface\\FrameXML\\ChatFrame.lua", text_bytes("EMOTE87_TOKEN = \"STAND\";\n")}});
    const std::string tokens =
        "ui_script: emote token sentinel is Some(\"STAND\"), not \"SIT\" (1 lines) — emote slash commands are broken";
    const size_t tokens_before = log_lines_with(tokens);
    lc::install_boot_vm(world);
    EXPECT_EQ(log_lines_with(tokens), tokens_before + 1);
}

// Two different failures in one run: GlobalStrings.lua is found but has a syntax error, and
// ChatFrame.lua is not in the archive. The searched texts end at the colon, so the wording of the
// error after it is left open.
TEST_F(BootVm, UnreadableAndBrokenFilesAreLoggedWithTheirWords) {
    with_files({{"Interface\\FrameXML\\GlobalStrings.lua", text_bytes("SPELL_FAILED_NO_AMMO = = 1\n")}});
    const size_t run_before = log_lines_with("ui_script: GlobalStrings.lua failed to run: ");
    const size_t read_before = log_lines_with("ui_script: ChatFrame.lua read failed — emote commands will be dead: ");
    lc::install_boot_vm(world);
    EXPECT_NE(installed(), nullptr);
    EXPECT_EQ(log_lines_with("ui_script: GlobalStrings.lua failed to run: "), run_before + 1);
    EXPECT_EQ(log_lines_with("ui_script: ChatFrame.lua read failed — emote commands will be dead: "), read_before + 1);
}

// with_files is not called, so the world has no WorldAssets. The interpreter is installed all the
// same, and a global that no file has set reads as nullopt.
TEST_F(BootVm, WithoutArchivesOneWarningAndStillAnInterpreter) {
    const size_t before = log_lines_with("ui_script: no patch chain — GlobalStrings absent, error lines will be empty");
    lc::install_boot_vm(world);
    ASSERT_NE(installed(), nullptr);
    EXPECT_EQ(log_lines_with("ui_script: no patch chain — GlobalStrings absent, error lines will be empty"), before + 1);
    EXPECT_EQ(slot()->seam().global_string("SPELL_FAILED_NO_AMMO"), std::nullopt);
}

// new_vm hands the interpreter to the caller and leaves the world's slot empty; install_boot_vm
// fills the slot. Both draw from one sequence of session numbers that does not start at 0.
TEST_F(BootVm, EachInterpreterTakesTheNextSessionAndLogsIt) {
    auto first = lc::new_vm(world);
    auto second = lc::new_vm(world);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->session(), 0u);
    EXPECT_EQ(second->session(), first->session() + 1);
    EXPECT_EQ(installed(), nullptr);  // created, not installed
    // An absolute count works here, unlike in the tests above, because the session number in the
    // line belongs to one interpreter.
    EXPECT_EQ(log_lines_with(fmt::format("ui_script: new VM, session {}", first->session())), 1u);
    EXPECT_EQ(log_lines_with(fmt::format("ui_script: new VM, session {}", second->session())), 1u);
    // Installing the boot interpreter twice replaces the first with a newer session.
    lc::install_boot_vm(world);
    // Kept as a number, not a pointer, because the next install replaces the interpreter it was
    // read from. The difference of 1 also shows that an install uses up a single session number.
    const uint64_t boot = installed()->session();
    lc::install_boot_vm(world);
    EXPECT_EQ(installed()->session(), boot + 1);
}

// The empty file list still matters: it creates the WorldAssets resource on which new_vm sets
// loose_addon_root.
TEST_F(BootVm, NewInterpreterTakesTheClockAndTheLooseAddonRoot) {
    with_files({});
    quarnel_app_test::TempDir home;
    {
        // The folder is derived from QUARNEL_HOME, so the test points it at a temporary directory
        // and expects AddOns below it.
        engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
        auto vm = lc::new_vm(world);
        ASSERT_TRUE(vm.has_value());
        EXPECT_EQ(world.res<quarnel_assets::WorldAssets>()->loose_addon_root, std::optional(home.path() / "AddOns"));
        EXPECT_EQ(world.res<us::UiClock>(), nullptr);  // no real-time clock: left alone
        EXPECT_EQ(vm->now(), 0.0);
    }
    {
        // A capture run has no per-user folder, so no loose root.
        engine::env::ScopedEnv env({{"QUARNEL_CAPTURE", "1"}});
        // The clock is advanced by hand, so its reading does not depend on how long the test
        // takes. The expectations use the clock's own elapsed time, not a literal sum of the two
        // steps.
        engine::RealTime real;
        real.update_with_duration(std::chrono::milliseconds(1500));
        real.update_with_duration(std::chrono::milliseconds(250));
        world.insert_resource(real);
        auto vm = lc::new_vm(world);
        ASSERT_TRUE(vm.has_value());
        EXPECT_EQ(world.res<quarnel_assets::WorldAssets>()->loose_addon_root, std::nullopt);
        EXPECT_EQ(vm->now(), real.elapsed_secs_f64());
        ASSERT_NE(world.res<us::UiClock>(), nullptr);
        // Creating the interpreter also creates the UiClock resource, with the same time as the
        // interpreter and the instant of the clock's last update.
        EXPECT_EQ(world.res<us::UiClock>()->now, real.elapsed_secs_f64());
        EXPECT_EQ(world.res<us::UiClock>()->at, *real.last_update());
    }
}

// Session numbers tell the interpreters apart throughout. The parked one has to come back as
// itself, with its seam, and not as a newly created interpreter with a new number.
TEST_F(BootVm, UnparkingRestoresTheParkedInterpreterAndDropsTheInstalledOne) {
    lc::install_boot_vm(world);
    auto parked = us::take_installed(world);
    ASSERT_TRUE(parked.has_value());
    EXPECT_EQ(slot(), nullptr);  // the seam leaves with it
    // Read before the next line moves the interpreter into the parked resource.
    const uint64_t parked_session = parked->session();
    world.insert_non_send_resource(lc::ParkedBootVm{std::move(parked)});
    lc::install_boot_vm(world);
    ASSERT_NE(installed(), nullptr);
    // Without this check the comparison after unparking could pass with the parked interpreter
    // never having left the slot.
    EXPECT_NE(installed()->session(), parked_session);
    lc::unpark_boot_vm(world);
    ASSERT_NE(installed(), nullptr);
    EXPECT_EQ(installed()->session(), parked_session);
    EXPECT_EQ(slot()->session(), parked_session);
    EXPECT_EQ(world.res<lc::ParkedBootVm>(), nullptr);
    // Nothing parked: nothing changes.
    lc::unpark_boot_vm(world);
    EXPECT_EQ(installed()->session(), parked_session);
}

}  // namespace
}  // namespace interface_ui_script_boot_vm_test_file
