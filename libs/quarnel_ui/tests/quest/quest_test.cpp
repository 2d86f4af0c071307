// The quest-giver dialog's functions over a real host: the pages read from the stored dialog, the
// item lines and their errors, the reward spell, the verbs the game side takes, and the reward
// error's sound and event.
#include "quarnel_ui/script/quest/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/sound/sound.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::quest::QuestAction;
using quarnel_ui::script::quest::QuestItemView;
using quarnel_ui::script::quest::QuestRewardSpell;
using quarnel_ui::script::quest::QuestSelect;
using quarnel_ui::script::quest::QuestState;
using K = quarnel_ui::script::quest::QuestActionKind;
using QuestHost = quarnel_ui::script::testing::EvalHost;

constexpr const char* kInvalid = "error: runtime error: Invalid quest item in GetQuestItemInfo(\"type\", index)";

// A reward page: eight choices (the second one unnamed and without an icon), one reward, one
// required item, a trade-skill reward spell and a background.
QuestState reward_page() {
    QuestState q;
    q.greeting_text = "Well met";
    q.active_titles = {"In Progress"};
    q.available_titles = {"Offered A", "Offered B"};
    q.title = "The Lost Ring";
    q.text = "Thank you.";
    q.objective_text = "Find the ring.";
    for (int i = 1; i <= 8; ++i)
        q.choices.push_back(QuestItemView{.name = "Choice " + std::to_string(i), .texture = "Icons\\C",
                                          .link = "[Choice " + std::to_string(i) + "]", .count = uint32_t(i),
                                          .quality = 2, .item_id = uint32_t(100 + i), .usable = i != 3});
    q.choices[1].name.reset();
    q.choices[1].texture.reset();
    q.choices[1].link.reset();
    q.rewards = {QuestItemView{.name = "Cape", .texture = "Icons\\Cape", .link = "[Cape]", .count = 1, .quality = 3,
                               .item_id = 5, .usable = true}};
    q.required_items = {QuestItemView{.name = "Ring", .texture = "Icons\\Ring", .count = 4, .quality = 1, .item_id = 9}};
    q.background_material = "Stone";
    q.reward_spell = QuestRewardSpell{.name = "Tailoring", .icon = "Icons\\Spell", .spell_id = 3908, .tradeskill = true};
    q.reward_money = 1500;
    q.required_money = 20;
    q.completable = true;
    q.stage = 3;
    return q;
}

TEST(QuestApi, ReadersAnswerTheStoredDialogOrTheirEmptyValues) {
    QuestHost h;
    struct Case {
        const char* call;
        const char* closed;
        const char* open;
    };
    const Case cases[] = {
        {"return GetGreetingText()", "", "Well met"},
        {"return GetTitleText()", "", "The Lost Ring"},
        // One page text serves the three pages.
        {"return GetQuestText(), GetProgressText(), GetRewardText()", ",,", "Thank you.,Thank you.,Thank you."},
        {"return GetObjectiveText()", "", "Find the ring."},
        {"return GetNumActiveQuests(), GetNumAvailableQuests()", "0,0", "1,2"},
        {"return GetNumQuestChoices(), GetNumQuestRewards(), GetNumQuestItems()", "0,0,0", "8,1,1"},
        {"return GetRewardMoney(), GetQuestMoneyToGet()", "0,0", "1500,20"},
        {"return IsQuestCompletable()", "nil", "1"},
        {"return GetActiveTitle(1), GetAvailableTitle(2), GetAvailableTitle('1')", ",,", "In Progress,Offered B,Offered A"},
        {"return GetActiveTitle(0), GetActiveTitle(2), GetAvailableTitle(3)", ",,", ",,"},
        {"return GetRewardSpell()", "nil,nil,nil", "Icons\\Spell,Tailoring,1"},
        {"return GetQuestBackgroundMaterial()", "nil", "Stone"},
        {"return GetQuestItemLink('choice', 3), GetQuestItemLink('reward', 1)", "nil,nil", "[Choice 3],[Cape]"},
        // The link's type is compared exactly; an unknown type, 0, the end and an unlinked line give nil.
        {"return GetQuestItemLink('Choice', 3), GetQuestItemLink('bogus', 1), GetQuestItemLink('choice', 0)",
         "nil,nil,nil", "nil,nil,nil"},
        {"return GetQuestItemLink('choice', 9), GetQuestItemLink('choice', 2), GetQuestItemLink('required', 1)",
         "nil,nil,nil", "nil,nil,nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.closed) << "closed: " << c.call;
    h.host.set_quest(reward_page());
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.open) << "open: " << c.call;
    h.host.set_quest(std::nullopt);
    EXPECT_EQ(h.shown("return GetTitleText(), GetNumQuestChoices()"), ",0");

    // A spell without an icon or name, not of a trade skill.
    QuestState bare;
    bare.reward_spell = QuestRewardSpell{.spell_id = 7};
    h.host.set_quest(bare);
    EXPECT_EQ(h.shown("return GetRewardSpell()"), "nil,nil,nil");
    EXPECT_EQ(h.host.arity("GetRewardSpell()"), 3u);
}

TEST(QuestApi, ItemInfoReadsTheFirstSevenLinesAndRaisesForBadArguments) {
    QuestHost h;
    const char* placeholder = ",Interface\\Icons\\INV_Misc_QuestionMark,0,0,1";
    struct Case {
        const char* call;
        const char* closed;
        const char* open;
    };
    const Case cases[] = {
        {"return GetQuestItemInfo('reward', 1)", placeholder, "Cape,Icons\\Cape,1,3,1"},
        // The type is lower-cased; a fraction and a numeric string are truncated.
        {"return GetQuestItemInfo('CHOICE', 2.9)", placeholder, ",nil,2,2,1"},
        {"return GetQuestItemInfo('Choice', '3')", placeholder, "Choice 3,Icons\\C,3,2,nil"},
        {"return GetQuestItemInfo('required', 1)", placeholder, "Ring,Icons\\Ring,4,1,nil"},
        {"return GetQuestItemInfo('choice', 7)", placeholder, "Choice 7,Icons\\C,7,2,1"},
        // Past the end of a list within 1-7: the placeholder.
        {"return GetQuestItemInfo('reward', 2)", placeholder, placeholder},
        // Outside 1-7 raises even though eight choices exist.
        {"return GetQuestItemInfo('choice', 8)", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice', 0)", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice', 0.5)", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice', -1)", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice', 1e300)", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice', 'two')", kInvalid, kInvalid},
        {"return GetQuestItemInfo('choice')", kInvalid, kInvalid},
        {"return GetQuestItemInfo('bogus', 1)", kInvalid, kInvalid},
        {"return GetQuestItemInfo(1, 1)", kInvalid, kInvalid},
        {"return GetQuestItemInfo(nil, 1)", kInvalid, kInvalid},
        {"return GetQuestItemInfo({}, 1)", kInvalid, kInvalid},
    };
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.closed) << "closed: " << c.call;
    h.host.set_quest(reward_page());
    for (const Case& c : cases) EXPECT_EQ(h.shown(c.call), c.open) << "open: " << c.call;
    EXPECT_EQ(h.host.arity("GetQuestItemInfo('choice', 2)"), 5u);
}

TEST(QuestApi, VerbsQueueInCallOrderUntilTheGameSideTakesThem) {
    QuestHost h;
    // No dialog is open: the requests still queue, unchecked.
    ASSERT_TRUE(h.host.run("SelectAvailableQuest(0) SelectActiveQuest(2) SelectAvailableQuest('9') AcceptQuest() "
                           "GetQuestReward() GetQuestReward(nil) GetQuestReward(1) GetQuestReward(3) "
                           "DeclineQuest() CloseQuest() CompleteQuest() GetQuestReward(0) "
                           "ConfirmAcceptQuest() ConfirmAcceptQuest()"));
    EXPECT_EQ(h.host.take_quest_selects(),
              (std::vector<QuestSelect>{{false, 0}, {true, 2}, {false, 9}}));
    EXPECT_EQ(h.host.take_quest_actions(),
              (std::vector<QuestAction>{{K::Accept, 0}, {K::ChooseReward, 0}, {K::ChooseReward, 0},
                                        {K::ChooseReward, 0}, {K::ChooseReward, 2}, {K::Decline, 0},
                                        {K::Close, 0}, {K::Complete, 0}, {K::ChooseReward, 0}}));
    EXPECT_EQ(h.host.take_quest_confirms(), 2u);
    EXPECT_TRUE(h.host.take_quest_selects().empty());
    EXPECT_TRUE(h.host.take_quest_actions().empty());
    EXPECT_EQ(h.host.take_quest_confirms(), 0u);

    // A value the binding cannot convert queues nothing; a new dialog leaves the queues alone.
    for (const char* call : {"SelectActiveQuest('x')", "SelectAvailableQuest(-1)", "SelectActiveQuest()",
                             "GetQuestReward('x')", "GetQuestReward(-2)", "GetActiveTitle('x')",
                             "GetQuestItemLink({}, 1)", "GetQuestItemLink('choice', -1)"})
        EXPECT_NE(h.eval(call).find("bad argument #"), std::string::npos) << call;
    ASSERT_TRUE(h.host.run("AcceptQuest() SelectActiveQuest(1) ConfirmAcceptQuest()"));
    h.host.set_quest(reward_page());
    EXPECT_EQ(h.host.take_quest_actions(), (std::vector<QuestAction>{{K::Accept, 0}}));
    EXPECT_EQ(h.host.take_quest_selects(), (std::vector<QuestSelect>{{true, 1}}));
    EXPECT_EQ(h.host.take_quest_confirms(), 1u);
}

TEST(QuestApi, ChooseRewardErrorPlaysTheSoundAndFiresTheMessageAtOnce) {
    QuestHost h;
    // The handler calls back into the dialog's functions, which needs the model let go of.
    ASSERT_TRUE(h.host.run("got = {} local f = CreateFrame('Frame') f:RegisterEvent('UI_ERROR_MESSAGE') "
                           "f:SetScript('OnEvent', function() table.insert(got, arg1 .. '|' .. GetTitleText()) "
                           "AcceptQuest() end)"));
    h.host.set_quest(reward_page());
    struct Case {
        const char* global;  // Lua source of ERR_QUEST_MUST_CHOOSE
        const char* message;
    };
    const Case cases[] = {
        {"nil", "You must choose a reward."},
        {"'Pick one.'", "Pick one."},
        {"42", "42"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.host.run(std::string("got = {} ERR_QUEST_MUST_CHOOSE = ") + c.global + " QuestChooseRewardError()"));
        EXPECT_EQ(h.eval("return unpack(got)"), std::string(c.message) + "|The Lost Ring") << c.global;
    }
    EXPECT_EQ(h.host.take_quest_actions().size(), 3u);
    EXPECT_TRUE(h.host.model_mut()->queued_events.empty());  // fired, not queued

    // A global that is no text raises after the sound is queued; no event fires.
    ASSERT_TRUE(h.host.run("got = {} ERR_QUEST_MUST_CHOOSE = {}"));
    EXPECT_NE(h.eval("QuestChooseRewardError()").find("ERR_QUEST_MUST_CHOOSE"), std::string::npos);
    EXPECT_EQ(h.eval("return #got"), "0");
    const auto kit = quarnel_ui::script::sound::SoundRequest::kit("igQuestFailed");
    EXPECT_EQ(h.host.take_sounds(), (std::vector<quarnel_ui::script::sound::SoundRequest>(4, kit)));
}

}  // namespace
