/*
 * Sends session events through the handlers the item plug-in registers and checks what they leave
 * in the world. A container opening becomes an interface container number, or a log line if the
 * GUID is not the player's. An inventory failure is queued for display, ends pending item
 * operations, records the positions they release and may clear the loot latch. A disconnect clears
 * the operations and released positions but keeps queued failures and openings. The queues are not
 * drained between events, so later expectations in a test include the earlier results.
 */
#include "quarnel_app/interface/ui_items/net.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_items/plugin.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_items {
namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using pending_item_ops::PendingItemEntry;
using pending_item_ops::PendingItemOps;
using pending_item_ops::Position;

constexpr uint64_t kMe = 0x11, kBag3 = 0x4000000000000021, kBankBag1 = 0x4000000000000031,
                   kBankBag6 = 0x4000000000000036, kStranger = 0x4000000000000099;

// The plug-in's handlers over a player who wears a bag in bag slot 21 and keeps two bank bags.
struct ItemEvents : ::testing::Test {
    engine::App app;
    engine::World& w = app.world();
    engine::Entity me;

    ItemEvents() {
        app.add_plugin(UiItemsPlugin{});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(ui_loot::LootLatch{});
        // Each bag is a GUID split over two fields: slot 21 is 486 + 42 = 528 and 529, the first
        // bank bag is 612 and 613, the sixth is 622 and 623. The remaining bag slots are left
        // unset. The entity has no Guid component; the player's own GUID comes from SelfGuid.
        me = w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({
                                             {486 + 2 * 21, uint32_t(kBag3)}, {487 + 2 * 21, uint32_t(kBag3 >> 32)},
                                             {612, uint32_t(kBankBag1)}, {613, uint32_t(kBankBag1 >> 32)},
                                             {612 + 2 * 5, uint32_t(kBankBag6)}, {613 + 2 * 5, uint32_t(kBankBag6 >> 32)},
                                         })});
    }
    // Dispatch takes a vector, and the event is moved into it. The handlers have run by the time
    // this returns, so a test can read the resources right away.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    void open(uint64_t guid) { send({K::OpenContainer, msg::OpenContainer{guid}}); }
    // The argument order puts what the tests vary most first; the message itself wants code,
    // level, item, bag slot. The level is optional and is absent unless given, which is not the
    // same as level 0.
    void fail(uint8_t code, uint64_t item, std::optional<uint32_t> level = std::nullopt, uint8_t bag_slot = 0) {
        send({K::InventoryFailure, msg::items::InventoryChangeFailure{code, level, item, bag_slot}});
    }
    // Openings are appended in order and nothing here removes them, so each comparison covers
    // everything opened since the test began.
    const std::vector<int64_t>& opened() { return w.res<net::BagOpens>()->containers; }
};

TEST_F(ItemEvents, OpenedContainersAreThePlayerOrHisBags) {
    quarnel_fixtures::DebugLines debug;
    open(kMe);
    open(kBag3);
    open(kBankBag1);
    open(kBankBag6);
    open(kStranger);
    open(0);
    // The player himself is container 0. Bag slot 21 is container 3, as slot 19 would be 1, and
    // bank bags follow from 5: the first is 5 and the sixth 10. The stranger and GUID 0 add
    // nothing.
    EXPECT_EQ(opened(), (std::vector<int64_t>{0, 3, 5, 10}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("open container 0x4000000000000099: not one of our bags — no BAG_OPEN"), 1u);
    // GUID 0 must not be matched with one of the player's unset bag slots, or an opening without a
    // container would open a bag that is not there.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("open container 0x0: not one of our bags"), 1u);

    // Two entities marked as the player leave no bags to compare with; the player's own GUID still opens.
    w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{});
    open(kBag3);
    open(kMe);
    EXPECT_EQ(opened(), (std::vector<int64_t>{0, 3, 5, 10, 0}));
}

TEST_F(ItemEvents, EveryInventoryFailureIsQueuedWhateverItsCode) {
    fail(0, 0);
    fail(1, 0x4000000000000001, 40, 20);
    fail(200, 0x4000000000000002, std::nullopt, 64);
    // The queued record is ordered level, code, bag slot. Code 0 and the unknown code 200 are kept
    // as they came; choosing a text for them is left to equip_error_key.
    EXPECT_EQ(w.res<EquipErrors>()->errors,
              (std::vector<EquipError>{{std::nullopt, 0, 0}, {40, 1, 20}, {std::nullopt, 200, 64}}));
}

TEST_F(ItemEvents, AFailureEndsTheOperationsOfItsItemOrAllOfThem) {
    constexpr uint64_t kPotion = 0x4000000000000001, kSword = 0x4000000000000002;
    auto& ops = *w.res_mut<PendingItemOps>();
    // Two separate operations: the first locks the potion's slot alone, the second locks the
    // sword's slot together with worn slot 16, which holds no item. A failure ends whole
    // operations, not single positions.
    ops.add({PendingItemEntry{0, 3, kPotion, 5}});
    ops.add({PendingItemEntry{2, 1, kSword, 1}, PendingItemEntry{-100, 16, 0, 0}});
    fail(22, kPotion);
    // The potion names only the first operation, so the second survives with both of its
    // positions.
    EXPECT_EQ(w.res<PendingItemOps>()->ops,
              (std::vector<std::vector<PendingItemEntry>>{{{2, 1, kSword, 1}, {-100, 16, 0, 0}}}));
    EXPECT_EQ(w.res<LockTransitions>()->released, (std::vector<Position>{{0, 3}}));

    // A failure that names no pending item releases every lock.
    fail(36, kStranger);
    EXPECT_TRUE(w.res<PendingItemOps>()->ops.empty());
    // The list grows behind the earlier {0, 3}. The new positions are expected with container -100
    // before container 2, although the operation held them the other way round, and the comparison
    // is sensitive to that order.
    EXPECT_EQ(w.res<LockTransitions>()->released, (std::vector<Position>{{0, 3}, {-100, 16}, {2, 1}}));
}

TEST_F(ItemEvents, OnlyAFailureNamingTheLatchedItemReleasesTheLootLatch) {
    constexpr uint64_t kClam = 0x4000000000000001;
    struct Case {
        std::optional<uint64_t> latched;
        uint64_t failed;
        std::optional<uint64_t> after;
    } cases[] = {
        {kClam, kClam, std::nullopt},
        {kClam, 0, kClam},
        {uint64_t(0), 0, uint64_t(0)} /* a failure without an item is no release, whatever the latch holds */,
        {kClam, kStranger, kClam},
        {std::nullopt, kClam, std::nullopt},
    };
    // The latch is set anew for each case, so the cases do not depend on one another. The failures
    // they queue do add up.
    for (const Case& c : cases) {
        w.res_mut<ui_loot::LootLatch>()->guid = c.latched;
        fail(49, c.failed);
        EXPECT_EQ(w.res<ui_loot::LootLatch>()->guid, c.after) << c.failed;
    }
    // Without the loot module the failure is still queued.
    w.remove_resource<ui_loot::LootLatch>();
    // The cases above have already filled the queue, so the check is on growth by one and not on a
    // fixed size.
    const size_t queued = w.res<EquipErrors>()->errors.size();
    fail(49, kClam);
    EXPECT_EQ(w.res<EquipErrors>()->errors.size(), queued + 1);
}

TEST_F(ItemEvents, TheSessionEndDropsOperationsAndLockChangesOnly) {
    // Each of the four lists gets something in it first, so that both clearing and keeping can be
    // seen after the disconnect.
    fail(3, 0);
    open(kBag3);
    w.res_mut<PendingItemOps>()->add({PendingItemEntry{0, 3, 0x4000000000000001, 5}});
    w.res_mut<LockTransitions>()->released.push_back({1, 1});
    // Read after the add, so that only a change made by the disconnect itself can satisfy the
    // comparison below. Code that watches the revision then notices that the locks are gone.
    const uint64_t revision = w.res<PendingItemOps>()->revision;
    send({K::Disconnected, ev::Disconnected{"gone"}});
    EXPECT_TRUE(w.res<PendingItemOps>()->ops.empty());
    EXPECT_GT(w.res<PendingItemOps>()->revision, revision);
    EXPECT_TRUE(w.res<LockTransitions>()->released.empty());
    EXPECT_EQ(w.res<EquipErrors>()->errors.size(), 1u) << "the feed still shows the failure";
    EXPECT_EQ(opened(), (std::vector<int64_t>{3}));
}

TEST(EquipErrorKey, ResultCodesInOrderAndAFullBagOutsideThem) {
    // Samples about every tenth code so that a shifted table is caught, plus both ends: 66 is the
    // last code with its own text, while 0, 67 and above fall back to the full-bag text. Codes 10
    // and 11 share one key.
    struct Case {
        uint8_t code;
        std::string_view key;
    } cases[] = {
        {1, "ERR_CANT_EQUIP_LEVEL_I"}, {2, "ERR_CANT_EQUIP_SKILL"},   {10, "ERR_CANT_EQUIP_EVER"},
        {11, "ERR_CANT_EQUIP_EVER"},   {20, "ERR_NOT_EQUIPPABLE"},    {28, "ERR_SPELL_FAILED_REAGENTS_GENERIC"},
        {30, "ERR_NOT_A_BAG"},         {40, "ERR_INTERNAL_BAG_ERROR"}, {50, "ERR_INV_FULL"},
        {60, "ERR_NOT_IN_COMBAT"},     {65, "ERR_TOO_MANY_SPECIAL_BAGS"}, {66, "ERR_LOOT_CANT_LOOT_THAT_NOW"},
        {0, "ERR_BAG_FULL"},           {67, "ERR_BAG_FULL"},          {200, "ERR_BAG_FULL"},
        {255, "ERR_BAG_FULL"},
    };
    // The code is printed as an int because a uint8_t would be streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(equip_error_key(c.code), c.key) << int(c.code);
}

}  // namespace
}  // namespace quarnel_app::ui_items
