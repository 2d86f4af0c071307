// The unit feeds together over a small world of replicated units and a real script host: what they
// store, which events they fire and that an unchanged world stores and fires nothing; and the plate
// sizes and level colours.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_aura/feed.hpp"
#include "quarnel_app/interface/ui_party/feed.hpp"
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_unit::feeds_test {
namespace {

using namespace unit_app;
using Events = std::vector<std::string>;

constexpr uint64_t kMe = 0x10, kBob = 0x11;
constexpr uint64_t kWolf = 0xF130000123000001ull;

// The four unit feeds in their order (the aura feed first, as it hands over the token table), with
// the party and aura events the frames listen to.
struct FeedsApp : UnitApp {
    FeedsApp() {
        w.insert_resource(qnet::SelfGuid{kMe});
        w.init_resource<ui_aura::PlayerAuraCache>();
        w.init_resource<ui_aura::AuraFeedMemory>();
        app.add_systems(engine::Update, engine::group(engine::system<&ui_aura::feed_auras>("feed_auras"),
                                                      engine::system<&feed_units>("feed_units"),
                                                      engine::system<&ui_party::feed::feed_party>("feed_party"),
                                                      engine::system<&held::feed_chain_units>("feed_chain_units"))
                                            .chain());
    }
    void party(std::vector<uint64_t> members) {
        auto& group = *w.res_mut<ui_party::GroupState>();
        group.roster.clear();
        for (uint64_t g : members) group.roster.push_back({"member", g, 1, 0});
        ++group.list_seq;  // as a group list does
    }
};

const std::vector<std::string_view> kWatched = {"PLAYER_TARGET_CHANGED", "PARTY_MEMBERS_CHANGED", "UNIT_HEALTH",
                                                "UNIT_LEVEL", "UNIT_NAME_UPDATE", "UNIT_AURA",
                                                "PLAYER_AURAS_CHANGED"};

TEST(UnitFeeds, StoreWhatChangedAndFireItsEvents) {
    FeedsApp t;
    t.spawn(kMe, unit_pairs(kMe, true, 100, 60), true);
    auto wolf = unit_pairs(kWolf, false, 80, 12, kMe);
    // A buff in slot 0 and a debuff in slot 32, each with its flag nibble.
    wolf.insert(wolf.end(), {{47, 133}, {95, 0x9}, {47 + 32, 134}, {95 + 4, 0x9}});
    t.spawn(kWolf, wolf);
    t.spawn(kBob, unit_pairs(kBob, true, 70, 58, kWolf));
    t.party({kBob});

    const auto health_of = [&](std::string_view token) {
        const auto u = t.vm().unit(token);
        return u ? u->health : 0u;
    };

    // The first pass tells the new interpreter everything.
    EXPECT_EQ(only(t.frame(), kWatched),
              (Events{"UNIT_AURA player", "PLAYER_AURAS_CHANGED", "UNIT_AURA party1", "UNIT_HEALTH player",
                      "UNIT_LEVEL player", "UNIT_NAME_UPDATE player", "UNIT_HEALTH party1", "UNIT_LEVEL party1",
                      "UNIT_NAME_UPDATE party1", "PARTY_MEMBERS_CHANGED"}));
    ASSERT_TRUE(t.vm().unit("party1"));
    EXPECT_EQ(t.vm().unit("party1")->health, 70u);
    EXPECT_FALSE(t.vm().unit("target"));

    // An unchanged world: nothing stored, nothing fired.
    EXPECT_EQ(t.frame(), Events{});

    // A selection: the target and, through the wolf's own target, the target's target.
    t.select(kWolf);
    EXPECT_EQ(only(t.frame(), kWatched),
              (Events{"UNIT_AURA target", "UNIT_AURA targettarget", "UNIT_HEALTH target", "UNIT_LEVEL target",
                      "UNIT_NAME_UPDATE target", "UNIT_HEALTH targettarget", "UNIT_LEVEL targettarget",
                      "UNIT_NAME_UPDATE targettarget", "PLAYER_TARGET_CHANGED"}));
    EXPECT_EQ(health_of("target"), 80u);
    EXPECT_EQ(health_of("targettarget"), 100u);
    // Bob's target is the wolf: a chain through the token table ends at a unit stored by GUID.
    EXPECT_EQ(health_of("party1target"), 80u);
    // The hostile wolf shows its harmful slots only.
    EXPECT_EQ(t.vm().aura_spell_ids("target", true), std::vector<uint32_t>{});
    EXPECT_EQ(t.vm().aura_spell_ids("target", false), std::vector<uint32_t>{134});

    // Damage to the wolf: its health event for the target token, nothing else.
    wolf = with(wolf, 22, 30);
    t.set(kWolf, wolf);
    EXPECT_EQ(t.frame(), Events{"UNIT_HEALTH target"});
    EXPECT_EQ(health_of("target"), 30u);
    EXPECT_EQ(health_of("party1target"), 30u);

    // The selection ends; Bob leaves the party.
    t.select(std::nullopt);
    t.party({});
    EXPECT_EQ(only(t.frame(), kWatched), (Events{"PLAYER_TARGET_CHANGED", "PARTY_MEMBERS_CHANGED"}));
    EXPECT_FALSE(t.vm().unit("target"));
    EXPECT_FALSE(t.vm().unit("party1"));
    EXPECT_FALSE(t.vm().unit("party1target"));
    EXPECT_EQ(t.vm().take_errors(), std::vector<std::string>{});
}

TEST(UnitFeeds, ANewInterpreterIsToldEverythingAgain) {
    FeedsApp t;
    t.spawn(kMe, unit_pairs(kMe, true, 100, 60), true);
    (void)t.frame();
    t.install();
    (void)t.frame();
    const auto player = t.vm().unit("player");
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->is_player);
    EXPECT_EQ(player->level, 60u);
}

}  // namespace
}  // namespace quarnel_app::ui_unit::feeds_test
