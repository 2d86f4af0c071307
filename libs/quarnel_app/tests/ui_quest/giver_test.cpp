// The quest-giver answers land in the unit or the other map by GUID kind, quest progress bumps the
// counter, a flight master's node status lands on its entity, and the session's end forgets all.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_quest/giver.hpp"
#include "quarnel_app/ui_taxi/flight_master.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using quarnel_app::ui_quest::QuestGiver;

// The top sixteen bits tell the kinds apart: creature and pet differ there, and the player's are
// zero. These three belong in the unit map, the chest in the other.
constexpr uint64_t kCreature = 0xF130000100000001ull, kPet = 0xF140000100000002ull, kPlayer = 0x7;
constexpr uint64_t kChest = 0xF110000100000003ull;

struct Givers : ::testing::Test {
    engine::App app;
    // Bound to the world inside app, so app has to be declared first: members are initialised in
    // declaration order.
    engine::World& w = app.world();
    Givers() {
        app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
        app.add_plugin(quarnel_app::ui_taxi::UiTaxiPlugin{});
    }
    // Dispatches a batch of one event straight into the world without running an app update, so a
    // test can check the result as soon as this returns.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        quarnel_app::net::handlers::dispatch(w, std::move(v));
    }
    const QuestGiver& givers() { return *w.res<QuestGiver>(); }
};

TEST_F(Givers, StatusesProgressAndTheSessionsEnd) {
    // Four statuses go in; three land in the unit map and the chest's in the other.
    for (uint64_t g : {kCreature, kPet, kPlayer, kChest}) send({K::QuestGiverStatus, msg::QuestGiverStatus{g, 5}});
    EXPECT_EQ(givers().unit_statuses.size(), 3u);
    EXPECT_EQ(givers().other_statuses.at(kChest), 5u);
    // A second status for the same GUID replaces the first, 5 becoming 6, rather than adding an
    // entry.
    send({K::QuestGiverStatus, msg::QuestGiverStatus{kCreature, 6}});
    EXPECT_EQ(givers().unit_statuses.at(kCreature), 6u);

    // Each of these three kinds adds one to the counter, a failed quest included, which makes 3.
    send({K::QuestObjectiveKill, ev::QuestObjectiveKill{1, 2, 3, 4}});
    send({K::QuestFailed, ev::QuestFailed{1, false}});
    send(ev::SessionEvent(K::QuestObjectivesComplete));
    EXPECT_EQ(givers().quest_progress, 3u);

    const engine::Entity master = w.spawn(quarnel_app::net::Guid{kCreature});
    // The handler finds the entity through this index, so the test must fill it by hand after
    // spawning.
    w.init_resource<quarnel_app::net::GuidIndex>().map[kCreature] = master;
    // A status of 0 still puts the component on the entity, with known false; the later 1 turns it
    // true.
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kCreature, 0}});
    ASSERT_TRUE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master));
    EXPECT_FALSE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master)->known);
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kCreature, 1}});
    EXPECT_TRUE(w.get<quarnel_app::ui_taxi::FlightMasterStatus>(master)->known);
    send({K::TaxiNodeStatus, msg::gossip::TaxiNodeStatus{kPet, 1}});  // no entity: dropped

    // The disconnect must empty both maps and return the counter from 3 to 0.
    send({K::Disconnected, ev::Disconnected{"gone"}});
    EXPECT_TRUE(givers().unit_statuses.empty() && givers().other_statuses.empty());
    EXPECT_EQ(givers().quest_progress, 0u);
}

}  // namespace
