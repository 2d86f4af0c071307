// The load log's wording and how statuses of nested units combine: which banners reach the parent,
// in which order the lines land, and that severities combine by their maximum.
#include "quarnel_ui/status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quarnel_ui::status::Status;
namespace status = quarnel_ui::status;
using Lines = std::vector<std::string>;

TEST(DiagStatusLines, AreWordedWithBackslashPaths) {
    struct Case {
        std::string got;
        const char* want;
    };
    // Paths change each forward slash to a backslash, one for one, so c//d keeps two separators.
    // The add-on banner takes a name, not a path, and leaves My/Addon alone. The flag given to
    // missing picks the wording: true for a Lua file, false for the others.
    const std::vector<Case> cases = {
        {status::toc_banner("Interface/FrameXML/FrameXML.toc"),
         "** Loading table of contents Interface\\FrameXML\\FrameXML.toc"},
        {status::file_banner("Interface/AddOns/X/a.xml"), "++ Loading file Interface\\AddOns\\X\\a.xml"},
        {status::addon_banner("My/Addon"), "Loading add-on My/Addon"},
        {status::missing("Interface/AddOns/X/a.lua", true), "Error loading Interface\\AddOns\\X\\a.lua"},
        {status::missing("Interface/AddOns/X/a.xml", false), "Couldn't open Interface\\AddOns\\X\\a.xml"},
        {status::unparsed("Interface\\Mixed/b.xml"), "Couldn't parse XML in Interface\\Mixed\\b.xml"},
        {status::addon_toc_path("Atlas"), "Interface\\AddOns\\Atlas\\Atlas.toc"},
        {status::install_path("a/b\\c//d"), "a\\b\\c\\\\d"},
        {status::install_path(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DiagStatusRunsAsLua, TakesOnlyAThreeLetterLuaExtension) {
    struct Case {
        const char* path;
        bool want;
    };
    // Only the end of the path decides, in either letter case. A bare .lua counts although nothing
    // precedes the dot, while lua without a dot, a longer extension such as .luac, and .lua in a
    // folder name do not.
    const std::vector<Case> cases = {
        {"Interface/AddOns/X/a.lua", true}, {"a.LuA", true},       {".lua", true},
        {"a.lua.bak", false},               {"lua", false},        {"a.luac", false},
        {"a.lu", false},                    {"a.", false},         {"dir.lua/file", false},
        {"", false},                        {"Bindings.xml", false},
    };
    for (const Case& c : cases) EXPECT_EQ(status::runs_as_lua(c.path), c.want) << c.path;
}

TEST(DiagStatusClose, WritesTheBannerOnlyWithSomethingToReportOrWhenAsked) {
    struct Case {
        uint8_t child_level;
        Lines child_lines;
        bool always_banner;
        uint8_t parent_level;
        Lines want_lines;
        uint8_t want_level;
    };
    // The banner depends on the child's level, not on its lines: at level 0 a line passes up
    // without one, at level 1 or 2 the banner goes first. The flag forces it even for an empty
    // child. In the last row the parent's own level 2 does not bring out a banner for a clean
    // child.
    const std::vector<Case> cases = {
        {0, {}, false, 0, {}, 0},
        {0, {}, true, 0, {"B"}, 0},
        {0, {"-- Creating Button named <Button>"}, false, 0, {"-- Creating Button named <Button>"}, 0},
        {0, {"note"}, true, 0, {"B", "note"}, 0},
        {2, {"Error loading x"}, false, 0, {"B", "Error loading x"}, 2},
        {1, {"warn"}, false, 2, {"B", "warn"}, 2},
        {0, {}, false, 2, {}, 2},
    };
    for (const Case& c : cases) {
        Status parent{{}, c.parent_level};
        Status child{c.child_lines, c.child_level};
        // Closing consumes the child, hence the move, and returns the parent's level after
        // combining. A child at 1 under a parent at 2 therefore gives 2.
        EXPECT_EQ(std::move(child).close_into(parent, c.always_banner, "B"), c.want_level);
        EXPECT_EQ(parent.lines, c.want_lines);
        EXPECT_EQ(parent.level, c.want_level);
    }
}

TEST(DiagStatusCombine, TakesTheWorstLevelNeverTheSum) {
    Status status;
    EXPECT_EQ(status.report(1, "a"), 1);
    // Two reports of level 1 stay at 1, where a sum would give 2. The level 0 report that follows
    // adds its line without lowering the level.
    EXPECT_EQ(status.report(1, "b"), 1);
    EXPECT_EQ(status.report(0, "c"), 1);

    Status worse{{"d"}, 2};
    EXPECT_EQ(status.merge(std::move(worse)), 2);
    // A milder status merged later still appends its line, while the level stays at 2.
    EXPECT_EQ(status.merge(Status{{"e"}, 1}), 2);
    EXPECT_EQ(status.lines, (Lines{"a", "b", "c", "d", "e"}));

    Status clean;
    // An empty status takes over the level of what is merged into it.
    EXPECT_EQ(clean.merge(Status{{"x"}, 2}), 2);
}

// A missing file inside an add-on's table of contents, driven as the loader drives it: the TOC
// banner, then the file banner, then the failure; the clean file beside it leaves no trace.
TEST(DiagStatusClose, NestsTocFileAndFailureInThatOrder) {
    // Each nesting depth has its own status, and an inner one must be closed before the one around
    // it, because closing passes on the lines gathered so far.
    Status addon;
    Status toc;
    for (const char* path : {"Interface/AddOns/X/ok.xml", "Interface/AddOns/X/gone.lua"}) {
        Status file;
        if (std::string(path).ends_with("gone.lua")) {
            // The path ends in .lua, so the failure reads "Error loading" instead of "Couldn't
            // open".
            file.report(status::file_failure_level, status::missing(path, status::runs_as_lua(path)));
        }
        // A fresh status per file keeps them apart: ok.xml closes with level 0 and no lines, so
        // even its banner is left out.
        std::move(file).close_into(toc, false, status::file_banner(path));
    }
    // The level 2 from the missing file has reached the table of contents by now, so its banner is
    // written ahead of the lines it holds. The same step repeats for the add-on.
    std::move(toc).close_into(addon, false, status::toc_banner("Interface/AddOns/X/X.toc"));
    Status log;
    EXPECT_EQ(std::move(addon).close_into(log, false, status::addon_banner("X")), 2);
    EXPECT_EQ(log.lines, (Lines{
                             "Loading add-on X",
                             "** Loading table of contents Interface\\AddOns\\X\\X.toc",
                             "++ Loading file Interface\\AddOns\\X\\gone.lua",
                             "Error loading Interface\\AddOns\\X\\gone.lua",
                         }));
}

}  // namespace
