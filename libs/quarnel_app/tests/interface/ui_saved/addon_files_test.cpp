// The per-addon saved-variable files: which loaded addons write which files, their text, the
// character folder made on the first save, the scopes kept apart when one file is held, and the
// warnings logged once the session's files are written.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_saved/addon_files.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"

namespace quarnel_app::ui_saved {
namespace {

namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::addon::AddOnInfo;

// A std::string, so the expected file texts below can be built from it with +.
const std::string HEADER(ADDON_FILE_HEADER);

// Builds a registration row from the names of the account-wide and the per-character globals.
// Enabled does not mean loaded: the fixture marks that separately through mark_addon_loaded.
AddOnInfo addon(std::string name, std::vector<std::string> account, std::vector<std::string> character) {
    AddOnInfo row;
    row.name = std::move(name);
    row.saved_variables = std::move(account);
    row.saved_variables_per_character = std::move(character);
    row.enabled = true;
    return row;
}

// Four addons: Foo (account FooDB), Pair (account A and B, character PairChar), Solo (character
// only), Plain (no saved variables) and Idle (never loaded). All but Idle are loaded.
class AddonSavedFiles : public ::testing::Test {
protected:
    // Runs no addon code. The addons are only registered and marked as loaded, so each test sets
    // the globals itself before it saves.
    void SetUp() override {
        // The character folder lies inside the account folder, so removing "saved" clears both
        // scopes at once.
        folders_ = AddonSaveFolders{home_.path() / "saved", home_.path() / "saved" / "Realm-Hero"};
        auto host = UiScript::create();
        ASSERT_TRUE(host) << host.error().message;
        host_.emplace(std::move(*host));
        host_->register_addons({addon("Foo", {"FooDB"}, {}), addon("Pair", {"A", "B"}, {"PairChar"}),
                                addon("Solo", {}, {"SoloChar"}), addon("Plain", {}, {}), addon("Idle", {"IdleDB"}, {})},
                               std::nullopt, folders_.account, folders_.character);
        // Idle is left out on purpose: it is enabled and names a saved variable, so only its not
        // being loaded can keep its file from being written.
        for (const char* name : {"Foo", "Pair", "Solo", "Plain"}) host_->mark_addon_loaded(name);
    }
    UiScript& host() { return *host_; }

    // Declared first and so destroyed last: the host is gone before the temporary folder's object
    // is.
    quarnel_app_test::TempDir home_;
    AddonSaveFolders folders_;
    std::optional<UiScript> host_;
};

// Pins the header by numbers, since the other tests build their expected texts from the same
// constant and would follow a change to it unnoticed.
TEST_F(AddonSavedFiles, HeaderIsTwoLinesOf126Bytes) {
    EXPECT_EQ(ADDON_FILE_HEADER.size(), 126u);
    EXPECT_EQ(std::count(ADDON_FILE_HEADER.begin(), ADDON_FILE_HEADER.end(), '\n'), 2);
}

TEST_F(AddonSavedFiles, LoadedAddonsWriteTheirScopesInTocOrder) {
    // FooDB stays unset to show what a missing global writes, while IdleDB is set although its
    // addon is not loaded.
    ASSERT_TRUE(host().run("A = 3 B = {key = 'v'} PairChar = true SoloChar = 1 IdleDB = 9"));
    const AddonSaveReport report = save_addon_variables(host(), folders_);
    // The comparison is ordered: addons as they were registered, and within one addon the account
    // file before the character file, as Pair shows.
    EXPECT_EQ(report.written, (std::vector<fs::path>{*folders_.account / "Foo.lua", *folders_.account / "Pair.lua",
                                                     *folders_.character / "Pair.lua", *folders_.character / "Solo.lua"}));
    EXPECT_EQ(report.held, std::vector<fs::path>{});
    EXPECT_EQ(report.failures, std::vector<std::string>{});
    // A declared global without a value still gets a line, so Foo has a file, while Plain, which
    // declares none, has no file at all.
    EXPECT_EQ(slurp(*folders_.account / "Foo.lua"), HEADER + "FooDB = nil\n");
    EXPECT_EQ(slurp(*folders_.account / "Pair.lua"), HEADER + "A = 3\nB = {\n\t[\"key\"] = \"v\",\n}\n");
    EXPECT_EQ(slurp(*folders_.character / "Pair.lua"), HEADER + "PairChar = true\n");
    EXPECT_FALSE(fs::exists(*folders_.account / "Plain.lua"));
    EXPECT_FALSE(fs::exists(*folders_.account / "Idle.lua"));

    // Without an identity there is no character folder: Solo writes nothing.
    fs::remove_all(home_.path() / "saved");
    // The first save's files were removed just above, so the checks below see only what this
    // second save creates. Pair still writes its account half.
    const AddonSaveReport bare = save_addon_variables(host(), AddonSaveFolders{folders_.account, std::nullopt});
    EXPECT_EQ(bare.written, (std::vector<fs::path>{*folders_.account / "Foo.lua", *folders_.account / "Pair.lua"}));
    EXPECT_FALSE(fs::exists(*folders_.character));
}

TEST_F(AddonSavedFiles, AHeldCharacterFileStaysAndTheAccountFileIsStillWritten) {
    // The table is never closed, so Lua cannot parse the file and the load fails.
    const std::string broken = "PairChar = {\n";
    spit(*folders_.character / "Pair.lua", broken);
    spit(*folders_.account / "Pair.lua", "A = 1\n");
    host().load_addon_saved_variables("Pair");
    EXPECT_TRUE(host().saved_file_held(*folders_.character / "Pair.lua"));
    EXPECT_EQ(host().eval_string("tostring(A)").value_or("?"), "1");
    // Both globals now differ from the disk: A must go from 1 to 2 in the account file, while
    // 'fresh' must not replace the broken text.
    ASSERT_TRUE(host().run("A = 2 PairChar = 'fresh'"));

    // Emptied first, so that the count below covers this save alone.
    engine::log::clear_recent();
    const AddonSaveReport report = save_addon_variables(host(), folders_);
    EXPECT_EQ(report.held, std::vector<fs::path>{*folders_.character / "Pair.lua"});
    EXPECT_EQ(slurp(*folders_.character / "Pair.lua"), broken);
    EXPECT_EQ(slurp(*folders_.account / "Pair.lua"), HEADER + "A = 2\nB = nil\n");
    size_t warned = 0;
    const std::string warning = "ui_script: " + (*folders_.character / "Pair.lua").string() + ", did not load this session — left as it is";
    // Each matching line adds 1 and any other adds 0, so the total shows the warning came exactly
    // once.
    for (const std::string& line : engine::log::recent()) warned += line.find(warning) != std::string::npos;
    EXPECT_EQ(warned, 1u);
}

TEST_F(AddonSavedFiles, GlobalsLeftOutAreNamedInOneLoggedWarningAndAFailedWriteStopsNoOther) {
    // A function cannot be written as a saved value. Inside FooDB only the key fn is dropped and
    // ok = 1 stays; as the whole value of A it drops the line, where an unset global such as B
    // would give "B = nil".
    ASSERT_TRUE(host().run("FooDB = {ok = 1, fn = math.floor} A = math.floor"));
    // A plain file in the place of a parent folder makes it impossible to create the character
    // folder beneath it.
    spit(home_.path() / "blocker", "");
    folders_.character = home_.path() / "blocker" / "Realm-Hero";
    engine::log::clear_recent();
    const AddonSaveReport report = save_addon_variables(host(), folders_);
    EXPECT_EQ(slurp(*folders_.account / "Foo.lua"), HEADER + "FooDB = {\n\t[\"ok\"] = 1,\n}\n");
    EXPECT_EQ(slurp(*folders_.account / "Pair.lua"), HEADER + "B = nil\n");
    EXPECT_EQ(report.written, (std::vector<fs::path>{*folders_.account / "Foo.lua", *folders_.account / "Pair.lua"}));
    ASSERT_EQ(report.failures.size(), 2u);  // Pair's and Solo's character files
    // A failure starts with the path of its file. Pair comes first because it was registered
    // before Solo.
    EXPECT_TRUE(report.failures[0].starts_with((*folders_.character / "Pair.lua").string() + ": ")) << report.failures[0];
    std::vector<std::string> warnings;
    for (const std::string& line : engine::log::recent())
        if (line.find("ui_script: saved variables: ") != std::string::npos) warnings.push_back(line);
    // One per file that left a global out, after every write; what FooDB's table dropped goes unnamed.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ui_script: saved variables: saved variables: not serializable, skipped: A"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(warnings[0].find("FooDB"), std::string::npos) << warnings[0];
    // The warning is in the log and no longer queued in the host, so a later take would not report
    // it again.
    EXPECT_TRUE(host().take_warnings().empty());
}

}  // namespace
}  // namespace quarnel_app::ui_saved
