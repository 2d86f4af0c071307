// The headers and the order of the quest log's groups and quests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/interface/ui_quest_log/order.hpp"

namespace interface_ui_quest_log_order_test_file {

namespace {

using quarnel_app::ui_quest_log::GroupRow;

// The groups as "header: slot slot; header: slot" over rows given in slot order.
std::string grouped(const std::vector<GroupRow>& rows) {
    // Turns the ordered groups into one string, so that a case can check group order and member
    // order in a single comparison.
    std::string out;
    for (const auto& g : quarnel_app::ui_quest_log::order_groups(rows)) {
        if (!out.empty()) out += "; ";
        out += g.header + ":";
        // Members are indexes into rows and not slots. In the equal-title case index 1 holds slot
        // 2, so the expected text reads "2 6".
        for (size_t m : g.members) out += " " + std::to_string(rows[m].slot);
    }
    return out;
}

TEST(QuestLogOrder, GroupsByKeyAndSortsGroupsAndMembers) {
    struct Case {
        const char* what;
        // A row holds header, title, key, level and slot in that order. Rows are grouped by the
        // key, and the header is just the name shown and sorted by.
        std::vector<GroupRow> rows;
        std::string expected;
    };
    const std::string missing(quarnel_app::ui_quest_log::kMissingHeader);
    // Keys 12 and 11 both have an empty header yet stay two groups, and 12 comes first because its
    // row does. Likewise "ashfield" and "Ashfield" compare equal once lower-cased, so first
    // appearance decides between keys 2 and -2. Within a group the order is level, then
    // lower-cased title, then slot.
    const std::vector<Case> cases = {
        {"the group without a zone first, then by name",
         {{"Brightwater", "a", 5, 1, 0}, {missing, "b", 0, 1, 1}, {"Ashfield", "c", 9, 1, 2}},
         missing + ": 1; Ashfield: 2; Brightwater: 0"},
        {"lower level first whatever the slots", {{"Z", "a", 3, 12, 0}, {"Z", "b", 3, 5, 1}}, "Z: 1 0"},
        {"titles compare lower-cased", {{"Z", "Banana Run", 3, 4, 0}, {"Z", "apple harvest", 3, 4, 1}}, "Z: 1 0"},
        {"equal level and title: the lower slot", {{"Z", "same", 3, 4, 6}, {"Z", "same", 3, 4, 2}}, "Z: 2 6"},
        {"nameless groups after the key-0 group and before named ones, in first-appearance order",
         {{"", "a", 12, 1, 0}, {"Named", "b", 4, 1, 1}, {"", "c", 11, 1, 2}, {missing, "d", 0, 1, 3}},
         missing + ": 3; : 0; : 2; Named: 1"},
        {"same name in two cases under two keys: two groups, first appearance first",
         {{"ashfield", "a", 2, 1, 0}, {"Ashfield", "b", -2, 1, 1}, {"ashfield", "c", 2, 1, 2}},
         "ashfield: 0 2; Ashfield: 1"},
        {"a name that is a prefix of another sorts first", {{"Ashfields", "a", 1, 1, 0}, {"Ash", "b", 2, 1, 1}},
         "Ash: 1; Ashfields: 0"},
        {"accented capitals lower-case before comparing",
         {{"Zeta", "a", 1, 1, 0}, {"\xC3\x89lan", "b", 2, 1, 1}, {"\xC3\xA9pine", "c", 3, 1, 2}},
         "Zeta: 0; \xC3\x89lan: 1; \xC3\xA9pine: 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(grouped(c.rows), c.expected) << c.what;
}

// Checks the mapping the sorting relies on, over UTF-8 text and not just ASCII.
TEST(QuestLogOrder, LowerTextMapsCapitalsToTheirOwnLowerCase) {
    using quarnel_app::ui_quest_log::lower_text;
    // The lead byte can change with the case, as in \xCE\xA3 to \xCF\x83, so whole characters must
    // be mapped and not single bytes.
    EXPECT_EQ(lower_text("Ab \xC3\x89\xC3\x9F \xC5\xB9 \xCE\xA3 \xD0\x81\xD0\xAF"),
              "ab \xC3\xA9\xC3\x9F \xC5\xBA \xCF\x83 \xD1\x91\xD1\x8F");
    // Two bytes become three here, so the result can be longer than the input and cannot be
    // written over it in place.
    EXPECT_EQ(lower_text("\xC4\xB0zmir"), "i\xCC\x87zmir") << "the dotted capital I keeps its dot";
    EXPECT_EQ(lower_text("\xC4\xB1"), "\xC4\xB1") << "the dotless small i is already lower case";
    // A lead byte at the end of the text has no continuation byte to read. It must be copied
    // without reading past the end.
    EXPECT_EQ(lower_text("\xC3"), "\xC3") << "a cut sequence is kept as it is";
    // Capitals beyond the common blocks: a Latin digraph, Armenian, Latin Extended Additional and a
    // three-byte full-width letter.
    EXPECT_EQ(lower_text("\xC7\x84 \xD4\xB1 \xE1\xB8\x80 \xEF\xBC\xA1"), "\xC7\x86 \xD5\xA1 \xE1\xB8\x81 \xEF\xBD\x81");
}

TEST(QuestLogOrder, HeaderNames) {
    using quarnel_app::ui_quest_log::header_name;
    // Key 0 has its fixed header even when no names are loaded, so it never depends on the name
    // table.
    EXPECT_EQ(header_name(0, nullptr), quarnel_app::ui_quest_log::kMissingHeader);
    // The empty name is a valid result and still makes a group, shown as "[]" in the feed tests.
    EXPECT_EQ(header_name(12, nullptr), "") << "without the names a zone has no name";
}

}  // namespace
}  // namespace interface_ui_quest_log_order_test_file
