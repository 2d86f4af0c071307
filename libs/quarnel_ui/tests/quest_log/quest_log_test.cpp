// The quest log's functions over a real host: rows and their usage errors, the selected quest's
// detail, objectives and items, the timers against the server's clock, the watches across logs,
// the abandon and share requests, and the header requests the game side takes.
#include "quarnel_ui/script/quest/state.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::quest::QuestHeaderToggle;
using quarnel_ui::script::quest::QuestItemView;
using quarnel_ui::script::quest::QuestLogDetail;
using quarnel_ui::script::quest::QuestLogEntryView;
using quarnel_ui::script::quest::QuestLogObjectiveView;
using quarnel_ui::script::quest::QuestLogState;
using quarnel_ui::script::quest::QuestRewardSpell;
using LogHost = quarnel_ui::script::testing::EvalHost;

// The detail stays unset here, which is what lets the detail test select a header to stand for a
// row that has nothing to read.
QuestLogEntryView header(const char* title, bool collapsed = false) {
    return QuestLogEntryView{.title = title, .is_header = true, .collapsed = collapsed};
}

// Creates an empty detail up front, so a caller can write through detail-> at once; zone_log does
// so for its first quest. The fixed level 10 is what GetQuestLogTitle gives as its second result
// for each of these rows, where a header gives 0.
QuestLogEntryView quest_row(const char* title, uint32_t id) {
    return QuestLogEntryView{.title = title, .detail = QuestLogDetail{}, .quest_id = id, .level = 10};
}

// Row 1 an expanded header; row 2 a sharable quest with objectives, items and a spell; row 3 a
// failed quest with a timer; row 4 a collapsed header; row 5 a completed quest without detail.
// Quest 40 is hidden under the collapsed header.
QuestLogState zone_log() {
    QuestLogState log;
    log.entries.push_back(header("Elwood"));
    // Quest 10 sits at row 2. Tests name it by row when they select it and by id when they read
    // the abandon and share queues, so the two numbers are kept different on purpose of telling
    // them apart.
    QuestLogEntryView wolves = quest_row("Wolves", 10);
    wolves.tag = "Elite";
    wolves.sharable = true;
    wolves.objectives = {QuestLogObjectiveView{"Wolf slain: 3/8", "monster", 3, 8, false},
                         QuestLogObjectiveView{"Pelt: 2/2", "item", 2, 2, true}};
    wolves.detail->description = "Kill wolves.";
    wolves.detail->objectives_text = "Eight wolves.";
    // The two choices differ in what is known about them. Boots has every field the item line
    // reads, while the second has an icon and a count but no name, and so must answer the same
    // empty line as an index past the end.
    wolves.detail->choices = {QuestItemView{.name = "Boots", .texture = "Icons\\Boots", .link = "[Boots]", .count = 1,
                                            .quality = 2, .item_id = 1, .usable = true},
                              QuestItemView{.texture = "Icons\\Unknown", .count = 1, .item_id = 2}};
    // No icon, link or usable flag is set, so the reward line reads Potion,nil,5,1,nil and its
    // link is nil. It shows that a missing icon, unlike a missing name, does not blank the line.
    wolves.detail->rewards = {QuestItemView{.name = "Potion", .count = 5, .quality = 1, .item_id = 3}};
    wolves.detail->reward_spell = QuestRewardSpell{.name = "Blessing", .icon = "Icons\\Bless", .spell_id = 9};
    wolves.detail->reward_money = 250;
    wolves.detail->required_money = 7;
    log.entries.push_back(wolves);
    QuestLogEntryView failed = quest_row("Escort", 20);
    // A state of -1 marks failure: it comes back as the sixth result of GetQuestLogTitle and makes
    // IsCurrentQuestFailed answer 1. A finished quest has 1 there, and any other row in this log
    // gives nil.
    failed.state = -1;
    failed.expires_at = 2000;
    log.entries.push_back(failed);
    log.entries.push_back(header("Westvale", true));
    QuestLogEntryView done = quest_row("Letter", 30);
    done.state = 1;
    // Drops the detail that quest_row created. The title line must still answer in full, since it
    // reads the row and not the detail.
    done.detail.reset();
    log.entries.push_back(done);
    log.collapsed_quest_ids = {40};
    // Counts quests rather than rows: 10, 20 and 30 are listed and 40 is hidden, which makes 4.
    // The five entries include two headers, so GetNumQuestLogEntries answers 5,4.
    log.quest_count = 4;
    return log;
}

// The six results are title, level, tag, header flag, collapsed flag and state. A numeric index
// that names no row gives nil,0,nil,nil,nil,nil, while an argument that cannot be read as a number
// raises the usage text. Fractions are cut, so 2.7 reads row 2.
TEST(QuestLogApi, RowsAnswerTheirSixResultsAndRaiseTheUsage) {
    LogHost h;
    EXPECT_EQ(h.shown("return GetNumQuestLogEntries()"), "0,0");
    EXPECT_EQ(h.shown("return GetQuestLogTitle(1)"), "nil,0,nil,nil,nil,nil");
    h.host.set_quest_log(zone_log());
    struct Case {
        const char* call;
        const char* want;
    };
    const Case cases[] = {
        {"return GetNumQuestLogEntries()", "5,4"},
        {"return GetQuestLogTitle(1)", "Elwood,0,nil,1,nil,nil"},
        {"return GetQuestLogTitle(2)", "Wolves,10,Elite,nil,nil,nil"},
        {"return GetQuestLogTitle('2')", "Wolves,10,Elite,nil,nil,nil"},
        {"return GetQuestLogTitle(2.7)", "Wolves,10,Elite,nil,nil,nil"},
        {"return GetQuestLogTitle(3)", "Escort,10,nil,nil,nil,-1"},
        {"return GetQuestLogTitle(4)", "Westvale,0,nil,1,1,nil"},
        {"return GetQuestLogTitle(5)", "Letter,10,nil,nil,nil,1"},
        {"return GetQuestLogTitle(0)", "nil,0,nil,nil,nil,nil"},
        {"return GetQuestLogTitle(6)", "nil,0,nil,nil,nil,nil"},
        {"return GetQuestLogTitle(-1)", "nil,0,nil,nil,nil,nil"},
        {"return GetQuestLogTitle(0/0)", "nil,0,nil,nil,nil,nil"},
        // Far past the 32-bit range: no wrap onto a row.
        {"return GetQuestLogTitle(4294967298)", "nil,0,nil,nil,nil,nil"},
        {"return GetQuestLogTitle(1/0)", "nil,0,nil,nil,nil,nil"},
        {"return GetQuestLogTitle(nil)", "error: runtime error: Usage: GetQuestLogTitle(index)"},
        {"return GetQuestLogTitle()", "error: runtime error: Usage: GetQuestLogTitle(index)"},
        {"return GetQuestLogTitle('two')", "error: runtime error: Usage: GetQuestLogTitle(index)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.want) << c.call;
    // The count is checked apart from the text, because a script that unpacks the results relies
    // on getting six values even for a row that does not exist.
    EXPECT_EQ(h.host.arity("GetQuestLogTitle(9)"), 6u);
}

// The same calls run under three selections, so each row of the table shows which functions follow
// the selection and which take a row of their own. GetQuestLogLeaderBoard(1, 2), for instance,
// reads the objectives of row 2 whatever is selected, and GetNumQuestLeaderBoards(nil) falls back
// to the selection.
TEST(QuestLogApi, SelectedQuestAnswersItsDetailObjectivesAndItems) {
    LogHost h;
    h.host.set_quest_log(zone_log());
    struct Case {
        const char* call;
        const char* unselected;  // selection 99: stored, but naming no row
        const char* wolves;      // row 2 selected
        const char* header;      // row 1 selected: a row without detail
    };
    const Case cases[] = {
        {"return GetQuestLogQuestText()", ",", "Kill wolves.,Eight wolves.", ","},
        {"return GetNumQuestLeaderBoards()", "0", "2", "0"},
        {"return GetNumQuestLeaderBoards(nil), GetNumQuestLeaderBoards(2), GetNumQuestLeaderBoards(0)", "0,2,0", "2,2,0",
         "0,2,0"},
        {"return GetQuestLogLeaderBoard(1)", "nil", "Wolf slain: 3/8,monster,false", "nil"},
        {"return GetQuestLogLeaderBoard(2)", "nil", "Pelt: 2/2,item,true", "nil"},
        {"return GetQuestLogLeaderBoard(3)", "nil", "nil", "nil"},
        {"return GetQuestLogLeaderBoard(1, 2)", "Wolf slain: 3/8,monster,false", "Wolf slain: 3/8,monster,false",
         "Wolf slain: 3/8,monster,false"},
        {"return GetQuestLogLeaderBoard(1, 3)", "nil", "nil", "nil"},
        {"return GetNumQuestLogRewards(), GetNumQuestLogChoices()", "0,0", "1,2", "0,0"},
        {"return GetQuestLogRewardMoney(), GetQuestLogRequiredMoney()", "0,0", "250,7", "0,0"},
        {"return GetQuestLogChoiceInfo(1)", "nil,nil,1,0,nil", "Boots,Icons\\Boots,1,2,1", "nil,nil,1,0,nil"},
        // An item without a name answers the empty line even with its icon known.
        {"return GetQuestLogChoiceInfo(2)", "nil,nil,1,0,nil", "nil,nil,1,0,nil", "nil,nil,1,0,nil"},
        {"return GetQuestLogRewardInfo('1')", "nil,nil,1,0,nil", "Potion,nil,5,1,nil", "nil,nil,1,0,nil"},
        {"return GetQuestLogRewardInfo(9)", "nil,nil,1,0,nil", "nil,nil,1,0,nil", "nil,nil,1,0,nil"},
        {"return GetQuestLogRewardInfo(0/0)", "nil,nil,1,0,nil", "nil,nil,1,0,nil", "nil,nil,1,0,nil"},
        {"return GetQuestLogRewardInfo('x')", "error: runtime error: Usage: GetQuestLogRewardInfo(index)",
         "error: runtime error: Usage: GetQuestLogRewardInfo(index)",
         "error: runtime error: Usage: GetQuestLogRewardInfo(index)"},
        {"return GetQuestLogChoiceInfo()", "error: runtime error: Usage: GetQuestLogChoiceInfo(index)",
         "error: runtime error: Usage: GetQuestLogChoiceInfo(index)",
         "error: runtime error: Usage: GetQuestLogChoiceInfo(index)"},
        {"return GetQuestLogItemLink('choice', 1), GetQuestLogItemLink('reward', 1)", "nil,nil", "[Boots],nil",
         "nil,nil"},
        {"return GetQuestLogItemLink('Choice', 1), GetQuestLogItemLink('required', 1), GetQuestLogItemLink('choice', 0)",
         "nil,nil,nil", "nil,nil,nil", "nil,nil,nil"},
        {"return GetQuestLogRewardSpell()", "nil,nil,nil", "Icons\\Bless,Blessing,nil", "nil,nil,nil"},
        {"return IsCurrentQuestFailed(), GetQuestLogPushable()", "nil,nil", "nil,1", "nil,nil"},
        {"return GetAbandonQuestItems(), IsUnitOnQuest(1, 'player')", "nil,nil", "nil,nil", "nil,nil"},
    };
    // The selection is stored without a check against the log, which has five rows here. Functions
    // that read it must therefore cope with a number that names no row; they answer their empty
    // values instead of raising.
    ASSERT_TRUE(h.host.run("SelectQuestLogEntry(99)"));
    EXPECT_EQ(h.shown("return GetQuestLogSelection()"), "99");
    EXPECT_EQ(h.host.quest_log_selection(), 99u);
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.unselected) << "unselected: " << c.call;
    // This pass sets the selection from the host side, while the passes before and after go
    // through the script function. Both must reach the same stored value.
    h.host.set_quest_log_selection(2);
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.wolves) << "wolves: " << c.call;
    ASSERT_TRUE(h.host.run("SelectQuestLogEntry('1')"));
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.header) << "header: " << c.call;
    // Row 3 has state -1, so the failed flag turns to 1; the table above saw it as nil for the
    // other three selections. This also leaves a known selection for the error checks below.
    ASSERT_TRUE(h.host.run("SelectQuestLogEntry(3)"));
    EXPECT_EQ(h.shown("return IsCurrentQuestFailed()"), "1");
    // These raise the general argument error, not the usage text that the title, choice and reward
    // readers give.
    for (const char* call : {"SelectQuestLogEntry(-1)", "SelectQuestLogEntry('x')", "GetNumQuestLeaderBoards('x')",
                             "GetQuestLogLeaderBoard()", "GetQuestLogItemLink({}, 1)"})
        EXPECT_NE(h.eval(call).find("bad argument #"), std::string::npos) << call;
    // Still 3: the two rejected SelectQuestLogEntry calls raised before they could change the
    // stored selection.
    EXPECT_EQ(h.host.quest_log_selection(), 3u);
}

// Remaining times come out one second below the plain difference. With the clock at 1000, an end
// at 1061 gives 60 and an end at 1001 gives 0. An end at 1000 drops out of the timer list, yet the
// selected quest's own reader still answers 0 for it.
TEST(QuestLogApi, TimersCountFromTheServerClock) {
    LogHost h;
    QuestLogState log;
    // Rows 2 and 5 run; row 3 ran out exactly now; row 4 failed with time left; rows 1 and 6
    // have no timer.
    for (uint32_t i = 1; i <= 6; ++i) log.entries.push_back(quest_row("Q", i));
    log.entries[1].expires_at = 1061;
    log.entries[2].expires_at = 1000;
    log.entries[3].expires_at = 5000;
    log.entries[3].state = -1;
    log.entries[4].expires_at = 1001;
    h.host.set_quest_log(log);
    // Row 2 has a running timer, so the nil from GetQuestLogTimeLeft below comes from the missing
    // clock and not from the choice of row.
    h.host.set_quest_log_selection(2);
    // Without the server's clock nothing is timed.
    EXPECT_EQ(h.host.arity("GetQuestTimers()"), 0u);
    // GetQuestTimers returns no values at all without the clock, whereas these two readers return
    // an explicit nil.
    EXPECT_EQ(h.shown("return GetQuestIndexForTimer(1), GetQuestLogTimeLeft()"), "nil,nil");

    h.host.set_server_unix_time(1000.0);
    struct Case {
        uint32_t selected;
        const char* call;
        const char* want;
    };
    // Timer numbers count the running timers in row order, not the rows. Rows 3 and 4 are skipped,
    // so timer 1 is row 2, timer 2 is row 5 and timer 3 does not exist.
    const Case cases[] = {
        {2, "return GetQuestTimers()", "60,0"},
        {2, "return GetQuestIndexForTimer(1), GetQuestIndexForTimer(2), GetQuestIndexForTimer(3)", "2,5,nil"},
        {2, "return GetQuestIndexForTimer(0)", "nil"},
        {2, "return GetQuestLogTimeLeft()", "60"},
        {3, "return GetQuestLogTimeLeft()", "0"},  // ran out: raised to 0
        {4, "return GetQuestLogTimeLeft()", "nil"},  // failed
        {1, "return GetQuestLogTimeLeft()", "nil"},  // not timed
        {9, "return GetQuestLogTimeLeft()", "nil"},
    };
    for (const Case& c : cases) {
        // Set before each call because GetQuestLogTimeLeft takes no argument and reads the
        // selection. The timer list ignores it: with row 2 selected it still includes row 5.
        h.host.set_quest_log_selection(c.selected);
        EXPECT_EQ(h.shown(c.call), c.want) << c.selected << ": " << c.call;
    }
    // Half a second later row 2 has 60.5 seconds left and answers 59, a whole number. Row 5 has
    // half a second left and leaves the list, so later timer numbers would shift when one runs
    // out.
    h.host.set_server_unix_time(1000.5);
    EXPECT_EQ(h.shown("return GetQuestTimers()"), "59");
    EXPECT_NE(h.eval("GetQuestIndexForTimer(-1)").find("bad argument #1"), std::string::npos);
}

// Watches are added by row but stored as quest ids, in the order they were added. That is what
// lets them survive a new log in which the rows have moved.
TEST(QuestLogApi, WatchesHoldFiveQuestsAndFollowTheLog) {
    LogHost h;
    QuestLogState log;
    log.entries.push_back(header("Zone"));
    // The header takes row 1, so quest n sits at row n + 1. Keep this offset in mind when
    // comparing the script calls with the stored ids.
    for (uint32_t id = 1; id <= 7; ++id) log.entries.push_back(quest_row("Q", id));
    h.host.set_quest_log(log);
    // Rows 2-6 hold quests 1-5; the already watched quest and the sixth are ignored.
    ASSERT_TRUE(h.host.run("AddQuestWatch(2) AddQuestWatch(3) AddQuestWatch(2) AddQuestWatch(4) AddQuestWatch(5) "
                           "AddQuestWatch(6) AddQuestWatch(7) AddQuestWatch(99)"));
    EXPECT_EQ(h.host.quest_log_watched(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    struct Case {
        const char* call;
        const char* want;
    };
    // Row 7 holds quest 6, which was refused because five were already watched. The header, row 0
    // and row 99 name no quest and give nil. GetQuestIndexForWatch goes the other way, from a
    // place in the watch list, counted from 1, to a row.
    const Case cases[] = {
        {"return GetNumQuestWatches()", "5"},
        {"return IsQuestWatched(2), IsQuestWatched(7), IsQuestWatched(1), IsQuestWatched(0), IsQuestWatched(99)",
         "1,nil,nil,nil,nil"},
        {"return GetQuestIndexForWatch(1), GetQuestIndexForWatch(5), GetQuestIndexForWatch(0), GetQuestIndexForWatch(6)",
         "2,6,nil,nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.want) << c.call;
    // Removing row 3 drops quest 2 and frees a place, so the add that was refused before now
    // succeeds. Row 99 names nothing and changes nothing. The rest keep their order and quest 6
    // goes to the end.
    ASSERT_TRUE(h.host.run("RemoveQuestWatch(3) RemoveQuestWatch(99) AddQuestWatch(7)"));
    EXPECT_EQ(h.host.quest_log_watched(), (std::vector<uint32_t>{1, 3, 4, 5, 6}));

    // The next log: quest 1 is abandoned, quests 3 and 4 hide under a collapsed header (the
    // watch index then finds no row for them), quest 5 moves, quest 6 is gone.
    QuestLogState next;
    next.entries = {header("Zone", true), quest_row("Q", 5)};
    next.collapsed_quest_ids = {3, 4};
    // Replacing the log prunes the watches. An id stays if it is in a row or among the collapsed
    // ids, so 3, 4 and 5 remain while 1 and 6 are dropped.
    h.host.set_quest_log(next);
    EXPECT_EQ(h.host.quest_log_watched(), (std::vector<uint32_t>{3, 4, 5}));
    // Watch 1 is quest 3, which is hidden and has no row. Watch 3 is quest 5, now at row 2, where
    // quest 1 used to be.
    EXPECT_EQ(h.shown("return GetQuestIndexForWatch(1), GetQuestIndexForWatch(3), IsQuestWatched(2)"), "nil,2,1");
    for (const char* call : {"AddQuestWatch('x')", "IsQuestWatched(-1)", "RemoveQuestWatch()"})
        EXPECT_NE(h.eval(call).find("bad argument #1"), std::string::npos) << call;
}

// Abandoning takes two steps: SetAbandonQuest remembers the selected quest's id, and AbandonQuest
// queues that id and clears it. Each take call hands over the queued requests and empties the
// queue.
TEST(QuestLogApi, AbandonShareAndHeaderRequestsWaitForTheGameSide) {
    LogHost h;
    h.host.set_quest_log(zone_log());
    // A header gives no target; the quest at row 2 does, and its name is found in the log.
    h.host.set_quest_log_selection(1);
    ASSERT_TRUE(h.host.run("SetAbandonQuest() AbandonQuest()"));
    EXPECT_EQ(h.shown("return GetAbandonQuestName()"), "");
    EXPECT_TRUE(h.host.take_quest_log_abandons().empty());
    h.host.set_quest_log_selection(2);
    ASSERT_TRUE(h.host.run("SetAbandonQuest()"));
    EXPECT_EQ(h.shown("return GetAbandonQuestName()"), "Wolves");
    ASSERT_TRUE(h.host.run("AbandonQuest() AbandonQuest()"));  // the second finds no target
    EXPECT_EQ(h.host.take_quest_log_abandons(), (std::vector<uint32_t>{10}));
    EXPECT_EQ(h.shown("return GetAbandonQuestName()"), "");

    // A target that left the log stays set and queues nothing; a hidden quest can be abandoned.
    ASSERT_TRUE(h.host.run("SetAbandonQuest()"));
    // Quest 10 is still the target when the log is emptied. AbandonQuest checks it against the log
    // at that moment, so it queues nothing and keeps the id.
    h.host.set_quest_log(QuestLogState{});
    ASSERT_TRUE(h.host.run("AbandonQuest()"));
    EXPECT_TRUE(h.host.take_quest_log_abandons().empty());
    EXPECT_EQ(h.host.model_mut()->abandon_quest_id, 10u);
    // No new SetAbandonQuest is needed: the id kept from before is found among the collapsed ids
    // and is queued now.
    h.host.set_quest_log(QuestLogState{.collapsed_quest_ids = {10}, .quest_count = 1});
    ASSERT_TRUE(h.host.run("AbandonQuest()"));
    EXPECT_EQ(h.host.take_quest_log_abandons(), (std::vector<uint32_t>{10}));

    // Sharing needs another party member and a sharable quest.
    h.host.set_quest_log(zone_log());
    h.host.set_quest_log_selection(2);
    ASSERT_TRUE(h.host.run("QuestLogPushQuest()"));
    EXPECT_TRUE(h.host.take_quest_log_pushes().empty());
    // One entry in the party's member list is enough for the same call, with the same quest
    // selected, to go through.
    h.host.model_mut()->party->members.resize(1);
    // Of the four pushes, rows 3 and 1 are refused, being an unsharable quest and a header. Row 2
    // is pushed twice and appears twice, as repeats are not merged.
    ASSERT_TRUE(h.host.run("QuestLogPushQuest() SelectQuestLogEntry(3) QuestLogPushQuest() SelectQuestLogEntry(1) "
                           "QuestLogPushQuest() SelectQuestLogEntry(2) QuestLogPushQuest()"));
    EXPECT_EQ(h.host.take_quest_log_pushes(), (std::vector<uint32_t>{10, 10}));

    // Header requests are queued unchecked, in call order, and change nothing here.
    ASSERT_TRUE(h.host.run("CollapseQuestHeader(1) ExpandQuestHeader(0) CollapseQuestHeader('77')"));
    // The flag is true for a collapse and false for an expand. Rows 0 and 77 do not exist in this
    // log but are passed on as given.
    EXPECT_EQ(h.host.take_quest_log_collapses(),
              (std::vector<QuestHeaderToggle>{{1, true}, {0, false}, {77, true}}));
    EXPECT_TRUE(h.host.take_quest_log_collapses().empty());
    EXPECT_EQ(h.shown("return GetQuestLogTitle(1)"), "Elwood,0,nil,1,nil,nil");
    EXPECT_NE(h.eval("ExpandQuestHeader(-1)").find("bad argument #1"), std::string::npos);
    EXPECT_TRUE(h.host.take_quest_log_collapses().empty());
}

}  // namespace
