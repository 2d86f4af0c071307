/*
 * Checks where the program keeps its local files and how it reads, replaces, removes and migrates
 * them. The home folder is chosen by a pure function from a few inputs, which a second layer
 * collects from the environment, and the path builders hang their names below it. File tests work
 * on real files in temporary folders. The rename hook and the migration guard are state of the
 * whole process, so tests that touch them must reset them.
 */
#include "quarnel_app/session/local_state.hpp"

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_formats/atomic_file.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace session_local_state_test_file {

namespace {

namespace ls = quarnel_app::local_state;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// Inputs are, in order, the capture switch, QUARNEL_HOME, the data folder and the executable's
// folder; the first that applies decides. No row yields a migration source, because each either
// captures, names QUARNEL_HOME or lacks one of the two folders.
TEST(Home, ChoiceFollowsCaptureThenQuarnelHomeThenDataHomeThenExecutable) {
    struct Case {
        ls::HomeInputs in;
        std::optional<ls::Path> home, migrate_from;
    };
    const ls::Path exe = "/opt/q", data = "/home/u/.local/share";
    const Case cases[] = {
        {{true, "/x", data, exe}, std::nullopt, std::nullopt},
        {{false, "/x", data, exe}, ls::Path("/x"), std::nullopt},
        // An empty QUARNEL_HOME is still the home folder, and wins without a migration.
        {{false, "", data, exe}, ls::Path(""), std::nullopt},
        {{true, "", data, exe}, std::nullopt, std::nullopt},
        {{false, std::nullopt, data, std::nullopt}, data / "org.quarnel.quarnel", std::nullopt},
        {{false, std::nullopt, std::nullopt, exe}, exe / "quarnel-config", std::nullopt},
        {{false, "", std::nullopt, std::nullopt}, ls::Path(""), std::nullopt},
        {{false, std::nullopt, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = ls::choose_home(c.in);
        EXPECT_EQ(got.home, c.home);
        EXPECT_EQ(got.migrate_from, c.migrate_from);
    }
}

TEST(Home, EnvironmentInputsAndBuilders) {
    {
        // The capture variable counts by being set, even to an empty text. It beats QUARNEL_HOME,
        // and without a home the path builders return nothing instead of a relative path.
        engine::env::ScopedEnv env({{"QUARNEL_CAPTURE", ""}, {"QUARNEL_HOME", "/q"}});
        EXPECT_FALSE(ls::home());
        EXPECT_FALSE(ls::diagnostics_dir());
        EXPECT_FALSE(ls::addons_state_path("r", "c"));
    }
    {
        engine::env::ScopedEnv env({{"QUARNEL_HOME", "/q"}, {"XDG_DATA_HOME", "/x"}});
        EXPECT_EQ(ls::home(), ls::Path("/q"));
        EXPECT_EQ(ls::fps_journal_path(), ls::Path("/q/Diagnostics/fps-journal.csv"));
        EXPECT_EQ(ls::shots_path(), ls::Path("/q/shots.txt"));
        EXPECT_EQ(ls::addons_state_path("Realm", "Hero"), ls::Path("/q/addons/Realm-Hero.txt"));
        // Names pass through the same replacement as file tokens: the apostrophe becomes an
        // underscore while ë stays.
        EXPECT_EQ(ls::addon_saved_character_dir("Mal'Ganis", "Zoë"), ls::Path("/q/saved/Mal_Ganis-Zoë"));
    }
    {
        engine::env::ScopedEnv env({{"QUARNEL_HOME", ""}, {"XDG_DATA_HOME", "/x"}});
        EXPECT_EQ(ls::home(), ls::Path(""));
        // Joining a name to an empty home gives a relative path, so the file lands in the working
        // directory.
        EXPECT_EQ(ls::saved_account_path(), ls::Path("account"));
    }
    {
        // Unlike QUARNEL_HOME, an empty XDG_DATA_HOME counts as unset and falls back to the folder
        // below HOME.
        engine::env::ScopedEnv env({{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}});
        EXPECT_EQ(ls::home_inputs().data_home, ls::Path("/home/u/.local/share"));
    }
}

TEST(FileToken, KeepsLettersAndDigitsOfAnyScript) {
    const std::pair<std::string, std::string> cases[] = {
        {"Mal'Ganis", "Mal_Ganis"}, {"", "unknown"},      {"Ærøskøbing", "Ærøskøbing"},
        {"!?.", "___"},             {"a b-c", "a_b_c"},    {"\xff", "_"},
        {"Ⅻ٣", "Ⅻ٣"},
        // Alphabetic by property though not of a letter category: a circled letter (So) and the
        // combining iota subscript (Mn); other marks and symbols are not.
        {"Ⓐb", "Ⓐb"},              {"a\u0345", "a\u0345"},  {"e\u0301", "e_"},
        {"\u2460", "\u2460"},      {"\u00a9\u20ac", "__"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ls::file_token(in), out) << in;
}

// Takes the place of the rename step and fails without touching either path, so the write stops
// with its temporary complete and the target untouched.
std::error_code failing_rename(const ls::Path&, const ls::Path&) { return std::make_error_code(std::errc::io_error); }

TEST(AtomicWrite, ReplacesWholeFileAndKeepsOldOneWhenRenameFails) {
    TempDir dir;
    const auto target = dir.path() / "home" / "macros" / "account.txt";
    ASSERT_TRUE(ls::write_atomic(target, "old"));  // creates the missing folders
    EXPECT_EQ(slurp(target), "old");
    // The temporary sits beside its target, which keeps the final rename within one folder. Its
    // extension replaces an existing one, so account.txt gives account.tmp and not
    // account.txt.tmp.
    EXPECT_EQ(ls::temporary_for(target), dir.path() / "home" / "macros" / "account.tmp");
    EXPECT_EQ(ls::temporary_for(dir.path() / "account"), dir.path() / "account.tmp");

    quarnel_formats::atomic_file::set_rename_for_tests(&failing_rename);
    auto r = ls::write_atomic(target, "new contents");
    // The hook is put back before the first ASSERT, since a failing ASSERT leaves the test at once
    // and later writes would inherit the failing rename.
    quarnel_formats::atomic_file::set_rename_for_tests(nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(slurp(target), "old");
    // The temporary stays behind; the next attempt truncates it.
    EXPECT_EQ(slurp(ls::temporary_for(target)), "new contents");

    // The new text is shorter than the temporary left behind, so without truncation the target
    // would end up as "new contents".
    ASSERT_TRUE(ls::write_atomic(target, "new"));
    EXPECT_EQ(slurp(target), "new");
    auto back = ls::read(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "new");
}

// The goal is that the file is gone, so a missing one is a success; reading the same missing path
// is still an error.
TEST(RemoveFile, MissingFileCountsAsRemoved) {
    TempDir dir;
    EXPECT_TRUE(ls::remove_file(dir.path() / "nothing"));
    spit(dir.path() / "f", "x");
    EXPECT_TRUE(ls::remove_file(dir.path() / "f"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "f"));
    EXPECT_FALSE(ls::remove_file(dir.path()));  // a folder is no file
    EXPECT_FALSE(ls::read(dir.path() / "nothing"));
}

TEST(ReadFile, WhatIsNoReadableFileIsAnErrorNotAThrow) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder");
    // The link's relative target is its own name, so resolving it never ends and the system
    // reports too many levels.
    std::filesystem::create_symlink("loop", dir.path() / "loop");
    spit(dir.path() / "empty", "");
    struct Case {
        const char* name;
        std::errc error;
    };
    const Case cases[] = {
        {"folder", std::errc::is_a_directory},
        {"loop", std::errc::too_many_symbolic_link_levels},
        {"nothing", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        auto r = ls::read(dir.path() / c.name);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name << ": " << r.error().message();
    }
    // An empty file is a successful read of zero bytes, which callers can tell apart from a
    // missing file.
    auto empty = ls::read(dir.path() / "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(Migrate, MovesEntriesAndLeavesNamesTheNewFolderHas) {
    TempDir dir;
    const auto from = dir.path() / "quarnel-config", to = dir.path() / "new" / "home";
    spit(from / "config.toml", "old config");
    spit(from / "account", "me");
    spit(from / "saved" / "x.lua", "x");
    spit(to / "config.toml", "new config");
    // The count is of top-level entries moved: account and the folder saved make 2, whatever saved
    // contains. config.toml exists on both sides, so it stays where it was and isn't counted.
    EXPECT_EQ(ls::migrate(from, to), 2u);
    EXPECT_EQ(slurp(to / "config.toml"), "new config");
    EXPECT_EQ(slurp(from / "config.toml"), "old config");
    EXPECT_EQ(slurp(to / "account"), "me");
    EXPECT_EQ(slurp(to / "saved" / "x.lua"), "x");
    EXPECT_EQ(ls::migrate(dir.path() / "absent", to), 0u);
}

TEST(Migrate, HomeMovesTheFolderBesideTheExecutableOncePerProcess) {
    TempDir dir;
    // Migration looks beside the running test program, so the old folder has to be created there
    // and can't live in the temporary folder.
    const auto legacy = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quarnel-config";
    // Clears what an interrupted run may have left, which would otherwise be moved along.
    std::filesystem::remove_all(legacy);
    spit(legacy / "account", "me");
    // Any earlier call of home() in this process may have set the guard, and then nothing would
    // move.
    ls::reset_migration_for_tests();
    engine::env::ScopedEnv env({{"XDG_DATA_HOME", dir.str()}});
    auto h = ls::home();
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, dir.path() / "org.quarnel.quarnel");
    EXPECT_EQ(slurp(*h / "account"), "me");
    spit(legacy / "later", "x");
    ls::home();  // the guard is set: nothing moves again
    EXPECT_FALSE(std::filesystem::exists(*h / "later"));
    std::filesystem::remove_all(legacy);
}

}  // namespace
}  // namespace session_local_state_test_file
