// The chained-unit feed over a headless app: the interface's token table names the chains, and the
// feed keeps one view per chain end keyed by GUID, withdrawing the ends that leave the chains, stop
// being units or leave the client's sight, and pushing a view again when its name arrives.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"

namespace quarnel_app::ui_unit::held::chain_feed_test {
namespace {

using namespace unit_app;

constexpr uint64_t kBob = 0x11, kAnn = 0x12;
constexpr uint32_t kWolfEntry = 0x123;
constexpr uint64_t kWolf = 0xF130000000000001ull | (uint64_t(kWolfEntry) << 24);

struct ChainApp : UnitApp {
    ChainApp() {
        app.add_systems(engine::Update, engine::system<&feed_chain_units>("feed_chain_units"));
        spawn(kBob, unit_pairs(kBob, true, 70, 58, kWolf));
        spawn(kAnn, unit_pairs(kAnn, true, 60, 40, kWolf));
        auto wolf = unit_pairs(kWolf, false, 80, 12);
        wolf.emplace_back(3, kWolfEntry);
        spawn(kWolf, wolf);
        // Bob and Ann in the party, both on the wolf: two chains, one end.
        follow({{kBob, kWolf}, {kAnn, kWolf}});
    }
    void follow(std::map<uint64_t, uint64_t> targets) {
        UnitGuids guids;
        guids.party[0] = kBob;
        guids.party[1] = kAnn;
        guids.targets = std::move(targets);
        vm().set_unit_guids(guids);
    }
    std::optional<UnitState> end_of(std::string_view token) { return vm().unit(token); }
};

TEST(ChainFeed, OneViewPerEndWithdrawnWhenItStopsResolving) {
    ChainApp t;
    (void)t.frame();
    ASSERT_TRUE(t.end_of("party1target"));
    EXPECT_EQ(t.end_of("party1target")->health, 80u);
    EXPECT_EQ(t.end_of("party2target"), t.end_of("party1target")) << "two chains ending at one unit share its view";
    EXPECT_EQ(t.events(), std::vector<std::string>{}) << "the feed fires no event";

    // The end becomes a game object: no view, and the earlier one is withdrawn.
    t.set(kWolf, with(unit_pairs(kWolf, false, 80, 12), 2, 0x21));
    (void)t.frame();
    EXPECT_FALSE(t.end_of("party1target"));

    // A unit again, then out of the GUID index.
    t.set(kWolf, unit_pairs(kWolf, false, 50, 12));
    (void)t.frame();
    ASSERT_TRUE(t.end_of("party1target"));
    EXPECT_EQ(t.end_of("party1target")->health, 50u);
    t.despawn(kWolf);
    (void)t.frame();
    EXPECT_FALSE(t.end_of("party1target"));
}

TEST(ChainFeed, TheNameThatArrivesLaterReopensTheGate) {
    ChainApp t;
    (void)t.frame();
    ASSERT_TRUE(t.end_of("party1target"));
    EXPECT_FALSE(t.end_of("party1target")->name) << "no name while the creature is not known";

    names::CreatureRecord wolf;
    wolf.name = "Timber Wolf";
    t.w.res_mut<names::NameCache>()->insert_creature(kWolfEntry, wolf);
    (void)t.frame();
    ASSERT_TRUE(t.end_of("party1target"));
    EXPECT_EQ(t.end_of("party1target")->name, std::optional<std::string>("Timber Wolf"));
}

TEST(ChainFeed, AnEndThatLeavesTheChainsIsWithdrawnAndPlayersAreMarked) {
    ChainApp t;
    (void)t.frame();
    // Bob now targets Ann, Ann targets nothing: Ann's view comes, the wolf's goes.
    t.follow({{kBob, kAnn}, {kAnn, 0}});
    (void)t.frame();
    ASSERT_TRUE(t.end_of("party1target"));
    EXPECT_EQ(t.end_of("party1target")->guid, kAnn);
    EXPECT_TRUE(t.end_of("party1target")->is_player);
    EXPECT_FALSE(t.end_of("party2target"));

    // The group marks Ann with raid icon 3.
    t.w.res_mut<ui_party::GroupState>()->raid_targets[2] = kAnn;
    (void)t.frame();
    EXPECT_EQ(t.end_of("party1target")->raid_target, 3);
}

}  // namespace
}  // namespace quarnel_app::ui_unit::held::chain_feed_test
