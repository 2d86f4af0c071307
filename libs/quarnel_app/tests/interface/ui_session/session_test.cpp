// The walk-away rule on the NPC windows and the interaction NPC that follows the open windows.
#include "quarnel_app/interface/ui_session/session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/interface/ui_petition/session.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_session {
namespace {

namespace qnet = ::quarnel_app::net;
using K = qnet::ClientCommandKind;

// The player's GUID has its upper 16 bits clear, while the two creatures and the item have some of
// them set. The reach limit depends on this difference, so new GUIDs here should keep it.
constexpr uint64_t kPlayer = 0x0000'0000'0000'0042;
constexpr uint64_t kVendor = 0xF130'0000'1234'0001;
constexpr uint64_t kTrainer = 0xF130'0000'1234'0002;
constexpr uint64_t kQuestItem = 0x4000'0000'0000'0077;

TEST(UiSessionReach, LimitsDependOnTheNpcKindAndCountHeight) {
    struct Case {
        const char* what;
        uint64_t guid;
        glm::vec3 npc;
        bool in_reach;
    };
    // A player may be up to and including 14 yards away, while the other kinds have a limit
    // between 5.55 and 5.56. Distance is taken in three dimensions: 3 across and 5 below is
    // sqrt(34), about 5.83, and out of reach although 3 alone would be within it. The zero GUID
    // has no high bits either, yet it is held to the short limit, so 6 yards is too far for it.
    const std::vector<Case> cases = {
        {"player exactly at 14 yards", kPlayer, {14, 0, 0}, true},
        {"player a hair past 14 yards", kPlayer, {14.001f, 0, 0}, false},
        {"player sharing at 13.9 yards", kPlayer, {0, 0, 13.9f}, true},
        {"vendor at 5.55 yards", kVendor, {5.55f, 0, 0}, true},
        {"vendor a hair past its limit", kVendor, {5.56f, 0, 0}, false},
        {"vendor at 6 yards", kVendor, {0, 0, 6}, false},
        {"3 yards across and 5 below", kVendor, {3, -5, 0}, false},
        {"the zero GUID takes the short limit", 0, {6, 0, 0}, false},
        {"a GUID with any high bit takes the short limit", 0x0001'0000'0000'0001ull, {6, 0, 0}, false},
    };
    // The player stands away from the origin, so a check that used the NPC's position without
    // subtracting the player's would fail.
    const glm::vec3 self{100, 20, -40};
    for (const auto& c : cases) EXPECT_EQ(npc_in_reach(c.guid, self, self + c.npc), c.in_reach) << c.what;
    EXPECT_FALSE(npc_in_reach(kVendor, self, std::nullopt)) << "a gone NPC is out of reach";
}

// A world with what the walk-away systems read, and a command channel whose receiving end stays
// with the test. Whatever a system sends to the server can then be read back with sent().
struct Walk {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    Walk() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(ui_quest::QuestGiver{});
        w.insert_resource(ui_merchant::MerchantOpen{});
    }
    // Without this call the world has no own player, which is a case of its own for the walk-away
    // rule.
    void self_at(glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        w.spawn(t, qnet::SelfPlayer{});
    }
    // Spawns the entity and enters it in the GUID index, because the systems find an NPC by its
    // GUID and not by a component. The entity is returned so that a test can despawn it.
    engine::Entity npc_at(uint64_t guid, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        auto e = w.spawn(t);
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    template <class S>
    void run() {
        // The assertion leaves just this helper when it fails, not the calling test, so the checks
        // after a call still run.
        ASSERT_TRUE(w.run_system(w.register_system("walk_away", &close_npc_session_out_of_range<S>)));
    }
    // Empties the channel without waiting. Each call therefore returns the commands sent since the
    // one before, and a second call checks the later steps alone.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

TEST(UiSessionWalkAway, AVendorOutOfReachOrGoneClosesWithoutTellingTheServer) {
    // Holds the log capture for the length of the test, since the closing line is looked up at the
    // end.
    quarnel_fixtures::DebugLines lines;
    Walk s;
    s.self_at({0, 0, 0});
    const auto vendor = s.npc_at(kVendor, {5, 0, 0});
    s.w.res_mut<ui_merchant::MerchantOpen>()->vendor = kVendor;
    s.run<ui_merchant::MerchantOpen>();
    EXPECT_EQ(s.w.res<ui_merchant::MerchantOpen>()->vendor, kVendor) << "5 yards: in reach";

    // The test leaves the vendor's GUID in the index, pointing at an entity that no longer exists.
    // A found index entry is therefore no proof that the NPC is still there, and the system has to
    // treat a missing position as out of reach.
    s.w.despawn(vendor);
    s.run<ui_merchant::MerchantOpen>();
    EXPECT_FALSE(s.w.res<ui_merchant::MerchantOpen>()->vendor) << "a despawned vendor closes its window";
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_session: NPC 0xf130000012340001 out of range/gone — client-side close"),
              1u);
}

TEST(UiSessionWalkAway, NothingClosesBeforeThePlayerExists) {
    Walk s;
    // Such a vendor would count as gone and lose its window if a player were present. With no
    // player there is no position to measure from, so the window has to stay open.
    s.w.res_mut<ui_merchant::MerchantOpen>()->vendor = kVendor;  // not even in the index
    s.run<ui_merchant::MerchantOpen>();
    EXPECT_EQ(s.w.res<ui_merchant::MerchantOpen>()->vendor, kVendor);
}

TEST(UiSessionWalkAway, WalkingAwayFromAQuestSharerDeclinesItAndCreatureGiversHearNothing) {
    Walk s;
    s.self_at({0, 0, 0});
    // At 20 yards the sharer is past even the longer limit for players, so the dialog closes, and
    // because the giver is a player the refusal goes to the server.
    s.npc_at(kPlayer, {20, 0, 0});
    s.w.res_mut<ui_quest::QuestGiver>()->npc = kPlayer;
    s.w.res_mut<ui_quest::QuestGiver>()->statuses[kVendor] = 2;
    s.run<ui_quest::QuestGiver>();
    auto sent = s.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto* push = sent[0].get<K::QuestPushResult>();
    ASSERT_NE(push, nullptr) << sent[0].debug();
    // The command names the sharer by GUID, so the answer reaches the player who offered the
    // quest.
    EXPECT_EQ(*push, (qnet::CommandArgs<K::QuestPushResult>{kPlayer, uint8_t{3}}));
    EXPECT_FALSE(s.w.res<ui_quest::QuestGiver>()->npc);
    // Closing clears the NPC of the dialog and keeps the statuses, which belong to other givers as
    // well. Resetting the whole resource on close would lose them.
    EXPECT_EQ(s.w.res<ui_quest::QuestGiver>()->statuses.size(), 1u) << "the giver statuses outlive the dialog";

    // A creature at the same distance closes the dialog in the same way, but nobody is waiting for
    // an answer, so nothing may be sent.
    s.npc_at(kTrainer, {20, 0, 0});
    s.w.res_mut<ui_quest::QuestGiver>()->npc = kTrainer;
    s.run<ui_quest::QuestGiver>();
    EXPECT_FALSE(s.w.res<ui_quest::QuestGiver>()->npc);
    EXPECT_TRUE(s.sent().empty());

    // The item has no entry in the index and would look like an NPC that is gone. Its GUID has to
    // be recognised before the distance check, or the dialog would close as soon as it opened.
    s.w.res_mut<ui_quest::QuestGiver>()->npc = kQuestItem;  // opened from an item, far from everything
    s.run<ui_quest::QuestGiver>();
    EXPECT_EQ(s.w.res<ui_quest::QuestGiver>()->npc, kQuestItem) << "an item's quest dialog is never walked away from";
}

TEST(UiSessionInteract, TheHighestRankedOpenWindowNamesTheNpcAndOnlyChangesAreWritten) {
    engine::World w;
    w.insert_resource(qnet::GuidIndex{});
    w.init_resource<InteractNpc>();
    w.insert_resource(ui_quest::QuestGiver{});
    w.insert_resource(ui_merchant::MerchantOpen{});
    w.insert_resource(ui_gossip::GossipState{});  // trainer and bank windows absent: skipped
    const auto vendor = w.spawn_empty();
    w.res_mut<qnet::GuidIndex>()->map[kVendor] = vendor;
    const auto id = w.register_system("feed_interact_npc", &feed_interact_npc);
    auto run = [&] { ASSERT_TRUE(w.run_system(id)); };

    // Three windows are open at once and the quest dialog belongs to an item. This lets one setup
    // show both the ranking and the skipping of a GUID that is no NPC.
    w.res_mut<ui_quest::QuestGiver>()->npc = kQuestItem;
    w.res_mut<ui_merchant::MerchantOpen>()->vendor = kVendor;
    w.res_mut<ui_gossip::GossipState>()->npc = kTrainer;
    run();
    EXPECT_EQ(w.res<InteractNpc>()->guid, kTrainer) << "gossip ranks first";
    // The trainer was not entered in the index, so the GUID is named without an entity. Code that
    // uses InteractNpc has to cope with one being set and the other empty.
    EXPECT_FALSE(w.res<InteractNpc>()->entity) << "the trainer has no entity";

    w.res_mut<ui_gossip::GossipState>()->npc.reset();
    run();
    EXPECT_EQ(w.res<InteractNpc>()->guid, kVendor) << "the item's quest dialog is passed over";
    EXPECT_EQ(w.res<InteractNpc>()->entity, vendor);

    // Mutable access to a resource can mark it as changed even when the same value is written. The
    // system therefore has to compare first and write afterwards, or everything that waits for a
    // change would run each frame.
    const auto tick = w.res_ticks<InteractNpc>()->changed;
    run();
    EXPECT_EQ(w.res_ticks<InteractNpc>()->changed, tick) << "an unchanged value is left untouched";

    w.res_mut<ui_merchant::MerchantOpen>()->vendor.reset();
    run();
    // The quest dialog is still open at this point, but it belongs to the item, so with the vendor
    // gone no NPC is left to name.
    EXPECT_FALSE(w.res<InteractNpc>()->guid);
    EXPECT_FALSE(w.res<InteractNpc>()->entity);
}

// Every window open at once: InteractNpc names them one by one in their interact rank as the
// higher-ranked ones close.
TEST(UiSessionInteract, OpenWindowsNameTheirNpcInRankOrder) {
    engine::World w;
    // No GUID index is inserted here, so this test compares the GUIDs alone.
    w.init_resource<InteractNpc>();
    // Each window keeps its state in a type of its own. The two functions hide that type, so the
    // windows can stand in one list and be handled by rank.
    struct Window {
        const char* what;
        std::function<void(engine::World&, uint64_t)> open;
        std::function<void(engine::World&)> close;
    };
    // The window of `S` opened on an NPC by `open`, closed as a walk-away closes it.
    const auto window = [&w]<class S>(const char* what, std::type_identity<S>,
                                       std::type_identity_t<void (*)(S&, uint64_t)> open) {
        w.init_resource<S>();
        // Opening uses the setter given for the window, as the field holding the NPC differs from
        // state to state. Closing goes through the same NpcSession code as the walk-away rule, so
        // both are exercised together.
        return Window{what, [open](engine::World& world, uint64_t npc) { open(*world.res_mut<S>(), npc); },
                      [](engine::World& world) { NpcSession<S>::close(*world.res_mut<S>()); }};
    };
    // The order of this list is the expected rank, highest first. The type_identity tag tells the
    // helper which state is meant, and the second parameter takes no part in the deduction, so the
    // generic lambdas can convert to plain function pointers. A new window belongs here at the
    // place of its rank.
    const std::vector<Window> ranked = {
        window("gossip", std::type_identity<ui_gossip::GossipState>{}, [](auto& s, uint64_t g) { s.npc = g; }),
        window("quest giver", std::type_identity<ui_quest::QuestGiver>{}, [](auto& s, uint64_t g) { s.npc = g; }),
        window("vendor", std::type_identity<ui_merchant::MerchantOpen>{}, [](auto& s, uint64_t g) { s.vendor = g; }),
        window("trainer", std::type_identity<ui_trainer::TrainerOpen>{}, [](auto& s, uint64_t g) { s.trainer = g; }),
        window("flight master", std::type_identity<ui_taxi::TaxiState>{},
               [](auto& s, uint64_t g) {
                   // The flight map has an open flag beside its NPC, and both are set, as they are
                   // for a map on show.
                   s.open = true;
                   s.flight_master = g;
               }),
        window("trade partner", std::type_identity<ui_trade::TradeSession>{},
               [](auto& s, uint64_t g) {
                   s.begin(g);
                   s.window_open = true;
               }),
        window("banker", std::type_identity<ui_bank::BankOpen>{}, [](auto& s, uint64_t g) { s.banker = g; }),
        window("auctioneer", std::type_identity<ui_auction::AuctionOpen>{}, [](auto& s, uint64_t g) { s.npc = g; }),
        window("guild registrar", std::type_identity<ui_petition::GuildRegistrarState>{},
               [](auto& s, uint64_t g) { s.window = ui_petition::RegistrarWindow{g, 1000}; }),
        window("stable master", std::type_identity<ui_stable::StableOpen>{}, [](auto& s, uint64_t g) { s.master = g; }),
        window("tabard designer", std::type_identity<ui_tabard::TabardOpen>{}, [](auto& s, uint64_t g) { s.vendor = g; }),
    };
    // Gives every window an NPC of its own, from ...0100 for rank 0 to ...010A for rank 10, so a
    // wrong winner shows in the GUID which window was chosen.
    const auto npc_of = [](size_t rank) { return 0xF130'0000'0000'0100ull + rank; };
    // All windows are opened before the first run. Each pass of the loop below then checks the
    // highest one left and closes it, which uncovers the next rank.
    for (size_t rank = 0; rank < ranked.size(); ++rank) ranked[rank].open(w, npc_of(rank));
    const auto id = w.register_system("feed_interact_npc", &feed_interact_npc);
    for (size_t rank = 0; rank < ranked.size(); ++rank) {
        ASSERT_TRUE(w.run_system(id));
        EXPECT_EQ(w.res<InteractNpc>()->guid, npc_of(rank)) << ranked[rank].what << " is named while open";
        ranked[rank].close(w);
    }
    // One more run is needed after the last close, because InteractNpc still names the last NPC
    // until the system looks again.
    ASSERT_TRUE(w.run_system(id));
    EXPECT_FALSE(w.res<InteractNpc>()->guid) << "every window closed";
}

// Closing the flight map drops the whole shown map; the server's answers not yet shown stay for the
// feed.
TEST(UiSessionClose, ClosingTheFlightMapDropsTheShownMap) {
    ui_taxi::TaxiState s;
    s.open = true;
    s.flight_master = kVendor;
    s.current_node = 7;
    s.known_nodes[0] = 0x82;
    // These two values are answers that the feed has yet to hand on, so a close between their
    // arrival and the next feed must not lose them.
    s.activate_reply = 3;
    s.new_path = true;
    NpcSession<ui_taxi::TaxiState>::close(s);
    ui_taxi::TaxiState expected;
    expected.activate_reply = 3;
    expected.new_path = true;
    // Comparing the whole state with a default one that has just the two answers set also covers
    // fields not touched above: whatever close should clear must be back at its default.
    EXPECT_EQ(s, expected);
    EXPECT_FALSE(NpcSession<ui_taxi::TaxiState>::npc(s));
}

}  // namespace
}  // namespace quarnel_app::ui_session
