// The gossip functions through a full host: the menu's text, options and the two quest lists, the
// option and quest verbs (quest numbers counted within their kind, queued as positions in the whole
// list), the close flag, and requests that outlive the menu they were made against.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/gossip/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using gossip::GossipMenu;

// Quests A (available), B (active), C (available), D (active); three options.
GossipMenu innkeeper() {
    GossipMenu menu;
    menu.text = "Welcome, traveller.";
    menu.quests = {{"A", 5, false}, {"B", 7, true}, {"C", 12, false}, {"D", 60, true}};
    menu.options = {{"Make this inn your home.", "binder"}, {"Let me browse your goods.", "vendor"}, {"Hello", "gossip"}};
    return menu;
}

TEST(GossipApi, ReadersAnswerFromTheStoredMenu) {
    SheetHost t;
    const AnswerCase closed[] = {
        {"GetGossipText()", "nil"},
        {"GetGossipOptions()", ""},
        {"GetGossipAvailableQuests()", ""},
        {"GetGossipActiveQuests()", ""},
    };
    for (const AnswerCase& c : closed) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    for (const char* call : {"GetGossipOptions()", "GetGossipAvailableQuests()", "GetGossipActiveQuests()"})
        EXPECT_EQ(t.host.arity(call).value_or(99), 0u) << call;

    t.host.set_gossip(innkeeper());
    const AnswerCase open[] = {
        {"GetGossipText()", "Welcome, traveller."},
        {"GetGossipOptions()", "Make this inn your home.,binder,Let me browse your goods.,vendor,Hello,gossip"},
        {"GetGossipAvailableQuests()", "A,5,C,12"},
        {"GetGossipActiveQuests()", "B,7,D,60"},
        {"(function() local _, level = GetGossipAvailableQuests() return type(level) end)()", "number"},
        {"(function() local _, kind = GetGossipOptions() return type(kind) end)()", "string"},
    };
    for (const AnswerCase& c : open) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_EQ(t.host.arity("GetGossipOptions()").value_or(0), 6u);

    // An empty text stays a string; no options and no quests give no values.
    GossipMenu bare;
    bare.quests = {{"Only", 1, true}};
    t.host.set_gossip(bare);
    EXPECT_EQ(t.answer("type(GetGossipText()), GetGossipText()"), "string,");
    EXPECT_EQ(t.host.arity("GetGossipOptions()").value_or(99), 0u);
    EXPECT_EQ(t.host.arity("GetGossipAvailableQuests()").value_or(99), 0u);
    EXPECT_EQ(t.answer("GetGossipActiveQuests()"), "Only,1");
}

TEST(GossipApi, QuestNumbersCountWithinTheirKind) {
    SheetHost t;
    // No menu: the quest verbs queue nothing.
    ASSERT_TRUE(t.host.run("SelectGossipAvailableQuest(1) SelectGossipActiveQuest(1)"));
    EXPECT_TRUE(t.host.take_gossip_quest_selects().empty());

    t.host.set_gossip(innkeeper());
    struct QuestCase {
        const char* call;
        std::vector<uint32_t> queued;
    };
    const QuestCase cases[] = {
        {"SelectGossipAvailableQuest(1)", {1}}, {"SelectGossipAvailableQuest(2)", {3}},
        {"SelectGossipActiveQuest(1)", {2}},    {"SelectGossipActiveQuest('2')", {4}},
        {"SelectGossipAvailableQuest(3)", {}},  {"SelectGossipActiveQuest(0)", {}},
        {"SelectGossipAvailableQuest(1e15)", {}},
    };
    for (const QuestCase& c : cases) {
        ASSERT_TRUE(t.host.run(c.call)) << c.call;
        EXPECT_EQ(t.host.take_gossip_quest_selects(), c.queued) << c.call;
    }
    for (const char* call : {"SelectGossipAvailableQuest()", "SelectGossipActiveQuest(-1)",
                             "SelectGossipAvailableQuest('first')", "SelectGossipActiveQuest({})"})
        EXPECT_NE(t.answer(call).find("bad argument #1"), std::string::npos) << call;
    EXPECT_TRUE(t.host.take_gossip_quest_selects().empty());
}

TEST(GossipApi, OptionsAndCloseWaitForTheGameSide) {
    SheetHost t;
    // Option numbers are queued unchecked, with or without a menu; extra arguments are ignored.
    ASSERT_TRUE(t.host.run("SelectGossipOption(2) CloseGossip() CloseGossip()"));
    t.host.set_gossip(innkeeper());
    ASSERT_TRUE(t.host.run("SelectGossipOption(0) SelectGossipOption('3', 'extra', {}) SelectGossipOption(4294967295)"));
    for (const char* call : {"SelectGossipOption()", "SelectGossipOption(-1)", "SelectGossipOption(4294967296)",
                             "SelectGossipOption('x')", "SelectGossipOption({})"})
        EXPECT_NE(t.answer(call).find("bad argument #1"), std::string::npos) << call;
    ASSERT_TRUE(t.host.run("SelectGossipAvailableQuest(2)"));
    // A new menu, or none, leaves what was queued against the old one.
    t.host.set_gossip(std::nullopt);
    EXPECT_EQ(t.host.take_gossip_selects(), (std::vector<uint32_t>{2, 0, 3, 4294967295u}));
    EXPECT_TRUE(t.host.take_gossip_selects().empty());
    EXPECT_EQ(t.host.take_gossip_quest_selects(), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(t.host.take_gossip_close());
    EXPECT_FALSE(t.host.take_gossip_close());
    EXPECT_TRUE(t.host.model_mut()->queued_events.empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
