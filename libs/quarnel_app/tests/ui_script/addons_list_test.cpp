/*
 * Checks how add-on folders become sorted rows and how each character's enable flags are read,
 * queried, changed and saved. The two text parsers are fed plain strings, and the folder listing
 * gets a small tree under a temporary folder. The enable store is tried first in memory, built by
 * a helper, and then against real files with QUARNEL_HOME pointing at a temporary folder. A
 * character's changed mark ties the last tests together: setting a flag raises it, and a save that
 * succeeds lowers it.
 */
#include "quarnel_app/ui_script/addons_list.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/local_state.hpp"
#include "quarnel_app/tests/temp_dir.hpp"

namespace {

namespace us = quarnel_app::ui_script;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// One text holds the awkward cases together: a CRLF ending, words after the interface number,
// spaces around values, and a repeated directive. The folder's name is passed in apart from the
// text and becomes the row's name, whatever the title says.
TEST(UiScriptAddonsList, TableOfContentsDirectives) {
    const us::InstalledAddOn a = us::parse_table_of_contents("Bags",
                                                               "## Interface: 11200 extra\r\n"
                                                               "## Title: Bag Sorter\n"
                                                               "## Notes: Sorts bags\n"
                                                               "## URL: about:bags\n"
                                                               "## Dependencies: LibA, LibB ,\n"
                                                               "## RequiredDeps: LibC\n"
                                                               "## LoadOnDemand: 1\n"
                                                               "## defaultstate: enabled\n"
                                                               "## DefaultState:  Disabled \n"
                                                               "# Title: not a directive\n"
                                                               "Bags.lua\n");
    EXPECT_EQ(a.name, "Bags");
    EXPECT_EQ(a.title, "Bag Sorter");
    EXPECT_EQ(a.notes, "Sorts bags");
    EXPECT_EQ(a.url, "about:bags");
    EXPECT_EQ(a.interface_version, 11200u);
    // Both dependency directives feed one list in file order. Spaces around a name are dropped,
    // and the empty piece after the last comma of "LibA, LibB ," adds no entry.
    EXPECT_EQ(a.dependencies, (std::vector<std::string>{"LibA", "LibB", "LibC"}));
    EXPECT_TRUE(a.load_on_demand);
    EXPECT_FALSE(a.default_enabled);  // the last DefaultState counts

    // A text without directives shows the defaults: interface 0, no title, enabled, and not loaded
    // on demand.
    const us::InstalledAddOn bare = us::parse_table_of_contents("Bare", "Bare.lua\n");
    EXPECT_EQ(bare.interface_version, 0u);
    EXPECT_FALSE(bare.title);
    EXPECT_TRUE(bare.default_enabled);
    EXPECT_FALSE(bare.load_on_demand);
}

TEST(UiScriptAddonsList, InstalledRowsSortedByTitleAndSkipFoldersWithoutContents) {
    TempDir dir;
    const auto root = dir.path() / "AddOns";
    spit(root / "zeta" / "zeta.toc", "## Title: alpha\n");
    spit(root / "Beta" / "Beta.toc", "## Interface: 11200\n");
    spit(root / "Gamma" / "other.toc", "## Title: A\n");  // no table of contents of its own name
    spit(root / "loose.toc", "## Title: B\n");            // not in a folder
    std::vector<std::string> names;
    for (const us::InstalledAddOn& a : us::installed_rows_in(root)) names.push_back(a.name);
    // The title "alpha" puts zeta first. Beta has no title and sorts as its folder name would,
    // with case ignored: comparing raw bytes would put the capital B before the small a.
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Beta"}));
    // A root that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(us::installed_rows_in(dir.path() / "absent").empty());

    // The overload without a path finds its AddOns folder through QUARNEL_HOME, so it must see the
    // same two rows.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
    EXPECT_EQ(us::installed_rows().size(), 2u);
}

TEST(UiScriptAddonsList, EnableFileLines) {
    // Six lines give three flags. The line without a colon and the one with an empty name are
    // dropped, and "b" is the same add-on as "B", so it adds no fourth flag. The state is read in
    // any case, and "whatever" counts as enabled.
    const auto flags = us::parse_enable_file("A: enabled\nB:DISABLED\r\nno colon\n: empty\nC: whatever\nb: disabled\n");
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0].addon, "A");
    EXPECT_TRUE(flags[0].enabled);
    EXPECT_EQ(flags[1].addon, "B");
    EXPECT_FALSE(flags[1].enabled);
    EXPECT_TRUE(flags[2].enabled);
    // Writing back evens out the text: the first spelling of each name, a lower-case state, a
    // plain newline, and "enabled" for C.
    EXPECT_EQ(us::enable_file_text(flags), "A: enabled\nB: disabled\nC: enabled\n");
}

// Builds a store without touching files. Each character is given as name, recorded flags and
// changed mark.
us::EnableStore store_of(std::vector<us::EnableStore::Character> characters) {
    us::EnableStore s;
    s.realm = "Realm";
    s.characters = std::move(characters);
    return s;
}

// The order of answers is the character's own flag, then the value all recording characters agree
// on, then the default. For Cid, who records nothing, AllOff is false from Ann and Bob even with a
// default of true, while Split has one true and one false, so the default decides.
TEST(UiScriptAddonsList, EnabledForMixes) {
    const us::EnableStore s = store_of({{"Ann", {{"Own", false}, {"Split", true}, {"AllOff", false}, {"AllOn", true}}, false},
                                        {"Bob", {{"Split", false}, {"AllOff", false}}, false},
                                        {"Cid", {}, false}});
    struct Case {
        const char* addon;
        bool fallback;
        std::optional<std::string_view> who;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"Own", true, std::nullopt, true},     // no character: the default
        {"own", true, "ANN", false},           // a recorded flag, names in any case
        {"Own", true, "Zed", true},            // a character the store does not hold
        {"AllOff", true, "Cid", false},        // all recording characters disagree with the default
        {"AllOn", false, "Cid", true},
        {"Split", true, "Cid", true},          // mixed: the default
        {"Split", false, "Cid", false},
        {"Unknown", false, "Cid", false},      // nobody records it
        {"Unknown", true, "Bob", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.enabled_for(c.addon, c.fallback, c.who), c.expected) << c.addon << " " << (c.who ? *c.who : "-");
    // With no characters at all the default is the answer.
    EXPECT_FALSE(store_of({}).enabled_for("Own", false, "Ann"));

    // The whole table at once gives enabled_for's answers, column by column.
    const std::vector<std::string> columns = {"ann", "Bob", "Cid", "Zed"};
    std::vector<us::EnableStore::Query> queries;
    for (const Case& c : cases) queries.push_back({c.addon, c.fallback});
    // The outer index is the character and the inner one the add-on. The columns include a name in
    // another case and one the store does not hold, so both paths are compared too.
    const auto table = s.enabled_table(columns, queries);
    ASSERT_EQ(table.size(), columns.size());
    for (size_t col = 0; col < columns.size(); ++col)
        for (size_t a = 0; a < queries.size(); ++a)
            EXPECT_EQ(table[col][a], s.enabled_for(queries[a].addon, queries[a].fallback, columns[col]))
                << columns[col] << " " << queries[a].addon;
    // Without columns the table still has one, filled with the defaults, matching a query for no
    // character.
    const auto single = s.enabled_table({}, queries);
    ASSERT_EQ(single.size(), 1u);
    for (size_t a = 0; a < queries.size(); ++a) EXPECT_EQ(single[0][a], queries[a].fallback);
}

TEST(UiScriptAddonsList, SetMarksOnlyRealChanges) {
    us::EnableStore s = store_of({{"Ann", {{"A", true}}, false}, {"Bob", {{"A", false}}, false}});
    // Ann already records A as true, so this changes nothing and must not mark her, though both
    // names differ in case.
    s.set("a", "ann", true);
    EXPECT_FALSE(s.characters[0].changed);
    s.set("A", "Ann", false);
    EXPECT_TRUE(s.characters[0].changed);
    EXPECT_FALSE(s.characters[1].changed);
    // No character means everyone. Bob had no flag for New, and recording a first one counts as a
    // change.
    s.set("New", std::nullopt, true);
    EXPECT_TRUE(s.characters[1].changed);
    EXPECT_TRUE(s.enabled_for("New", false, "Bob"));
}

TEST(UiScriptAddonsList, LoadAndSaveOnlyChangedCharacters) {
    TempDir dir;
    // Set before the state paths are asked for, so that the files land in the temporary folder.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
    namespace ls = quarnel_app::local_state;
    const auto ann = *ls::addons_state_path("My Realm", "Ann");
    const auto bob = *ls::addons_state_path("My Realm", "Bob");
    spit(ann, "A: disabled\n");
    spit(bob, "A: enabled\n");
    us::EnableStore s = us::EnableStore::load("My Realm", {"Ann", "Bob", "Cid"});
    ASSERT_EQ(s.characters.size(), 3u);
    EXPECT_FALSE(s.enabled_for("A", true, "Ann"));
    EXPECT_TRUE(s.characters[2].flags.empty());  // Cid has no file

    s.set("B", "Ann", true);
    s.save();
    // The file is written whole: the flag loaded from disk stays, and the new one follows it.
    EXPECT_EQ(slurp(ann), "A: disabled\nB: enabled\n");
    EXPECT_EQ(slurp(bob), "A: enabled\n");
    // Cid had neither a file nor a change, so the save must not create one.
    EXPECT_FALSE(std::filesystem::exists(*ls::addons_state_path("My Realm", "Cid")));
    EXPECT_FALSE(s.characters[0].changed);
}

TEST(UiScriptAddonsList, FailedWriteLeavesTheOthersWritten) {
    TempDir dir;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", dir.str()}});
    namespace ls = quarnel_app::local_state;
    // A folder where Ann's file should be: her write fails, Bob's goes through.
    std::filesystem::create_directories(*ls::addons_state_path("R", "Ann"));
    us::EnableStore s = us::EnableStore::load("R", {"Ann", "Bob"});
    // Sets the flag for both characters, so the save has two files to write and the first one
    // fails.
    s.set("A", std::nullopt, false);
    s.save();
    // The mark survives a failed write, so the change still counts as unsaved.
    EXPECT_TRUE(s.characters[0].changed);
    EXPECT_EQ(slurp(*ls::addons_state_path("R", "Bob")), "A: disabled\n");
}

}  // namespace
