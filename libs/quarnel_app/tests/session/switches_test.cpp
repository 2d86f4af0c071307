// Every switch table joined: its order across tables, its texts, and the README's table against it.
#include "quarnel_app/session/switches.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_formats/switches.hpp"
#include "quarnel_ui/switches.hpp"
#include "quarnel_world/switches.hpp"

namespace {

namespace env = engine::env;
using quarnel_app::switches::every;

TEST(Switches, EveryTableJoinedOnceSortedByName) {
    const std::span<const env::Switch> tables[] = {
        engine::switches::all(),         quarnel_formats::switches::all(), quarnel_assets::switches::all(),
        quarnel_world::switches::all(), quarnel_ui::switches::all(),      quarnel_app::switches::all(),
    };
    std::size_t total = 0;
    for (const auto table : tables) {
        EXPECT_FALSE(table.empty());
        total += table.size();
        // Each entry is the table's own constant, not a copy of its texts.
        for (const env::Switch& s : table) {
            const auto it = std::ranges::find(every(), s.name(), &env::Switch::name);
            ASSERT_NE(it, every().end()) << s.name();
            EXPECT_EQ(it->c_name(), s.c_name()) << s.name();
        }
    }
    EXPECT_EQ(every().size(), total);
    EXPECT_TRUE(std::ranges::is_sorted(every(), {}, &env::Switch::name));
    // A name declared by two tables would be listed twice and read through two constants.
    const auto twice = std::ranges::adjacent_find(every(), {}, &env::Switch::name);
    EXPECT_EQ(twice, every().end()) << (twice != every().end() ? twice->name() : "");
}

TEST(Switches, TheJoinedListIsSortedBytewiseAcrossTables) {
    struct Case {
        std::string_view name;
        std::string_view next;  // the entry after it in the joined list ("" for the last)
    };
    const Case cases[] = {
        {"QUARNEL_CULLDUMP", "QUARNEL_CULL_TRACE"},  // the world's, then the engine's: 'D' < '_'
        {"QUARNEL_WORLDVIEW_SURVEY", ""},
    };
    ASSERT_FALSE(every().empty());
    EXPECT_EQ(every().front().name(), "QUARNEL_ADDON_CORPUS");
    for (const Case& c : cases) {
        const auto it = std::ranges::find(every(), c.name, &env::Switch::name);
        ASSERT_NE(it, every().end()) << c.name;
        EXPECT_EQ(std::next(it) == every().end() ? std::string_view() : std::next(it)->name(), c.next) << c.name;
    }
}

TEST(Switches, EveryListedNameIsDeclared) {
    // In a program that links every table, each of them is enrolled for the raw functions' check.
    for (const env::Switch& s : every()) EXPECT_TRUE(env::declared(s.name())) << s.name();
    EXPECT_FALSE(env::declared("QUARNEL_NOT_A_SWITCH"));
}

TEST(Switches, EveryEntryIsOfTheFamilyWithADefaultAndHelp) {
    for (const env::Switch& s : every()) {
        EXPECT_TRUE(s.name().starts_with("QUARNEL_")) << s.name();
        EXPECT_EQ(s.name().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string_view::npos) << s.name();
        EXPECT_FALSE(s.default_text().empty()) << s.name();
        EXPECT_FALSE(s.help().empty()) << s.name();
        EXPECT_TRUE(s.help().ends_with('.')) << s.name();
        EXPECT_EQ(s.help().find('|'), std::string_view::npos) << s.name();  // a Markdown table cell
        EXPECT_EQ(s.default_text().find('|'), std::string_view::npos) << s.name();
    }
}

// The README's table of variables, between its two marker lines, is exactly the joined list.
TEST(Switches, TheReadmeListsExactlyTheSwitches) {
    std::ifstream in(QUARNEL_README_PATH);
    ASSERT_TRUE(in) << QUARNEL_README_PATH;
    std::vector<std::string> readme;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "<!-- switches:end -->") inside = false;
        if (inside) readme.push_back(line);
        if (line == "<!-- switches:begin -->") inside = true;
    }
    std::vector<std::string> expected{"| Variable | While unset | What it does |", "| --- | --- | --- |"};
    for (const env::Switch& s : every())
        expected.push_back("| `" + std::string(s.name()) + "` | " + std::string(s.default_text()) + " | " +
                           std::string(s.help()) + " |");
    if (readme != expected) {
        std::ostringstream table;
        for (const auto& l : expected) table << l << '\n';
        ADD_FAILURE() << "README.md's table of environment variables differs from the switch tables (switches.inc "
                         "of the engine and of each library); between its marker lines it should read:\n"
                      << table.str();
    }
}

}  // namespace
