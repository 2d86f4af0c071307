// The trainer functions' readers and verbs through a full host: a service's details by row, the
// defaults for headers, rows past the list and no trainer, the argument errors, and the selection,
// buy and close requests the game side takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/trainer/trainer_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using S = ServiceBuilder;

// Rows: 1 the Fire header, 2 Fireball (available, every detail), 3 Blast (unavailable, a trade-skill
// service), 4 Scorch (used).
trainer::TrainerState fire_trainer(uint32_t kind = 0) {
    // The levels 4, 6 and 8 fix the row order: kind 0 sorts a group by level, so Fireball is row
    // 2, Blast row 3 and Scorch row 4. Kind 2 sorts by skill value, where Fireball's 25 would put
    // it behind the other two, so tests that rely on these row numbers must not use that kind.
    trainer::TrainerService fireball = S(133, "Fireball", 10, "Fire").rank("Rank 1").level(4).skill(25, "Fire magic");
    fireball.description = "Hurls a ball";
    fireball.icon = "Interface\\Icons\\Fire";
    fireball.cost = 100;
    // Comes back as the third value of GetTrainerServiceCost, so row 2 reads "100,0,1".
    fireball.profession_cost = 1;
    fireball.skill_req_met = true;
    // One met and one unmet requirement, so the second value of GetTrainerServiceAbilityReq is
    // seen both as 1 and as nil.
    fireball.ability_reqs = {{"Frostbolt", true}, {"Arcane Intellect", false}};
    trainer::TrainerService blast = S(2136, "Blast", 10, "Fire").level(6).state(1);
    blast.is_tradeskill = true;
    // No header is passed in: the host builds the group from the services' skill line, so three
    // services make four rows.
    trainer::TrainerState state = trainer_of(kind, {fireball, blast, S(2948, "Scorch", 10, "Fire").level(8).state(2)});
    state.greeting = "Well met";
    return state;
}

TEST(TrainerApi, ReadersAnswerByRowOverTheWholeList) {
    TrainerHost t;
    // The type filter still answers 1 with no trainer, because the filters are kept apart from the
    // trainer and start switched on.
    const AnswerCase closed[] = {
        {"GetNumTrainerServices()", "0"},        {"GetTrainerServiceInfo(1)", "nil"},
        {"GetTrainerGreetingText()", ""},        {"IsTradeskillTrainer()", "nil"},
        {"IsTalentTrainer()", "nil"},            {"GetTrainerServiceCost(1)", "0,0,0"},
        {"GetTrainerServiceDescription(1)", ""}, {"IsTrainerServiceLearnSpell(1)", "nil,nil"},
        {"GetTrainerSelectionIndex()", "0"},     {"GetTrainerServiceTypeFilter('used')", "1"},
    };
    for (const AnswerCase& c : closed) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_trainer(fire_trainer());
    // Row 1 is a header, so only GetTrainerServiceInfo has something to tell about it; the service
    // details asked of it come back as nil, 0 or empty text. Indexes 0, 5 and 9 lie outside the
    // four rows. A numeric string such as '3' is accepted as an index.
    const AnswerCase open[] = {
        {"GetNumTrainerServices()", "4"},
        {"GetTrainerGreetingText()", "Well met"},
        {"GetTrainerServiceInfo(1)", "Fire,nil,header,1"},
        {"GetTrainerServiceInfo(2)", "Fireball,Rank 1,available,nil"},
        {"GetTrainerServiceInfo('3')", "Blast,nil,unavailable,nil"},
        {"GetTrainerServiceInfo(4)", "Scorch,nil,used,nil"},
        {"GetTrainerServiceInfo(0)", "nil"},
        {"GetTrainerServiceInfo(5)", "nil"},
        {"GetTrainerServiceSkillLine(2)", "Fire"},
        {"GetTrainerServiceSkillLine(1)", "nil"},
        {"GetTrainerServiceIcon(2)", "Interface\\Icons\\Fire"},
        {"GetTrainerServiceIcon(3)", "nil"},
        {"GetTrainerServiceDescription(2)", "Hurls a ball"},
        {"GetTrainerServiceDescription(1)", ""},
        {"GetTrainerServiceCost(2)", "100,0,1"},
        {"GetTrainerServiceCost(1)", "0,0,0"},
        {"GetTrainerServiceLevelReq(3)", "6"},
        {"GetTrainerServiceLevelReq(5)", "0"},
        {"GetTrainerServiceSkillReq(2)", "Fire magic,25,1"},
        {"GetTrainerServiceSkillReq(3)", "nil"},
        {"GetTrainerServiceSkillReq(1)", "nil"},
        {"GetTrainerServiceNumAbilityReq(2)", "2"},
        {"GetTrainerServiceNumAbilityReq(3)", "0"},
        {"GetTrainerServiceAbilityReq(2, 1)", "Frostbolt,1"},
        {"GetTrainerServiceAbilityReq(2, 2)", "Arcane Intellect,nil"},
        {"GetTrainerServiceAbilityReq(2, 0)", "nil"},
        {"GetTrainerServiceAbilityReq(2, 3)", "nil"},
        {"GetTrainerServiceAbilityReq(1, 1)", "nil"},
        {"GetTrainerServiceStepReq(2)", "nil"},
        {"GetTrainerServiceStepReq(9)", "nil"},
        {"IsTrainerServiceTradeSkill(3)", "1"},
        {"IsTrainerServiceTradeSkill(2)", "nil"},
        {"IsTrainerServiceTradeSkill(1)", "nil"},
        {"IsTrainerServiceLearnSpell(2)", "1,nil"},
        {"IsTrainerServiceLearnSpell(3)", "nil,nil"},
        {"IsTradeskillTrainer()", "nil"},
        {"IsTalentTrainer()", "nil"},
    };
    for (const AnswerCase& c : open) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    const std::pair<const char*, size_t> arities[] = {
        {"GetTrainerServiceInfo(0)", 1},          {"GetTrainerServiceInfo(1)", 4},
        {"GetTrainerServiceSkillReq(3)", 1},      {"GetTrainerServiceAbilityReq(2, 0)", 1},
        {"IsTrainerServiceLearnSpell(1)", 2},     {"GetTrainerServiceCost(9)", 3},
    };
    // A failed call counts as 99, which equals none of the wanted counts, so an error cannot pass
    // for a result. A missing row gives a single nil from GetTrainerServiceInfo but still three
    // values from GetTrainerServiceCost.
    for (const auto& [call, arity] : arities) EXPECT_EQ(t.host.arity(call).value_or(99), arity) << call;

    // With a filter off, an index past the visible rows still reads the hidden row.
    ASSERT_TRUE(t.host.run("SetTrainerServiceTypeFilter('available', nil)"));
    // The header, Blast and Scorch stay visible as rows 1 to 3, and Fireball moves from row 2 to
    // row 4, just behind them.
    EXPECT_EQ(t.answer("GetNumTrainerServices()"), "3");
    EXPECT_EQ(t.answer("GetTrainerServiceInfo(4)"), "Fireball,Rank 1,available,nil");
    EXPECT_EQ(t.answer("GetTrainerServiceCost(4)"), "100,0,1");

    // Kind 0 answered nil to both questions above, which leaves kind 1 as the talent trainer and
    // kind 2 as the trade-skill one. The filter switched off earlier is still off, but neither
    // answer depends on the rows.
    for (const auto& [kind, tradeskill, talent] : {std::tuple{1u, "nil", "1"}, std::tuple{2u, "1", "nil"}}) {
        t.host.set_trainer(fire_trainer(kind));
        EXPECT_EQ(t.answer("IsTradeskillTrainer()"), tradeskill) << kind;
        EXPECT_EQ(t.answer("IsTalentTrainer()"), talent) << kind;
    }
}

TEST(TrainerApi, IndexArgumentsMustBeNonNegativeNumbers) {
    TrainerHost t;
    // A trainer is open so that a valid index would find a row and a verb would have something to
    // change; the errors can then come only from the arguments.
    t.host.set_trainer(fire_trainer());
    const char* const indexed[] = {"GetTrainerServiceInfo", "GetTrainerServiceSkillLine", "GetTrainerServiceIcon",
                                   "GetTrainerServiceDescription", "GetTrainerServiceCost",
                                   "GetTrainerServiceLevelReq", "GetTrainerServiceSkillReq",
                                   "GetTrainerServiceNumAbilityReq", "GetTrainerServiceStepReq",
                                   "IsTrainerServiceTradeSkill", "IsTrainerServiceLearnSpell",
                                   "CollapseTrainerSkillLine", "ExpandTrainerSkillLine", "SelectTrainerService",
                                   "BuyTrainerService"};
    for (const char* name : indexed) {
        // The empty string makes a call with no argument at all. Zero is missing on purpose: it is
        // a valid number, which the readers answer with defaults and the collapse and expand verbs
        // take as every header.
        for (const char* arg : {"", "nil", "-1", "'two'", "{}"}) {
            const std::string call = std::string(name) + "(" + arg + ")";
            EXPECT_NE(t.answer(call).find("bad argument #1"), std::string::npos) << call;
        }
    }
    EXPECT_NE(t.answer("GetTrainerServiceAbilityReq(2)").find("bad argument #2"), std::string::npos);
    // Both arguments are bad and the first is the one reported, so they are checked from left to
    // right.
    EXPECT_NE(t.answer("GetTrainerServiceAbilityReq('x', 'y')").find("bad argument #1"), std::string::npos);
    // A failed conversion stores and queues nothing.
    const auto m = t.host.model_mut();
    EXPECT_FALSE(m->trainer_selection.has_value());
    EXPECT_TRUE(m->trainer_buys.empty());
    EXPECT_TRUE(m->trainer_collapsed.empty());
    // A successful collapse or expand queues an update event, so an empty queue shows that the
    // error came before any of that work.
    EXPECT_TRUE(m->queued_events.empty());
}

TEST(TrainerApi, SelectionBuysAndCloseWaitForTheGameSide) {
    TrainerHost t;
    // Requests made with no trainer open: a close is kept, a buy or a selection finds no service.
    ASSERT_TRUE(t.host.run("CloseTrainer() BuyTrainerService(2) SelectTrainerService(2)"));
    // Taking the close request also clears it, which is why the second take answers false.
    EXPECT_TRUE(t.host.take_trainer_close());
    EXPECT_FALSE(t.host.take_trainer_close());
    EXPECT_TRUE(t.host.take_trainer_buys().empty());

    t.host.set_trainer(fire_trainer());
    // Each index that selects nothing (0, the header at 1, and 5 past the end) follows one that
    // selects a service, so its 0 proves that the old selection was cleared. Unlike a purchase, a
    // selection also accepts the unavailable Blast and the used Scorch.
    const AnswerCase selections[] = {
        {"SelectTrainerService(2)", "2"}, {"SelectTrainerService(0)", "0"}, {"SelectTrainerService(4)", "4"},
        {"SelectTrainerService(1)", "0"}, {"SelectTrainerService(3)", "3"}, {"SelectTrainerService(5)", "0"},
    };
    for (const AnswerCase& c : selections) {
        ASSERT_TRUE(t.host.run(c.call)) << c.call;
        EXPECT_EQ(t.eval("GetTrainerSelectionIndex()"), c.want) << c.call;
    }
    // Only available services are bought; the same one twice is queued twice.
    ASSERT_TRUE(t.host.run("BuyTrainerService(1) BuyTrainerService(3) BuyTrainerService(4) BuyTrainerService(2) "
                           "BuyTrainerService(2) CloseTrainer() CloseTrainer()"));
    // Selecting, buying and closing queue no script event; they only leave requests for the game
    // side.
    EXPECT_TRUE(t.take_events().empty());
    t.host.set_trainer(fire_trainer());  // a new list leaves the requests alone
    // The queue holds spell ids, not rows, so both requests still mean Fireball (133) after the
    // list was replaced.
    EXPECT_EQ(t.host.take_trainer_buys(), (std::vector<uint32_t>{133, 133}));
    EXPECT_TRUE(t.host.take_trainer_buys().empty());
    // Two CloseTrainer calls leave one request: the close is a flag, while purchases are a list.
    EXPECT_TRUE(t.host.take_trainer_close());
    EXPECT_FALSE(t.host.take_trainer_close());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
