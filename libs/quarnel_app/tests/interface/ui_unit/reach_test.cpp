// The reach table over a real script host: squared distances of the units its tokens name, the
// friendly-player flag (players only, and only those the player may not attack), and the units that
// cannot be located left out.
#include "quarnel_app/interface/ui_unit/reach.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::ui_unit {
namespace reach_test {
namespace {

namespace qnet = ::quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint64_t kMe = 1, kFriend = 2, kFoe = 3, kBoar = 0xF130000000000042ull, kUnseen = 4;
// Unit flags 0x8 (player controlled) and 0x1000 (PvP): a player the local player may attack.
constexpr uint32_t kPvpPlayer = 0x8 | 0x1000;

Pairs unit(uint64_t guid, bool player, uint32_t flags = 0x8) {
    return {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, player ? 0x19u : 0x09u}, {22, 100}, {28, 100},
            {46, flags}};
}

struct ReachWorld {
    engine::World w;
    engine::SystemId feed;

    ReachWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<qnet::Reputations>();
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        ui_script::install_vm(w, std::move(*vm));
        feed = w.register_system("feed_unit_reach", &feed_unit_reach);
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    engine::Entity spawn(uint64_t guid, const Pairs& pairs, glm::vec3 at) {
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)},
                                         engine::Transform::from_translation(at));
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // The tokens follow these GUIDs; a GUID named by two tokens is held once.
    void hold(std::vector<uint64_t> guids) {
        quarnel_ui::script::unit::UnitGuids tokens;
        tokens.player = kMe;
        for (const uint64_t g : guids) tokens.targets[g] = 0;
        vm().set_unit_guids(tokens);
    }
    std::map<uint64_t, UnitReach> frame() {
        EXPECT_TRUE(w.run_system(feed));
        return quarnel_ui::script::model::borrow(vm().lua())->inspect->reach;
    }
};

TEST(UnitReach, SquaredDistancesAndTheFriendlyPlayerFlag) {
    ReachWorld t;
    const auto me = t.spawn(kMe, unit(kMe, true), {1, 2, 3});
    t.w.insert(me, qnet::SelfPlayer{});
    t.spawn(kFriend, unit(kFriend, true), {4, 2, 3});
    t.spawn(kFoe, unit(kFoe, true, kPvpPlayer), {1, 7, 3});
    t.spawn(kBoar, unit(kBoar, false), {1, 2, -9});
    t.hold({kMe, kFriend, kFoe, kBoar, kUnseen});
    const std::map<uint64_t, UnitReach> want{
        {kMe, {0.0, true}},     // the player himself cannot be attacked
        {kFriend, {9.0, true}},   // a player outside PvP
        {kFoe, {25.0, false}},    // a PvP player may be attacked
        {kBoar, {144.0, false}},  // a creature never counts as a friendly player
    };
    EXPECT_EQ(t.frame(), want) << "the unseen GUID is left out";

    // A unit that leaves the GUID index is gone from the next table.
    t.w.res_mut<qnet::GuidIndex>()->map.erase(kFoe);
    auto after = want;
    after.erase(kFoe);
    EXPECT_EQ(t.frame(), after);

    // Without the player the table is empty every frame.
    t.w.remove<qnet::SelfPlayer>(me);
    EXPECT_EQ(t.frame(), (std::map<uint64_t, UnitReach>{}));
}

TEST(UnitReach, PlayerGuidsEndBelowTheHighWord) {
    EXPECT_TRUE(is_player_guid(1));
    EXPECT_TRUE(is_player_guid((uint64_t{1} << 48) - 1));
    EXPECT_FALSE(is_player_guid(0));
    EXPECT_FALSE(is_player_guid(uint64_t{1} << 48));
}

}  // namespace
}  // namespace reach_test
}  // namespace quarnel_app::ui_unit
