// The quest giver's server events: the stages that open the dialog, the shared quest refused while
// busy, the completion's information lines, the refusals' interface errors, the progress that
// raises the status counter, the statuses by GUID kind, and the session's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_quest_log/log_app.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace ui_quest_net_test {
namespace {

using namespace quest_log_test;
namespace msg = quarnel_protocol::messages;
namespace qm = quarnel_protocol::messages::quest;
using quarnel_app::ui_action::UiError;
using quarnel_app::ui_quest::QuestGiver;
using quarnel_app::ui_quest::lines::QuestLine;
using quarnel_app::ui_quest::lines::QuestLines;
namespace kind = quarnel_app::ui_quest::lines;
using Lines = std::vector<QuestLine>;
using Errors = std::vector<UiError>;

// The leading digits set the kind of GUID that the statuses test sorts by. kCreature and kOther
// share theirs and differ in the last digit, so they are two givers of one kind, while kPlayer has
// no high digits at all.
constexpr uint64_t kCreature = 0xF130000100000001ull, kOther = 0xF130000100000009ull, kPlayer = 0x7;
constexpr uint64_t kChest = 0xF110000100000003ull, kPet = 0xF140000100000002ull;

qm::QuestGiverList greeting(uint64_t giver) {
    qm::QuestGiverList g;
    g.npc = giver;
    g.entries.push_back({12, 0, 5, "Wolves"});
    return g;
}
// The title is built from the quest number, so a test can tell a title read from the open view
// ("Detail 12") from one read from the template cache ("Cached"). `accept` is the value that ends
// up in the giver's close_on_decline.
qm::QuestDetails detail(uint64_t giver, uint32_t quest, uint32_t accept = 0) {
    qm::QuestDetails d;
    d.npc = giver;
    d.quest = quest;
    d.title = "Detail " + std::to_string(quest);
    d.accept = accept;
    return d;
}
// `close_on_cancel` plays the part that `accept` plays in detail(): it becomes close_on_decline
// once the stage is open.
qm::QuestRequestItems progress(uint64_t giver, uint32_t quest, uint32_t close_on_cancel) {
    qm::QuestRequestItems p;
    p.npc = giver;
    p.quest = quest;
    p.title = "Progress";
    p.close_on_cancel = close_on_cancel;
    return p;
}
// Here `enable_next` is the field that feeds close_on_decline, so the three stages carry the same
// setting under three different names.
qm::QuestOfferReward offer(uint64_t giver, uint32_t quest, uint32_t enable_next) {
    qm::QuestOfferReward o;
    o.npc = giver;
    o.quest = quest;
    o.title = "Offer";
    o.enable_next = enable_next;
    return o;
}

// Adds the quest-giver plugin and a command recorder to the log app. `commands` is a member, so it
// is built before the constructor body hands its `net` to the world.
struct QuestApp : LogApp {
    Commands commands;
    QuestApp() {
        app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
        w.insert_resource(commands.net);
    }
    QuestGiver& giver() { return *w.res_mut<QuestGiver>(); }
    // Returns a copy and leaves the queue as it was, unlike take_messages(). A test that compares
    // whole lists therefore needs a fresh app for each case.
    Lines lines() { return w.res<QuestLines>()->lines; }
    // Swaps in an empty vector, so the next call sees just the errors queued since this one.
    Errors take_messages() { return std::exchange(giver().messages, {}); }
};

// The cases share one app and run in order, so each stage replaces the one before it and must
// overwrite what that one left.
TEST(QuestGiverNet, StagesOpenTheDialogAndTakeTheirDeclineWord) {
    QuestApp t;
    t.send({K::QuestGreeting, greeting(kCreature)});
    EXPECT_EQ(t.giver().npc, kCreature);
    ASSERT_TRUE(t.giver().view);
    EXPECT_TRUE(std::holds_alternative<qm::QuestGiverList>(*t.giver().view));

    struct Case {
        // `stage` is the index of the view's variant: 0 for the greeting list, then detail,
        // progress and offer.
        const char* name;
        ev::SessionEvent event;
        uint64_t giver;
        uint32_t close_on_decline;
        size_t stage;
    };
    // The decline values 1, 2 and 3 differ so that a flag squashed to 0 or 1 would show. The last
    // case goes back to 0, which shows that the 3 before it is replaced too. The array is not
    // const because the loop moves the events out.
    Case cases[] = {
        {"detail", {K::QuestDetail, detail(kCreature, 12, 1)}, kCreature, 1, 1},
        {"progress", {K::QuestProgress, progress(kCreature, 12, 2)}, kCreature, 2, 2},
        {"offer", {K::QuestOffer, offer(kCreature, 12, 3)}, kCreature, 3, 3},
        {"detail from another creature", {K::QuestDetail, detail(kOther, 13, 0)}, kOther, 0, 1},
    };
    for (auto& c : cases) {
        // Raised by hand as if a request were in flight; the arrival of the next stage has to
        // lower it.
        t.giver().pending = true;
        t.send(std::move(c.event));
        EXPECT_EQ(t.giver().npc, c.giver) << c.name;
        ASSERT_TRUE(t.giver().view) << c.name;
        EXPECT_EQ(t.giver().view->index(), c.stage) << c.name;
        EXPECT_EQ(t.giver().close_on_decline, c.close_on_decline) << c.name;
        EXPECT_FALSE(t.giver().pending) << c.name;
    }
    EXPECT_TRUE(t.commands.sent().empty());
}

TEST(QuestGiverNet, SharedQuestWhileBusyIsRefusedAndOpensWhenIdle) {
    QuestApp t;
    t.send({K::QuestGreeting, greeting(kCreature)});
    // The giver is a player GUID, which marks the quest as shared. Its accept value of 1 would
    // show up in close_on_decline if the detail replaced the greeting, hence the check for 0
    // below.
    t.send({K::QuestDetail, detail(kPlayer, 40, 1)});
    EXPECT_EQ(t.giver().npc, kCreature) << "the open dialog stays";
    EXPECT_TRUE(std::holds_alternative<qm::QuestGiverList>(*t.giver().view));
    EXPECT_EQ(t.giver().close_on_decline, 0u);
    // Reading the sent commands also empties the record: the later check for an empty list in this
    // test relies on that, with this refusal already sent.
    EXPECT_EQ(t.commands.sent(),
              std::vector<std::string>{
                  qnet::ClientCommand::make<qnet::ClientCommandKind::QuestPushResult>(kPlayer, uint8_t{5}).debug()});

    // The same event is sent again with the dialog gone, so the open dialog is the one thing that
    // differs between refusal and opening.
    t.giver().clear();
    t.send({K::QuestDetail, detail(kPlayer, 40, 1)});
    EXPECT_EQ(t.giver().npc, kPlayer) << "with no dialog open the shared quest opens";
    EXPECT_EQ(t.giver().view_title(40), "Detail 40");
    EXPECT_TRUE(t.commands.sent().empty());
}

// A completion turns the server's numbers into information lines in a fixed order: quest,
// experience, money, fixed items, then the chosen item.
TEST(QuestGiverNet, CompletionQueuesItsLinesClosesAndRaisesTheCounter) {
    struct Case {
        const char* name;
        qm::QuestComplete complete;
        uint32_t chosen;
        Lines want;
    };
    // The fields of `complete` are quest, experience, money and {item, count} pairs. Zero
    // experience or money adds no line, and an item's line holds its id without the count, so
    // {101, 5} gives {Item, 101}. Money of 0x80000000 is negative as a signed 32-bit value, so it
    // adds no line either.
    const Case cases[] = {
        {"nothing but the quest", {12, 0, 0, {}}, 0, {{kind::Completed, 12}}},
        {"experience, money and items",
         {12, 250, 12345, {{100, 1}, {101, 5}}},
         0,
         {{kind::Completed, 12}, {kind::Experience, 250}, {kind::Money, 12345}, {kind::Item, 100}, {kind::Item, 101}}},
        {"money read as signed", {12, 0, 0x80000000u, {}}, 0, {{kind::Completed, 12}}},
        {"the chosen reward comes last", {12, 0, 0, {{100, 1}}}, 77, {{kind::Completed, 12}, {kind::Item, 100}, {kind::Item, 77}}},
    };
    for (const auto& c : cases) {
        // A fresh app per case keeps the lines of earlier cases out and lets status_epoch be
        // compared with exactly 1.
        QuestApp t;
        t.send({K::QuestOffer, offer(kCreature, 12, 0)});
        // The choice is made while the offer is open. The completion has to use it for the last
        // line and then reset it to 0, or it would leak into the next quest.
        t.giver().chosen_reward = c.chosen;
        t.send({K::QuestComplete, c.complete});
        EXPECT_EQ(t.lines(), c.want) << c.name;
        EXPECT_FALSE(t.giver().npc || t.giver().view) << c.name;
        EXPECT_TRUE(t.giver().completed) << c.name;
        EXPECT_EQ(t.giver().chosen_reward, 0u) << c.name;
        EXPECT_EQ(t.giver().status_epoch, 1u) << c.name;
    }
}

TEST(QuestGiverNet, RefusalsQueueTheirErrorsAndClose) {
    QuestApp t;
    // Three sources of a title are covered: quest 12 has one in the open view, quest 30 has one in
    // this cache, and quest 31 has neither and gets an empty string.
    t.log().insert_template(quest(30, "Cached"));
    struct Case {
        const char* name;
        ev::SessionEvent event;
        Errors want;
    };
    // Reasons 50 and 4 both give the bag-full text and add a second, plain ERR_INV_FULL, so the
    // order of the two messages matters. An invalid reason without a text of its own falls back to
    // ERR_QUEST_NEED_PREREQS.
    Case cases[] = {
        {"invalid: low level", {K::QuestGiverInvalid, qm::QuestGiverQuestInvalid{1}}, {{{}, "ERR_QUEST_FAILED_LOW_LEVEL"}}},
        {"invalid: already on", {K::QuestGiverInvalid, qm::QuestGiverQuestInvalid{13}}, {{{}, "ERR_QUEST_ALREADY_ON"}}},
        {"invalid: money", {K::QuestGiverInvalid, qm::QuestGiverQuestInvalid{22}}, {{{}, "ERR_QUEST_FAILED_NOT_ENOUGH_MONEY"}}},
        {"invalid: anything else", {K::QuestGiverInvalid, qm::QuestGiverQuestInvalid{0}}, {{{}, "ERR_QUEST_NEED_PREREQS"}}},
        {"failed: the view's title", {K::QuestGiverFailed, msg::QuestGiverQuestFailed{12, 3}},
         {UiError::s("ERR_QUEST_FAILED_S", "Detail 12")}},
        {"failed: bags full", {K::QuestGiverFailed, msg::QuestGiverQuestFailed{12, 50}},
         {UiError::s("ERR_QUEST_FAILED_BAG_FULL_S", "Detail 12"), {{}, "ERR_INV_FULL"}}},
        {"failed: max count, cached title", {K::QuestGiverFailed, msg::QuestGiverQuestFailed{30, 17}},
         {UiError::s("ERR_QUEST_FAILED_MAX_COUNT_S", "Cached")}},
        {"failed: unknown quest", {K::QuestGiverFailed, msg::QuestGiverQuestFailed{31, 4}},
         {UiError::s("ERR_QUEST_FAILED_BAG_FULL_S", ""), {{}, "ERR_INV_FULL"}}},
    };
    for (auto& c : cases) {
        // Reopened for each case, since the refusal before it closed the dialog and the view's
        // title is needed again.
        t.send({K::QuestDetail, detail(kCreature, 12)});
        t.send(std::move(c.event));
        EXPECT_EQ(t.take_messages(), c.want) << c.name;
        EXPECT_FALSE(t.giver().npc || t.giver().view) << c.name;
    }
    // Checked once after the loop, so it covers all eight cases: titles found in the view or the
    // cache cause no query.
    EXPECT_EQ(t.commands.sent(), std::vector<std::string>{qnet::ClientCommand::make<qnet::ClientCommandKind::QuestQuery>(31u).debug()})
        << "the unknown quest's template is asked for once";

    t.send({K::QuestDetail, detail(kCreature, 12)});
    // This event has no payload, so it is built from its kind alone.
    t.send(ev::SessionEvent(K::QuestLogFull));
    EXPECT_EQ(t.take_messages(), (Errors{{{}, "ERR_QUEST_LOG_FULL"}}));
    EXPECT_EQ(t.giver().npc, kCreature) << "a full log leaves the dialog open";
}

// A failed quest is told at once by its cached title, or not at all (its template is asked for and
// a debug line says why); the dialog stays, and progress of every kind raises the status counter.
TEST(QuestGiverNet, FailuresAndProgressRaiseTheCounter) {
    QuestApp t;
    // Quest 12 is cached and quest 13 is not, which separates the two outcomes below.
    t.log().insert_template(quest(12, "Wolves"));
    t.send({K::QuestGreeting, greeting(kCreature)});
    {
        // Scoped to this block, so the log counts are read while the capture is still alive.
        const quarnel_fixtures::DebugLines debug;
        t.send({K::QuestFailed, ev::QuestFailed{12, true}});
        EXPECT_EQ(t.take_messages(), (Errors{UiError::s("ERR_QUEST_FAILED_S", "Wolves")}));
        t.send({K::QuestFailed, ev::QuestFailed{13, false}});
        EXPECT_TRUE(t.take_messages().empty()) << "no cached template: no line";
        EXPECT_EQ(quarnel_fixtures::log_lines_with("net: quest 13 has no cached template"), 1u);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("has no cached template"), 1u) << "a cached one logs no such line";
    }
    EXPECT_EQ(t.commands.sent(), std::vector<std::string>{qnet::ClientCommand::make<qnet::ClientCommandKind::QuestQuery>(13u).debug()})
        << "the missing template is asked for, the line is not retried";
    EXPECT_TRUE(t.lines().empty()) << "nothing waits for the answer";
    // The answer to the query arrives late and must not bring the skipped failure line back.
    t.send({K::QuestTemplate, quest(13, "Boars")});
    EXPECT_TRUE(t.take_messages().empty() && t.lines().empty());
    EXPECT_EQ(t.giver().npc, kCreature);
    EXPECT_EQ(t.giver().status_epoch, 2u) << "both failures count";
    // Kill, item and completed objectives add one step each: 2 + 3 = 5.
    t.send({K::QuestObjectiveKill, ev::QuestObjectiveKill{12, 0x1234, 3, 8}});
    t.send({K::QuestObjectiveItem, qm::QuestUpdateAddItem{100, 1}});
    t.send({K::QuestObjectivesComplete, msg::QuestUpdateComplete{12}});
    EXPECT_EQ(t.giver().status_epoch, 5u);
    t.send({K::QuestTemplate, quest(12, "Wolves")});
    EXPECT_EQ(t.giver().status_epoch, 5u) << "another kind of event is not theirs";
}

TEST(QuestGiverNet, StatusesByKindOfGuid) {
    QuestApp t;
    // Five GUIDs get the same status. Creature, pet and player are stored; the chest and zero are
    // refused.
    for (uint64_t g : {kCreature, kPet, kPlayer, kChest, uint64_t{0}})
        t.send({K::QuestGiverStatus, msg::QuestGiverStatus{g, 5}});
    // A second status for a known GUID overwrites the first, so the size stays 3 and the value
    // becomes 6.
    t.send({K::QuestGiverStatus, msg::QuestGiverStatus{kCreature, 6}});
    EXPECT_EQ(t.giver().statuses.size(), 3u);
    EXPECT_EQ(t.giver().status(kCreature), 6u);
    EXPECT_EQ(t.giver().status(kPlayer), 5u);
    EXPECT_EQ(t.giver().status(kChest), std::nullopt);
    EXPECT_EQ(t.giver().refused_statuses.at(kChest), 5u);
    EXPECT_EQ(t.giver().refused_count, 2u) << "the chest and GUID 0";
}

TEST(QuestGiverNet, SessionEdges) {
    QuestApp t;
    t.send({K::QuestGiverStatus, msg::QuestGiverStatus{kCreature, 5}});
    t.send({K::QuestGiverStatus, msg::QuestGiverStatus{kChest, 5}});
    // Opens with close_on_decline at 1, so the reset by the worldport can be seen.
    t.send({K::QuestDetail, detail(kCreature, 12, 1)});
    t.giver().chosen_reward = 4;
    t.send({K::Worldport, ev::Worldport{}});
    EXPECT_EQ(t.giver().close_on_decline, 0u) << "after a worldport a decline goes back to the greeting";
    EXPECT_EQ(t.giver().chosen_reward, 0u);
    EXPECT_EQ(t.giver().npc, kCreature);
    // Raised again by hand, because the worldport already lowered it and Connected needs its own
    // proof.
    t.giver().close_on_decline = 1;
    t.send(ev::SessionEvent(K::Connected));
    EXPECT_EQ(t.giver().close_on_decline, 0u);

    // Leaves lines and an error queued and untaken, so that the disconnect has something to drop.
    t.send({K::QuestComplete, qm::QuestComplete{12, 10, 0, {}}});
    t.send({K::QuestGiverInvalid, qm::QuestGiverQuestInvalid{1}});
    t.send({K::Disconnected, ev::Disconnected{"gone"}});
    const QuestGiver& g = t.giver();
    EXPECT_FALSE(g.npc || g.view);
    EXPECT_TRUE(g.statuses.empty() && g.messages.empty());
    EXPECT_EQ(g.refused_statuses.size(), 1u) << "refused statuses outlive the session";
    // Still the single step that the completion added: neither the refusal nor the disconnect
    // changes the counter.
    EXPECT_EQ(g.status_epoch, 1u);
    EXPECT_TRUE(t.lines().empty()) << "the pending lines go with the session";
}

}  // namespace
}  // namespace ui_quest_net_test
