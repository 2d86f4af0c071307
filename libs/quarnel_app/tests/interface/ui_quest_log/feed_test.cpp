// The quest log feed's rules: the template gate, collapsed headers, the kept selection, progress
// reports and newly accepted quests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_quest_log/log_app.hpp"
#include "quarnel_app/interface/ui_quest_log/feed.hpp"
#include "quarnel_app/interface/ui_quest_log/order.hpp"

namespace interface_ui_quest_log_feed_test_file {

namespace {

using namespace quest_log_test;
namespace qs = quarnel_ui::script::quest;
using quarnel_app::ui_quest_log::Row;
using quarnel_app::ui_quest_log::Snapshot;
using quarnel_app::ui_quest_log::SlotList;

// Builds a template that the feed can group and sort. The zone is signed here but stored unsigned,
// so a negative value would wrap to its two's complement form. The single objective needs a count
// of 10, which is where the 10 in "4/10" further down comes from.
QuestTemplate zoned(uint32_t id, std::string title, uint32_t level, int32_t zone) {
    QuestTemplate t = quest(id, std::move(title));
    t.level = level;
    t.zone_or_sort = static_cast<uint32_t>(zone);
    t.objectives[0] = {100, 10, 0, 0, {}};
    return t;
}

// The counter goes into the first of four places, the one that belongs to the objective zoned()
// fills in. A state of 1 marks the quest complete, as the last step of ProgressReports uses it.
Row row(uint32_t quest, uint8_t slot, uint8_t counter = 0, uint8_t state = 0) {
    return Row{quest, {counter, 0, 0, 0}, 0, state, slot};
}

// Answers any global string lookup with the same pattern, so objective lines can be formatted
// without a script host. The other sources stay unset.
quarnel_app::ui_quest_log::ObjectiveSources objective_texts() {
    quarnel_app::ui_quest_log::ObjectiveSources s;
    s.global = [](std::string_view) { return std::optional<std::string>("%s slain: %d/%d"); };
    return s;
}

// Passes the command writer so that a row without a template can send its question. The log is
// taken as const, so the caller sets collapsed headers on it between two builds. No header names
// are supplied, which leaves a nonzero zone with an empty header.
Snapshot snapshot(const std::vector<Row>& rows, const QuestLog& log, Commands& c) {
    return quarnel_app::ui_quest_log::build_snapshot(rows, log, &c.net, nullptr, nullptr, objective_texts(), {});
}

// The entries as "[header]" and "quest-id".
std::vector<std::string> shown(const Snapshot& s) {
    std::vector<std::string> out;
    for (const auto& e : s.state.entries)
        out.push_back(e.is_header ? "[" + e.title + (e.collapsed ? " -" : "") + "]" : std::to_string(e.quest_id));
    return out;
}

TEST(QuestLogFeed, OnlyQuestsWithTemplatesAreListedAndCollapsedHeadersHideTheirQuests) {
    QuestLog log;
    Commands c;
    log.insert_template(zoned(1, "b", 5, 0));
    log.insert_template(zoned(2, "a", 5, 0));
    log.insert_template(zoned(3, "c", 1, 9));
    // Quest 4 has no template. Quests 1 and 2 share zone 0 and level 5, so the title decides and
    // "a" (quest 2) is shown before "b" (quest 1). Zone 9 has no name here and becomes "[]".
    const std::vector<Row> rows = {row(1, 0), row(3, 1), row(4, 2), row(2, 3)};

    Snapshot s = snapshot(rows, log, c);
    EXPECT_EQ(c.sent(), std::vector<std::string>{"QuestQuery { quest: 4 }"});
    EXPECT_EQ(shown(s), (std::vector<std::string>{"[Missing header! (quest designers)]", "2", "1", "[]", "3"}));
    EXPECT_EQ(s.state.quest_count, 3u) << "the quest without a template does not count";
    // The slots keep the order of the rows (1, 3, 2) and not the display order (2, 1, 3).
    EXPECT_EQ(s.shown_slots, (std::vector<std::pair<uint32_t, uint8_t>>{{1, 0}, {3, 1}, {2, 3}}));
    // One element per shown entry: a quest is nullopt, while a header without a name is an empty
    // string. The two must stay distinct, or a nameless header would be taken for a quest.
    EXPECT_EQ(s.entry_headers,
              (std::vector<std::optional<std::string>>{std::string(quarnel_app::ui_quest_log::kMissingHeader),
                                                       std::nullopt, std::nullopt, std::string(), std::nullopt}));

    // A collapse is remembered by header text, so it survives a rebuild in which the entry moves
    // to another index.
    log.collapsed.insert(std::string(quarnel_app::ui_quest_log::kMissingHeader));
    s = snapshot(rows, log, c);
    EXPECT_EQ(shown(s), (std::vector<std::string>{"[Missing header! (quest designers) -]", "[]", "3"}));
    // Hidden quests are reported in their sorted order, 2 before 1, and still count towards the
    // quest total.
    EXPECT_EQ(s.state.collapsed_quest_ids, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(s.state.quest_count, 3u);
    EXPECT_TRUE(c.sent().empty()) << "the outstanding template is not asked twice";
}

// Selections are entry indexes counted from 1 with headers included, and 0 means nothing is
// selected.
TEST(QuestLogFeed, SelectionFollowsItsQuest) {
    QuestLog log;
    Commands c;
    log.insert_template(zoned(1, "b", 5, 0));
    log.insert_template(zoned(2, "a", 5, 0));
    const Snapshot before = snapshot({row(1, 0)}, log, c);  // [header], 1
    const Snapshot after = snapshot({row(1, 0), row(2, 1)}, log, c);  // [header], 2, 1
    using quarnel_app::ui_quest_log::moved_selection;
    // Index 2 was quest 1 under its header. Quest 2 now sorts in between, so quest 1 sits at index
    // 3.
    EXPECT_EQ(moved_selection(2, before.state.entries, after.state.entries), 3u) << "a quest sorting above it";
    EXPECT_EQ(moved_selection(1, before.state.entries, after.state.entries), 0u) << "a header";
    EXPECT_EQ(moved_selection(0, before.state.entries, after.state.entries), 0u);
    EXPECT_EQ(moved_selection(9, before.state.entries, after.state.entries), 0u) << "past the old entries";
    EXPECT_EQ(moved_selection(3, after.state.entries, before.state.entries), 2u);
    // Index 2 of the longer list is quest 2, which the shorter list lacks. The selection is
    // cleared and does not pass to quest 1, which now has that index.
    EXPECT_EQ(moved_selection(2, after.state.entries, before.state.entries), 0u) << "the quest is gone";
}

TEST(QuestLogFeed, ProgressReports) {
    QuestLog log;
    Commands c;
    log.insert_template(zoned(1, "Boars", 5, 0));
    log.insert_template(zoned(2, "Wolves", 5, 0));
    using quarnel_app::ui_quest_log::quests_with_progressed_objectives;
    const Snapshot first = snapshot({row(1, 0, 3)}, log, c);
    // Quest 1 already stands at 3/10, but without an earlier entry to compare with this is not
    // progress.
    EXPECT_TRUE(quests_with_progressed_objectives(first.state.entries, {}).empty()) << "nothing after an empty memo";

    // Quest 1 moves from 3 to 4. Quest 2 arrives with 2 already counted and has no earlier entry,
    // so its count is a starting point and not a gain.
    const Snapshot kill = snapshot({row(1, 0, 4), row(2, 1, 2)}, log, c);
    const auto reports = quests_with_progressed_objectives(kill.state.entries, first.state.entries);
    ASSERT_EQ(reports.size(), 1u) << "the newly listed quest reports nothing";
    EXPECT_EQ(reports[0].title, "Boars");
    // The dots fill the %s of the pattern, since no source here gives the objective's name.
    EXPECT_EQ(reports[0].lines, std::vector<std::string>{"... slain: 4/10"});
    // The index counts the header as 1, which puts Boars at 2 and Wolves at 3.
    EXPECT_EQ(reports[0].index, 2u);
    EXPECT_FALSE(reports[0].completed);

    // The last count and the completed state arrive in the same snapshot and must give one report.
    // Quest 2 stays at 2 and is silent.
    const Snapshot done = snapshot({row(1, 0, 10, 1), row(2, 1, 2)}, log, c);
    const auto last = quests_with_progressed_objectives(done.state.entries, kill.state.entries);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].lines, std::vector<std::string>{"... slain: 10/10"});
    EXPECT_TRUE(last[0].completed);
}

TEST(QuestLogFeed, AcceptedQuests) {
    struct Case {
        const char* what;
        // Each pair is a quest and its state, compared with the pair at the same position in the
        // other list. Quest 0 is an empty slot.
        SlotList before, now;
        std::vector<uint32_t> expected;
    };
    // A quest counts as accepted when its slot was empty, or when the same quest goes from state 2
    // back to 0. A direct change from 7 to 8 does not count, nor does a step to state 1.
    const std::vector<Case> cases = {
        {"a quest into an empty slot", {{0, 0}, {5, 0}}, {{7, 0}, {5, 0}}, {7}},
        {"a failed quest taken again", {{7, 2}}, {{7, 0}}, {7}},
        {"one quest straight to another", {{7, 0}}, {{8, 0}}, {}},
        {"a slot emptied", {{7, 0}}, {{0, 0}}, {}},
        {"a quest completed", {{7, 0}}, {{7, 1}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quarnel_app::ui_quest_log::accepted_quests(c.now, c.before), c.expected) << c.what;
}

}  // namespace
}  // namespace interface_ui_quest_log_feed_test_file
