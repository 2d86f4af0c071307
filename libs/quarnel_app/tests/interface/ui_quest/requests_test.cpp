// The quest-giver dialog's answers as client commands: greeting selections by list and icon,
// accepting once while a request is in flight, choosing a reward, what a decline does for each kind
// of giver, closing a shared quest, actions after one closed the dialog, and requests made without
// a dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/requests.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace ui_quest_requests_test {
namespace {

using namespace quarnel_app::ui_unit::unit_app;
namespace uq = quarnel_app::ui_quest;
namespace qm = quarnel_protocol::messages::quest;
using Kind = qnet::ClientCommandKind;
using Sent = std::vector<std::string>;
using uq::DeclineLeg;

// The givers cover the kinds that a decline tells apart: creature, pet, chest, item and, with no
// high digits, a player.
constexpr uint64_t kBoar = 0xF130000100000001ull, kPetGiver = 0xF140000100000005ull;
constexpr uint64_t kChest = 0xF110000300000003ull, kBook = 0x4000000000000044ull, kFriend = 0x22;
// Index of the unit field that creature() fills and that the decline reads its flags from.
constexpr uint16_t kNpcFlags = 147;

// Builds the text a sent command is compared with. The field types are deduced from the arguments,
// which is why callers write 100u or uint8_t{3} and not plain numbers.
template <Kind K, class... A>
std::string cmd(A... fields) {
    return qnet::ClientCommand::make<K>(fields...).debug();
}

// Quests are numbered from 100 by position, so icons {2, 3, 0} give quests 100, 101 and 102.
qm::QuestGiverList greeting(uint64_t npc, std::vector<uint32_t> icons) {
    qm::QuestGiverList g;
    g.npc = npc;
    uint32_t quest = 100;
    for (uint32_t icon : icons) g.entries.push_back({quest++, icon, 5, "Quest"});
    return g;
}

qm::QuestDetails detail(uint64_t npc) {
    qm::QuestDetails d;
    d.npc = npc;
    d.quest = 7;
    return d;
}

// Runs the request system against a real script host. The world gets the sending end of the
// channel, and the test keeps the receiving end to read what went out.
struct RequestApp : UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    app_test::Recording<quarnel_app::tutorial::TutorialEvent> tutorials;
    RequestApp() {
        w.init_resource<uq::QuestGiver>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.add_message<quarnel_app::tutorial::TutorialEvent>();
        // The script calls merely queue requests; this system turns them into commands in the next
        // Update, so nothing is sent until a frame runs.
        app.add_systems(engine::Update, engine::system<&uq::drain_quest>("quarnel_app::ui_quest::drain_quest"));
    }
    uq::QuestGiver& giver() { return *w.res_mut<uq::QuestGiver>(); }
    // A creature in view with those NPC flags.
    void creature(uint64_t guid, uint32_t npc_flags) { spawn(guid, with(unit_pairs(guid, false, 100, 10), kNpcFlags, npc_flags)); }
    // The script's calls, then one frame; what was sent.
    Sent answer(std::string_view lua) {
        // Several calls in one script land in the same frame, which the tests on repeated and late
        // actions depend on.
        run(lua);
        app.update();
        // The channel is drained until it is empty, so one answer's commands cannot show up in the
        // next.
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

// Calls the decision function directly, without an app, so each input can be set freely.
TEST(QuestRequests, DeclineLegForEachKindOfGiver) {
    struct Case {
        uint64_t giver;
        bool pending;
        std::optional<uint32_t> flags;
        uint32_t close_on_decline;
        DeclineLeg leg;
    };
    // The rows show the order of the checks. A pending request beats everything. Missing flags
    // mean nothing happens for a creature, but a player's or an item's dialog still closes. Flag
    // 0x1 wins even with close_on_decline at 1, whereas with 0x2 alone that setting decides
    // between asking the giver again and closing.
    const std::vector<Case> cases = {
        {kBoar, true, 1, 0, DeclineLeg::Nothing},           // a request is in flight
        {kFriend, false, std::nullopt, 0, DeclineLeg::Teardown},  // a party member's share
        {kBook, false, std::nullopt, 0, DeclineLeg::Teardown},
        {kBoar, false, std::nullopt, 0, DeclineLeg::Nothing},  // out of view
        {kBoar, false, 0x3, 1, DeclineLeg::GossipHello},
        {kPetGiver, false, 0x2, 0, DeclineLeg::QuestgiverHello},
        {kBoar, false, 0x2, 1, DeclineLeg::Teardown},
        {kChest, false, 0, 0, DeclineLeg::Teardown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uq::decline_leg(c.giver, c.pending, c.flags, c.close_on_decline), c.leg)
            << std::hex << c.giver << " pending " << c.pending;
}

TEST(QuestRequests, GreetingSelectionsPickByListAndIcon) {
    RequestApp t;
    t.giver().open(kBoar, greeting(kBoar, {2, 3, 0}));  // quests 100 offered, 101 active, 102 offered
    // Script indices start at 1 and count within their own list. The available list is {100, 102},
    // so index 2 is quest 102; its icon 0 makes it a complete request where icon 2 makes a query.
    EXPECT_EQ(t.answer("SelectAvailableQuest(1) SelectAvailableQuest(2) SelectActiveQuest(1)"),
              (Sent{cmd<Kind::QuestgiverQuery>(kBoar, 100u), cmd<Kind::QuestgiverComplete>(kBoar, 102u),
                    cmd<Kind::QuestgiverComplete>(kBoar, 101u)}));
    EXPECT_TRUE(t.answer("SelectActiveQuest(2) SelectAvailableQuest(0)").empty()) << "out of range";

    // The detail replaces the greeting, so the same index 1 that worked above now has no list to
    // pick from.
    t.giver().open(kBoar, detail(kBoar));
    EXPECT_TRUE(t.answer("SelectAvailableQuest(1)").empty()) << "no greeting open";
}

TEST(QuestRequests, AcceptIsSentOnceAndClosesTheDialog) {
    RequestApp t;
    t.giver().open(kBoar, detail(kBoar));
    // Both calls run in one frame. The first accept raises `pending`, and that drops the second
    // one.
    EXPECT_EQ(t.answer("AcceptQuest() AcceptQuest()"), Sent{cmd<Kind::QuestgiverAccept>(kBoar, 7u)});
    EXPECT_FALSE(t.giver().npc.has_value());
    // `pending` outlives the closed dialog; it is open() that lowers it when the next stage
    // arrives.
    EXPECT_TRUE(t.giver().pending);
    EXPECT_EQ(t.tutorials.take(t.w), std::vector{quarnel_app::tutorial::TutorialEvent::trigger(20, 0)});

    t.giver().open(kBoar, detail(kBoar));  // the server's next stage answers the accept
    EXPECT_FALSE(t.giver().pending);
    t.giver().pending = true;
    EXPECT_TRUE(t.answer("AcceptQuest()").empty()) << "an accept in flight holds the next";

    // open() has lowered `pending` again, so the silence here comes from the greeting and not from
    // a request in flight.
    t.giver().open(kBoar, greeting(kBoar, {2}));
    EXPECT_TRUE(t.answer("AcceptQuest() CompleteQuest() GetQuestReward(1)").empty()) << "a greeting has no quest";
}

TEST(QuestRequests, CompleteAndRewardChoices) {
    RequestApp t;
    qm::QuestOfferReward offer;
    offer.npc = kBoar;
    offer.quest = 7;
    // Two choices, items 50 and 51, so script indices 1 and 2 are inside the offer and 3 is past
    // it.
    offer.choice_rewards = {{50, 1, 0}, {51, 1, 0}};
    t.giver().open(kBoar, offer);
    // The index goes out counted from 0: choice 3 is sent as 2. Both commands leave in the same
    // frame, so completing does not hold back the reward.
    EXPECT_EQ(t.answer("CompleteQuest() GetQuestReward(3)"),
              (Sent{cmd<Kind::QuestgiverRequestReward>(kBoar, 7u), cmd<Kind::QuestgiverChooseReward>(kBoar, 7u, 2u)}));
    EXPECT_EQ(t.giver().chosen_reward, 0u) << "a choice past the offer is sent but not remembered";
    // Choice 2 is sent as 1 and picks the second entry, so it is item 51 that gets remembered, not
    // the index.
    EXPECT_EQ(t.answer("GetQuestReward(2)"), Sent{cmd<Kind::QuestgiverChooseReward>(kBoar, 7u, 1u)});
    EXPECT_EQ(t.giver().chosen_reward, 51u);
}

TEST(QuestRequests, DeclineGoesBackToTheMenuOrClosesByGiver) {
    RequestApp t;
    // Flags 0x3 hold both 0x1 and 0x2, and the gossip greeting takes precedence.
    t.creature(kBoar, 0x3);
    t.giver().open(kBoar, detail(kBoar));
    EXPECT_EQ(t.answer("DeclineQuest()"), Sent{cmd<Kind::GossipHello>(kBoar)});
    EXPECT_TRUE(t.giver().npc.has_value()) << "open until the gossip menu arrives";
    EXPECT_TRUE(t.answer("DeclineQuest()").empty()) << "one decline in flight";

    // With 0x1 removed, the same creature is asked for its quest greeting instead. The open() that
    // follows also clears the decline still in flight.
    t.set(kBoar, with(unit_pairs(kBoar, false, 100, 10), kNpcFlags, 0x2));
    t.giver().open(kBoar, detail(kBoar));
    EXPECT_EQ(t.answer("DeclineQuest()"), Sent{cmd<Kind::QuestgiverHello>(kBoar)});

    t.giver().open(kBoar, detail(kBoar));
    // Set after open() and by hand, as detail() leaves its accept field at the default. It turns
    // the hello into a plain close.
    t.giver().close_on_decline = 1;
    EXPECT_TRUE(t.answer("DeclineQuest()").empty());
    EXPECT_FALSE(t.giver().npc.has_value());

    // This GUID was not spawned, so there are no flags to read and the dialog is left as it is.
    const uint64_t gone = 0xF130000900000009ull;
    t.giver().open(gone, detail(gone));
    EXPECT_TRUE(t.answer("DeclineQuest()").empty()) << "a creature out of view: nothing";
    EXPECT_TRUE(t.giver().npc.has_value());
}

TEST(QuestRequests, DecliningOrClosingASharedQuestTellsTheSharer) {
    RequestApp t;
    const std::string declined = cmd<Kind::QuestPushResult>(kFriend, uint8_t{3});
    // Both calls run in one app, so every dialog is opened anew. A player's dialog answers with a
    // push result; an item has no sharer to tell.
    for (const std::string_view call : {"DeclineQuest()", "CloseQuest()"}) {
        t.giver().open(kFriend, detail(kFriend));
        EXPECT_EQ(t.answer(call), Sent{declined}) << call;
        EXPECT_FALSE(t.giver().npc.has_value()) << call;

        t.giver().open(kBook, detail(kBook));
        EXPECT_TRUE(t.answer(call).empty()) << "a book's dialog just closes";
        EXPECT_FALSE(t.giver().npc.has_value()) << call;
    }
}

TEST(QuestRequests, ActionsAfterTheDialogClosedAnswerTheDialogTheFrameBeganWith) {
    RequestApp t;
    const std::string declined = cmd<Kind::QuestPushResult>(kFriend, uint8_t{3});
    struct Case {
        uint64_t giver;
        std::string_view calls;
        Sent sent;
    };
    // In the first case the accept closes the dialog, yet the close still tells the sharer. In the
    // last one the close sends nothing for a creature, the two later actions still go out for
    // quest 7, and the second accept is dropped because the first is pending.
    const std::vector<Case> cases = {
        {kFriend, "AcceptQuest() CloseQuest()", {cmd<Kind::QuestgiverAccept>(kFriend, 7u), declined}},
        {kFriend, "CloseQuest() DeclineQuest()", {declined, declined}},
        {kBoar, "CloseQuest() CompleteQuest() AcceptQuest() AcceptQuest()",
         {cmd<Kind::QuestgiverRequestReward>(kBoar, 7u), cmd<Kind::QuestgiverAccept>(kBoar, 7u)}},
    };
    for (const Case& c : cases) {
        // A case that ends in an accept leaves `pending` raised, which would silence the accept of
        // a later one.
        t.giver().pending = false;
        t.giver().open(c.giver, detail(c.giver));
        EXPECT_EQ(t.answer(c.calls), c.sent) << c.calls;
        EXPECT_FALSE(t.giver().npc.has_value()) << c.calls;
    }
}

TEST(QuestRequests, RequestsWithoutADialogNeverReachALaterOne) {
    RequestApp t;
    // The requests are consumed in this frame although there is no giver to answer.
    EXPECT_TRUE(t.answer("SelectAvailableQuest(1) AcceptQuest() CloseQuest()").empty());
    t.giver().open(kBoar, greeting(kBoar, {2}));
    // One more frame with no calls: had the earlier selection been kept, it would now pick quest
    // 100 of the new greeting.
    EXPECT_TRUE(t.answer("").empty());
    EXPECT_TRUE(t.giver().npc.has_value());
}

}  // namespace
}  // namespace ui_quest_requests_test
