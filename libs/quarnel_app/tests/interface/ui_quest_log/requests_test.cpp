// The interface's abandon, share and collapse requests.
#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_quest_log/log_app.hpp"
#include "quarnel_app/interface/ui_quest_log/requests.hpp"

namespace interface_ui_quest_log_requests_test_file {

namespace {

using namespace quest_log_test;
using Toggle = quarnel_ui::script::quest::QuestHeaderToggle;

TEST(QuestLogRequests, AbandonSendsTheShownSlotAndIgnoresQuestsNotShown) {
    QuestLog log;
    // Pairs of quest and slot. The server is told the slot, so quest 41 goes out as slot 7.
    log.shown_slots = {{40, 2}, {41, 7}};
    Commands c;
    // Quest 99 has no shown slot and is skipped without ending the loop. The repeated 41 is not
    // merged and sends twice.
    const std::vector<uint32_t> quests = {41, 99, 41};
    quarnel_app::ui_quest_log::abandon_quests(log, quests, &c.net);
    EXPECT_EQ(c.sent(), (std::vector<std::string>{"QuestlogRemove { slot: 7 }", "QuestlogRemove { slot: 7 }"}));
}

// Sharing sends the quest id itself, so it needs no log and no shown slots, unlike abandoning.
TEST(QuestLogRequests, ShareSendsEveryQuestInOrder) {
    Commands c;
    const std::vector<uint32_t> quests = {5, 3};
    quarnel_app::ui_quest_log::share_quests(quests, &c.net);
    EXPECT_EQ(c.sent(),
              (std::vector<std::string>{"PushQuestToParty { quest: 5 }", "PushQuestToParty { quest: 3 }"}));
    quarnel_app::ui_quest_log::share_quests(quests, nullptr);  // no writer: dropped, no crash
}

TEST(QuestLogRequests, CollapseAndExpandByEntryIndex) {
    using quarnel_app::ui_quest_log::toggle_headers;
    QuestLog log;
    // Indexes count from 1 over all entries, so the headers A, B and C are at 1, 3 and 5, and 2
    // and 4 are quests.
    log.entry_headers = {std::string("A"), std::nullopt, std::string("B"), std::nullopt, std::string("C")};
    // A collapsed header that is not among the current entries. It shows which requests touch
    // names outside the list.
    log.collapsed = {"Gone"};

    // Index 2 is a quest, 6 is one past the five entries, and header A at index 1 is not
    // collapsed, so expanding it changes nothing.
    const std::vector<Toggle> on_quest_and_past_end = {{2, true}, {6, true}, {1, false}};
    toggle_headers(log, on_quest_and_past_end);
    EXPECT_EQ(log.collapsed, (std::set<std::string>{"Gone"})) << "a quest's index, past the end, or not collapsed";

    const std::vector<Toggle> one = {{3, true}};
    toggle_headers(log, one);
    EXPECT_EQ(log.collapsed, (std::set<std::string>{"B", "Gone"}));
    const std::vector<Toggle> back = {{3, false}};
    toggle_headers(log, back);
    EXPECT_EQ(log.collapsed, (std::set<std::string>{"Gone"}));

    // Index 0 stands for all headers. Collapsing adds the three shown ones to the set and leaves
    // "Gone" in it.
    const std::vector<Toggle> all = {{0, true}};
    toggle_headers(log, all);
    EXPECT_EQ(log.collapsed, (std::set<std::string>{"A", "B", "C", "Gone"}));
    // Expanding all clears the whole set and does not just remove A, B and C, so "Gone" disappears
    // as well.
    const std::vector<Toggle> none = {{0, false}};
    toggle_headers(log, none);
    EXPECT_TRUE(log.collapsed.empty()) << "expanding all forgets headers no longer shown too";
}

}  // namespace
}  // namespace interface_ui_quest_log_requests_test_file
