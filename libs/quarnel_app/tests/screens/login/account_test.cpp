// The remembered account name in the per-user folder: written exactly as typed, read back without
// surrounding white space, erased by the empty name, never touched without a per-user folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/screens/login/account.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::login {
namespace {

using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// Points QUARNEL_HOME at a temporary folder, saves and loads through the two account functions,
// and compares the results with the raw bytes of the file "account". Saving keeps the bytes as
// given while loading trims them, so a name with outer spaces does not come back as it was
// written. The folder is looked up anew after the variable changes, which lets each case use its
// own.
TEST(LoginAccountFile, SavesTheNameAsTypedAndTheEmptyNameErases) {
    TempDir dir;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
    const auto file = dir.path() / "account";

    // Eight bytes go into the file and six come back.
    save_account(" Thrall ");
    EXPECT_EQ(slurp(file), " Thrall ") << "no line end, nothing trimmed";
    EXPECT_EQ(load_saved_account(), "Thrall");
    save_account("Jaina");
    EXPECT_EQ(slurp(file), "Jaina");
    // No side file may be left next to the account once a save is done.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "account.tmp"));

    save_account("");
    EXPECT_FALSE(std::filesystem::exists(file));
    save_account("");  // already gone: nothing to report
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(load_saved_account(), "");
}

TEST(LoginAccountFile, LoadsTheBareNameOrNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // Only the ends are trimmed, and bytes that are not UTF-8 give no name instead of a part of
    // one. That row splits its literal because the hex escape would otherwise take in the "a" of
    // "all".
    const std::vector<Case> cases = {
        {"spaces and a line end", "  Thrall \n", "Thrall"},
        {"inner spaces stay", "\tno one\r\n", "no one"},
        {"Unicode white space", "\u3000J\u00e4ina\u00a0\u2028", "J\u00e4ina"},
        {"empty", "", ""},
        {"white space only", " \t\n\u3000", ""},
        {"not UTF-8", "Thr\xff" "all", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Declared after dir, so the variable is restored before the folder object goes.
        engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
        spit(dir.path() / "account", c.bytes);
        EXPECT_EQ(load_saved_account(), c.expected) << c.name;
    }
    TempDir dir;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
    EXPECT_EQ(load_saved_account(), "") << "missing";
    // A folder in the file's place exists but cannot be read as a file, and that counts as no
    // name.
    std::filesystem::create_directories(dir.path() / "account");
    EXPECT_EQ(load_saved_account(), "") << "unreadable";
}

TEST(LoginAccountFile, AFailedWriteIsLoggedAndTheLoginGoesOn) {
    TempDir dir;
    spit(dir.path() / "file", "not a folder");
    // The home is a plain file, so nothing can be created beneath it.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", (dir.path() / "file").string()}});
    // Compared as a difference, so lines logged earlier do not matter.
    const size_t before = quarnel_fixtures::log_lines_with("login: saving account name failed: ");
    save_account("Thrall");
    EXPECT_EQ(quarnel_fixtures::log_lines_with("login: saving account name failed: "), before + 1);
    save_account("");  // a failed deletion stays silent
    EXPECT_EQ(quarnel_fixtures::log_lines_with("login: saving account name failed: "), before + 1);
}

TEST(LoginAccountFile, ACaptureRunNeitherReadsNorWrites) {
    TempDir dir;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}, {"QUARNEL_CAPTURE", "1"}});
    // Written directly, since save_account does nothing in a capture run.
    spit(dir.path() / "account", "Thrall");
    EXPECT_EQ(load_saved_account(), "");
    save_account("Jaina");
    EXPECT_EQ(slurp(dir.path() / "account"), "Thrall");
    // Erasing is held back too, not just writing a new name.
    save_account("");
    EXPECT_EQ(slurp(dir.path() / "account"), "Thrall");
}

}  // namespace
}  // namespace quarnel_app::login
