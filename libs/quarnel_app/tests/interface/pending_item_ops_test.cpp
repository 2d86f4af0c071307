/*
 * Checks how locks on bag positions are recorded, kept and released while an answer from the
 * server is awaited. Each operation passed to add is a list of entries with bag, interface slot,
 * guid and count; resolve compares them with the current inventory and returns the positions it
 * frees, while the clear calls end operations by guid, by failure or for the session. A revision
 * counter moves when the pending set changes. The first tests call PendingItemOps directly with
 * FakeInventory; the last runs the lock system in an engine App, where state passes through world
 * resources.
 */
#include "quarnel_app/session/pending_item_ops.hpp"

#include <map>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_items/locks.hpp"

namespace quarnel_app::pending_item_ops {
namespace {

// Items by (bag, zero-based slot) with their stack counts.
struct FakeInventory final : SlotLookup, StackCounts {
    std::map<Position, uint64_t> items;
    std::map<uint64_t, uint32_t> counts;
    // Slots count from zero here and from one in pending entries, so an entry at {0, 3} is looked
    // up at {0, 2}. A missing key means an empty slot.
    std::optional<uint64_t> slot_guid(int64_t bag, uint32_t slot) const override {
        const auto it = items.find({bag, slot});
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    uint32_t count(uint64_t guid) const override {
        const auto it = counts.find(guid);
        // A guid with no recorded count reads as a stack of one.
        return it == counts.end() ? 1 : it->second;
    }
};

constexpr uint64_t kStack = 0x4000000000000001ull;
constexpr uint64_t kOther = 0x4000000000000002ull;

TEST(PendingItemOps, MoveStaysLockedUntilBothPositionsChangeThenReleasesSorted) {
    PendingItemOps ops;
    ops.add({{1, 1, 0, 0}, {0, 3, kStack, 5}});  // destination listed first: the answer is sorted anyway
    EXPECT_EQ(ops.revision, 1u);
    FakeInventory inv;
    inv.items[{0, 2}] = kStack;  // interface slot 3
    inv.counts[kStack] = 5;
    EXPECT_TRUE(ops.resolve(&inv, inv).empty());
    EXPECT_TRUE(ops.contains(0, 3));
    EXPECT_TRUE(ops.contains(1, 1));
    EXPECT_FALSE(ops.contains(0, 2));
    EXPECT_EQ(ops.revision, 1u);

    inv.items.erase({0, 2});
    inv.items[{1, 0}] = kStack;
    // Both entries now differ from what was recorded: {0, 3} lost its guid and {1, 1} is no longer
    // empty. The operation goes as a whole and counts as one change, from 1 to 2.
    EXPECT_EQ(ops.resolve(&inv, inv), (std::vector<Position>{{0, 3}, {1, 1}}));
    EXPECT_TRUE(ops.ops.empty());
    EXPECT_EQ(ops.revision, 2u);
}

TEST(PendingItemOps, EntryHoldsOnlyWhileGuidAndCountAreUnchanged) {
    struct Case {
        const char* name;
        std::optional<uint64_t> found;  // at bag 0, interface slot 1
        uint32_t count;
        PendingItemEntry recorded;
        bool holds;
    };
    const Case cases[] = {
        {"same item and count", kStack, 5, {0, 1, kStack, 5}, true},
        {"stack count changed", kStack, 4, {0, 1, kStack, 5}, false},
        {"other item", kOther, 5, {0, 1, kStack, 5}, false},
        {"item gone", std::nullopt, 0, {0, 1, kStack, 5}, false},
        {"empty stays empty", std::nullopt, 0, {0, 1, 0, 0}, true},
        {"empty filled", kOther, 1, {0, 1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        FakeInventory inv;
        if (c.found) inv.items[{0, 0}] = *c.found, inv.counts[*c.found] = c.count;
        PendingItemOps ops;
        ops.add({c.recorded});
        EXPECT_EQ(ops.resolve(&inv, inv).empty(), c.holds) << c.name;
    }
}

TEST(PendingItemOps, WithoutInventoryViewOnlyEmptyEntriesHold) {
    FakeInventory counts;
    PendingItemOps ops;
    ops.add({{0, 1, 0, 0}});
    ops.add({{0, 2, kStack, 1}});
    // Without a view each position reads as empty. counts would report 1 for kStack, equal to the
    // recorded count, so it is the missing guid that ends the second entry.
    EXPECT_EQ(ops.resolve(nullptr, counts), (std::vector<Position>{{0, 2}}));
    EXPECT_TRUE(ops.contains(0, 1));
}

TEST(PendingItemOps, TwoOperationsOnOnePositionReleaseItOnceAndKeepOthersInOrder) {
    PendingItemOps ops;
    ops.add({{0, 1, kStack, 1}});
    ops.add({{2, 7, kOther, 1}});
    ops.add({{0, 1, kStack, 1}, {0, 4, 0, 0}});
    // Two operations hold kStack. {0, 1} is in both yet returned once, and {0, 4} goes with its
    // operation though its own guid is 0.
    EXPECT_EQ(ops.clear_by_guid(kStack), (std::vector<Position>{{0, 1}, {0, 4}}));
    ASSERT_EQ(ops.ops.size(), 1u);
    EXPECT_EQ(ops.ops[0][0].bag, 2);
    // Three adds and one clear make 4: dropping two operations in one call is a single step.
    EXPECT_EQ(ops.revision, 4u);
}

TEST(PendingItemOps, ClearingRules) {
    PendingItemOps ops;
    ops.add({{0, 1, kStack, 1}});
    ops.add({{3, 2, kOther, 1}});
    const uint64_t before = ops.revision;
    EXPECT_TRUE(ops.clear_by_guid(0).empty());
    EXPECT_TRUE(ops.clear_by_guid(0x4000000000000009ull).empty());
    EXPECT_EQ(ops.revision, before);

    // A failure naming a pending item ends only its operations.
    EXPECT_EQ(ops.clear_by_failure(kOther), (std::vector<Position>{{3, 2}}));
    // Put back so that two operations are pending, and ending both can be told from ending one.
    ops.add({{3, 2, kOther, 1}});
    // A failure naming no pending item, or none at all, ends every one.
    EXPECT_EQ(ops.clear_by_failure(0x4000000000000009ull), (std::vector<Position>{{0, 1}, {3, 2}}));
    ops.add({{5, 5, kStack, 1}});
    EXPECT_EQ(ops.clear_by_failure(0), (std::vector<Position>{{5, 5}}));

    ops.add({{5, 5, kStack, 1}});
    const uint64_t r = ops.revision;
    ops.clear_session();
    EXPECT_TRUE(ops.ops.empty());
    EXPECT_EQ(ops.revision, r + 1);
}

// The bag feed's lock pass over the replicated objects: a lock holds while the position keeps what
// it held and ends when its stack changes or the session ends.
TEST(PendingItemOps, TheLockFeedEndsALockWhenThePositionChangesOrTheSessionEnds) {
    namespace qnet = quarnel_app::net;
    engine::App app;
    engine::World& w = app.world();
    w.init_resource<PendingItemOps>();
    w.init_resource<LockTransitions>();
    w.init_resource<qnet::GuidIndex>();
    app.add_message<qnet::DisconnectedMessage>();
    app.add_systems(engine::Update, engine::system<&ui_items::feed::resolve_item_locks>("resolve_item_locks"));
    // Five of an item in the third backpack slot.
    const engine::Entity item = w.spawn(qnet::Guid{kStack}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{14, 5}})});
    w.res_mut<qnet::GuidIndex>()->map[kStack] = item;
    // The guid is split over two 32-bit fields, low half first: kStack gives 1 and 0x40000000.
    w.spawn(qnet::SelfPlayer{},
            qnet::ObjectStore{qnet::ObjectFields::from_pairs({{536, uint32_t(kStack)}, {537, uint32_t(kStack >> 32)}})});
    // The recorded count has to match the stack's field 14 when the lock is taken, or the next
    // update would release it at once.
    const auto lock = [&](uint32_t count) { w.res_mut<PendingItemOps>()->add({{0, 3, kStack, count}}); };
    lock(5);
    app.update();
    EXPECT_TRUE(w.res<PendingItemOps>()->contains(0, 3)) << "the server has not answered yet";
    w.get_mut<qnet::ObjectStore>(item)->fields.insert(14, 4u);
    app.update();
    EXPECT_TRUE(w.res<PendingItemOps>()->ops.empty()) << "one of the stack was used up";
    EXPECT_EQ(w.res<LockTransitions>()->released, (std::vector<Position>{{0, 3}})) << "the release is queued for the interface";

    // Four is the current count, so the unchanged position would keep this lock and the message
    // alone ends it.
    lock(4);
    w.res_mut<engine::Messages<qnet::DisconnectedMessage>>()->write(qnet::DisconnectedMessage{"bye"});
    app.update();
    EXPECT_TRUE(w.res<PendingItemOps>()->ops.empty()) << "a session end drops every lock";
}

}  // namespace
}  // namespace quarnel_app::pending_item_ops
