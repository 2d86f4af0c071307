/*
 * Sends hand-built session events through handlers::dispatch into a world set up by NetPlugin,
 * then checks the resources, entities and queued messages left behind. Each test gets its own
 * fixture and app, but state builds up from one send to the next within a test, so the order of
 * sends matters. The tests never update the app in between, so what they see is the direct result
 * of dispatch.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace session_net_session_world_test_file {

namespace {

using namespace quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;

struct SessionWorld : ::testing::Test {
    engine::App app;
    // Keep this declared after app: members initialise in declaration order, and the reference
    // binds to what app.world() returns.
    engine::World& w = app.world();
    SessionWorld() { app.add_plugin(NetPlugin(false)); }
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        handlers::dispatch(w, std::move(v));
    }
    template <class M>
    size_t count() {
        // No test drains the queue, so this is the total since the fixture was built, not since
        // the last send.
        return w.res<engine::Messages<M>>()->len();
    }
    const std::vector<Reputations::Entry>& reps() { return w.res<Reputations>()->entries; }
};

TEST_F(SessionWorld, ReputationSlots) {
    // Here a pair is {flags, standing} and its position is the slot; in the delta below it is
    // {slot, standing}.
    send({K::Reputations, msg::InitializeFactions{{{0x01, 10}, {0x04, 20}}}});
    ASSERT_EQ(reps().size(), 2u);
    // A refused slot does not end the delta: 63 follows 70 and 1 follows 64, and both are still
    // applied.
    send({K::ReputationDelta, msg::SetFactionStanding{{{70, 5}, {63, 300}, {64, 1}, {1, 42}}}});
    ASSERT_EQ(reps().size(), 64u) << "slot 63 grows the list; 64 and 70 are past it";
    EXPECT_EQ(reps()[63].standing, 300);
    // No flags were sent for slot 63, so the delta itself sets 0x01. Slot 1 is the exception,
    // where 0x04 keeps that bit from being added.
    EXPECT_EQ(reps()[63].flags, 0x01);
    EXPECT_EQ(reps()[1].standing, 42);
    EXPECT_EQ(reps()[1].flags, 0x04) << "a hidden entry stays invisible";
    send({K::ReputationVisible, msg::SetFactionVisible{1}});
    EXPECT_EQ(reps()[1].flags, 0x05) << "made visible regardless of the hidden bit";
    send({K::ReputationVisible, msg::SetFactionVisible{64}});
    EXPECT_EQ(reps().size(), 64u);
    EXPECT_EQ(session::reputation_slot(63, "x"), std::optional<uint32_t>(63));
    EXPECT_FALSE(session::reputation_slot(64, "x"));
}

TEST_F(SessionWorld, MoverEdgesOnlyForTheOwnMover) {
    msg::MoveTeleportAck tp{9, 3, {}};
    send({K::Teleport, tp});
    EXPECT_EQ(count<TeleportMessage>(), 0u) << "no own GUID yet";
    // The own GUID is looked up at dispatch. Of three teleports, one comes too early, one matches
    // 9 and one names 10, so one message is written and the early one is not replayed.
    w.res_mut<SelfGuid>()->guid = 9;
    send({K::Teleport, tp});
    send({K::Teleport, msg::MoveTeleportAck{10, 3, {}}});
    send({K::KnockBack, msg::MoveKnockBack{10, 1}});
    send({K::KnockBack, msg::MoveKnockBack{9, 1}});
    // Control updates are not filtered by mover: 10 is not the own GUID, yet the message is
    // written.
    send({K::ClientControl, msg::ClientControlUpdate{10, true}});
    EXPECT_EQ(count<TeleportMessage>(), 1u);
    EXPECT_EQ(count<KnockBackMessage>(), 1u);
    EXPECT_EQ(count<ClientControlMessage>(), 1u);
}

TEST_F(SessionWorld, WorldportPrunesEverythingAndKeepsTheOwnGuid) {
    auto& index = w.res_mut<GuidIndex>()->map;
    const auto me = w.spawn(Guid{9});
    const auto other = w.spawn(Guid{10});
    index = {{9, me}, {10, other}};
    w.res_mut<SelfGuid>()->guid = 9;
    // The transfer carries 530 and the worldport below carries 1, yet the transfer is cleared, so
    // the two need not match.
    w.res_mut<PendingTransfer>()->transfer = PendingTransfer::Transfer{530, 7u};
    send({K::Worldport, ev::Worldport{1, {1, 2, 3}, 0.5f, true}});
    EXPECT_TRUE(w.res<GuidIndex>()->map.empty());
    EXPECT_FALSE(w.alive(me));
    EXPECT_FALSE(w.alive(other));
    EXPECT_EQ(w.res<SelfGuid>()->guid, std::optional<uint64_t>(9));
    EXPECT_FALSE(w.res<PendingTransfer>()->transfer);
    ASSERT_EQ(count<WorldportMessage>(), 1u);
}

// A timetabled transport whose path reaches the destination map keeps its entity and entry; one that
// stays on other maps goes with the rest, the player's own entity included.
TEST_F(SessionWorld, WorldportSparesTransportsThatReachTheDestination) {
    const auto timetable = [](std::vector<uint32_t> maps) {
        auto t = std::make_shared<quarnel_formats::transports::TransportTimetable>();
        for (uint32_t m : maps) t->frames.push_back(quarnel_formats::transports::Frame{.map = m});
        return t;
    };
    auto& index = w.res_mut<GuidIndex>()->map;
    const auto me = w.spawn(Guid{9});
    // The destination is map 1: the boat's frames {0, 1} include it, the zeppelin's {0, 530} do
    // not.
    const auto boat = w.spawn(Guid{20}, quarnel_app::transport::Transport{quarnel_app::transport::PathRoute{timetable({0, 1})}});
    const auto zeppelin = w.spawn(Guid{21}, quarnel_app::transport::Transport{quarnel_app::transport::PathRoute{timetable({0, 530})}});
    const auto friend_ = w.spawn(Guid{30}, ObjectStore{});
    index = {{9, me}, {20, boat}, {21, zeppelin}, {30, friend_}};
    w.res_mut<SelfGuid>()->guid = 9;
    // GUID 30 has an entity with a store, 31 has none. The last view has to be taken before the
    // prune, which despawns that entity.
    w.res_mut<quarnel_app::ui_party::GroupState>()->roster = {{"Ann", 30, 1, 0}, {"Bob", 31, 1, 0}};
    send({K::Worldport, ev::Worldport{1, {1, 2, 3}, 0.5f, true}});
    EXPECT_TRUE(w.res<quarnel_app::ui_party::GroupState>()->member_stats.contains(30)) << "the party frames keep the member's last view";
    EXPECT_FALSE(w.res<quarnel_app::ui_party::GroupState>()->member_stats.contains(31)) << "a member out of view has nothing to keep";
    EXPECT_FALSE(w.alive(friend_));
    EXPECT_TRUE(w.alive(boat));
    EXPECT_EQ(w.res<GuidIndex>()->find(20), std::optional(boat));
    EXPECT_FALSE(w.alive(zeppelin));
    EXPECT_FALSE(w.alive(me));
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 1u);
}

// What the seam saw of each delta: which part was called, with how many updates, and the standing
// of slot 0 at the time.
using SeamCall = std::tuple<std::string, size_t, int32_t>;
// Namespace scope outlives the fixture, so the test has to clear this before it records anything.
std::vector<SeamCall> seam_calls;
void record_lines(engine::World&, std::span<const msg::FactionStanding> updates, const Reputations& before) {
    seam_calls.emplace_back("lines", updates.size(), before.entries.at(0).standing);
}
void record_stored(engine::World& w) { seam_calls.emplace_back("stored", 0, w.res<Reputations>()->entries.at(0).standing); }

// Within the handler's own turn the seam's lines see the standings from before the delta, and its
// refresh comes once the delta is stored.
TEST_F(SessionWorld, StandingDeltaCallsTheSeamAroundTheStore) {
    seam_calls.clear();
    *w.res_mut<StandingsSeam>() = StandingsSeam{&record_lines, &record_stored};
    send({K::Reputations, msg::InitializeFactions{{{0x01, 10}}}});
    send({K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {70, 5}}}});
    EXPECT_EQ(reps()[0].standing, 25);
    send({K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {0, 5}}}});
    EXPECT_EQ(reps()[0].standing, 5);
    // The count is of pairs as sent, so the refused slot 70 is included. The second delta names
    // slot 0 twice and the last pair wins, with one call before and one after, not one per pair.
    // The initial list makes no call.
    EXPECT_EQ(seam_calls, (std::vector<SeamCall>{{"lines", 2, 10}, {"stored", 0, 25}, {"lines", 2, 25}, {"stored", 0, 5}}));
}

}  // namespace
}  // namespace session_net_session_world_test_file
