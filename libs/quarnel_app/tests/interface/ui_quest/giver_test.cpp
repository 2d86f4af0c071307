// The quest giver's own rules: what opens and closes the dialog, which title a quest id finds, what
// the session's end keeps, the counters' bounds, and the walk-away rules of items and sharers.
#include <gtest/gtest.h>

#include <limits>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/interface/ui_taxi/plugin.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace ui_quest_giver_test {
namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace quest = quarnel_protocol::messages::quest;
using K = ev::SessionEventKind;
using quarnel_app::ui_quest::QuestGiver;
using quarnel_app::ui_session::NpcSession;

// The upper bits tell the givers apart: creature, pet and item each have their own, and a player's
// guid is a plain small number. The walk-away rules below depend on that difference.
constexpr uint64_t kCreature = 0xF130000100000001ull, kPet = 0xF140000100000002ull, kPlayer = 0x7;
constexpr uint64_t kItem = 0x4000000000000031ull;

// Sets just the giver, the quest and the title, which is all that view_title() and the walk-away
// rules need here.
quest::QuestDetails detail(uint64_t giver, uint32_t quest_id, std::string title) {
    quest::QuestDetails d;
    d.npc = giver;
    d.quest = quest_id;
    d.title = std::move(title);
    return d;
}

TEST(QuestGiverState, OpenViewTitleAndClear) {
    QuestGiver g;
    // Both fields are given stale values first, so the checks after open() prove that it resets
    // them and not merely that they start out empty.
    g.pending = true;
    g.chosen_reward = 9;
    g.open(kCreature, detail(kCreature, 12, "Wolves"));
    EXPECT_EQ(g.npc, kCreature);
    EXPECT_FALSE(g.pending) << "a new stage answers the request in flight";
    EXPECT_EQ(g.chosen_reward, 0u);
    EXPECT_EQ(g.view_title(12), "Wolves");
    EXPECT_EQ(g.view_title(13), std::nullopt) << "another quest's title is not the view's";

    quest::QuestGiverList greeting;
    greeting.npc = kCreature;
    // The entry has the very id and title that are looked up next, so the empty result shows that
    // a greeting's entries are not searched.
    greeting.entries.push_back({12, 0, 5, "Wolves"});
    g.open(kCreature, greeting);
    EXPECT_EQ(g.view_title(12), std::nullopt) << "a greeting names no one quest";

    quest::QuestOfferReward offer;
    offer.npc = kCreature;
    offer.quest = 14;
    offer.title = "Boars";
    // Opening replaces the view without a clear() in between. Details and offers both answer for
    // their own quest id.
    g.open(kCreature, offer);
    EXPECT_EQ(g.view_title(14), "Boars");

    g.clear();
    EXPECT_FALSE(g.npc || g.view);
    EXPECT_EQ(g.view_title(14), std::nullopt);
}

// Every field is filled before the session ends. The view, the statuses, the messages, the reward
// choice and the pending flag must go, while the refused statuses, both counters and the completed
// flag must stay.
TEST(QuestGiverState, SessionEndKeepsRefusedStatusesAndCounters) {
    QuestGiver g;
    g.open(kCreature, detail(kCreature, 12, "Wolves"));
    g.set_status(kCreature, 5);
    g.refuse_status(0xF110000100000003ull, 2);
    g.push_message(quarnel_app::ui_action::UiError{{}, "ERR_QUEST_LOG_FULL"});
    g.close_on_decline = 1;
    g.chosen_reward = 3;
    g.pending = true;
    g.completed = true;
    g.bump_status_epoch();
    g.clear_session();
    EXPECT_FALSE(g.npc || g.view);
    EXPECT_TRUE(g.statuses.empty() && g.messages.empty());
    // Adding the two fields checks both at once: they were 1 and 3, and the sum is 0 when both are
    // reset.
    EXPECT_EQ(g.close_on_decline + g.chosen_reward, 0u);
    EXPECT_FALSE(g.pending);
    EXPECT_EQ(g.refused_statuses.size(), 1u);
    EXPECT_EQ(g.refused_count, 1u);
    // The single bump from before is still there. A counter set back to 0 would fail here.
    EXPECT_EQ(g.status_epoch, 1u);
    EXPECT_TRUE(g.completed);
}

TEST(QuestGiverState, StatusesCountersAndPruning) {
    QuestGiver g;
    constexpr uint64_t kChest = 0xF110000100000003ull;
    g.set_status(kCreature, 5);
    g.set_status(kPet, 6);
    g.refuse_status(kChest, 2);
    EXPECT_EQ(g.status(kCreature), 5u);
    EXPECT_EQ(g.status(kChest), std::nullopt) << "a refused status is never shown";
    g.clear_status(kCreature);
    EXPECT_EQ(g.status(kCreature), std::nullopt);
    // The predicate says which guids to keep, and it is applied to the refused statuses too: the
    // chest leaves them, while the pet's shown status stays.
    g.retain_statuses([](uint64_t guid) { return guid != kChest; });
    EXPECT_TRUE(g.refused_statuses.empty());
    EXPECT_EQ(g.status(kPet), 6u);

    // The two counters behave differently at the top of their range: 4294967295 plus one becomes 0
    // for the epoch, but stays 4294967295 for the refusals.
    g.status_epoch = std::numeric_limits<uint32_t>::max();
    g.bump_status_epoch();
    EXPECT_EQ(g.status_epoch, 0u) << "the counter wraps";
    g.refused_count = std::numeric_limits<uint32_t>::max();
    g.refuse_status(kChest, 1);
    EXPECT_EQ(g.refused_count, std::numeric_limits<uint32_t>::max()) << "the refusal count saturates";
}

// walk_away_send() returns the command to send when the player leaves, or nothing. Of the givers
// tried here only another player, who shared the quest, gets one.
TEST(QuestGiverState, WalkingAwayFromItemsSharersAndNpcs) {
    QuestGiver g;
    g.open(kItem, detail(kItem, 12, "Letter"));
    EXPECT_EQ(NpcSession<QuestGiver>::npc(g), std::nullopt) << "an item's dialog is on no NPC";
    EXPECT_FALSE(NpcSession<QuestGiver>::walk_away_send(g, kItem));

    g.open(kPlayer, detail(kPlayer, 12, "Shared"));
    EXPECT_EQ(NpcSession<QuestGiver>::npc(g), kPlayer);
    const auto declined = NpcSession<QuestGiver>::walk_away_send(g, kPlayer);
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->kind(), quarnel_app::net::ClientCommandKind::QuestPushResult);
    // The commands are compared by their debug text, with the sharer's guid and the result 3 as
    // arguments. The explicit uint8_t gives make() the type of that argument.
    EXPECT_EQ(declined->debug(), quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::QuestPushResult>(
                                     kPlayer, uint8_t{3})
                                     .debug());
    // The player's dialog is still open, yet a creature's guid gets no command: the guid passed in
    // counts as well.
    EXPECT_FALSE(NpcSession<QuestGiver>::walk_away_send(g, kCreature));

    g.set_status(kCreature, 4);
    // Closing drops the dialog only. The statuses belong to the session and go with
    // clear_session().
    NpcSession<QuestGiver>::close(g);
    EXPECT_FALSE(g.npc || g.view);
    EXPECT_EQ(g.status(kCreature), 4u) << "closing the window keeps the statuses";
}

// The quest plug-in keeps the flight masters' node statuses working beside it.
TEST(QuestGiverPlugin, FlightMasterNodeStatusLandsOnItsEntity) {
    engine::App app;
    engine::World& w = app.world();
    app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
    app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{});
    app.add_plugin(quarnel_app::ui_taxi::UiTaxiPlugin{});
    // Sends one event per call through the same dispatch that network events take, so the handlers
    // registered by the three plug-ins run at once and no frame is needed.
    auto send = [&](ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        quarnel_app::net::handlers::dispatch(w, std::move(v));
    };
    const engine::Entity master = w.spawn(quarnel_app::net::Guid{kCreature});
    // The handler gets a guid and finds the entity through this index, so it is filled by hand.
    // kPet is left out of it, which makes the last message one without an entity.
    w.init_resource<quarnel_app::net::GuidIndex>().map[kCreature] = master;
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kCreature, 0}});
    // A status of 0 still creates the component, with known set to false. That keeps "node not
    // known" apart from "nothing heard yet", where the component is missing.
    ASSERT_TRUE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master));
    EXPECT_FALSE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master)->known);
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kCreature, 1}});
    EXPECT_TRUE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master)->known);
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kPet, 1}});  // no entity: dropped
    EXPECT_TRUE(w.res<QuestGiver>()->statuses.empty()) << "a node status is not a quest status";
}

}  // namespace
}  // namespace ui_quest_giver_test
