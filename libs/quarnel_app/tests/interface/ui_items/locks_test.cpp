// The end of the item locks: an operation's positions stay locked until the replicated objects show
// the server's answer, then each released position is queued once for the container feed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/interface/ui_items/locks.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_items::feed::locks_test {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ops = pending_item_ops;
using feed_world::Fields;
using feed_world::pack_field;

constexpr uint64_t kMe = 0x10, kStack = 0x4000000000000031ull, kSplit = 0x4000000000000032ull;
constexpr uint32_t kEntry = 2589;

// The player with a stack of 20 in backpack slot 3 and a split of 5 of it to slot 5 sent.
struct SplitWorld {
    engine::App app;
    engine::World& w = app.world();
    engine::Entity me;
    // The builder stays a member so that a later answer can change one field and build the full
    // set again. pack_field counts from 0, so 2 is interface slot 3.
    Fields player = Fields{}.guid(0, kMe).set(2, 0x19).guid(pack_field(2), kStack);

    SplitWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<ops::PendingItemOps>();
        w.init_resource<ops::LockTransitions>();
        app.add_message<qnet::DisconnectedMessage>();
        // The lock system is the only one this fixture adds, so each app.update() is one pass over
        // the pending locks.
        app.add_systems(engine::Update, engine::system<&resolve_item_locks>("resolve_item_locks"));
        feed_world::add_item(w, kStack, feed_world::item_fields(kEntry, 20));
        me = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{}, qnet::ObjectStore{player.build()});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = me;
        // One add call makes one operation, here with two positions. Each gives container, slot,
        // the item and its count as they were at sending: slot 3 held the stack of 20, slot 5 was
        // empty and so has item 0 and count 0.
        w.res_mut<ops::PendingItemOps>()->add({{0, 3, kStack, 20}, {0, 5, 0, 0}});
    }
    // Replaces all of the player's fields with what the builder holds. A change made directly in
    // the store would be lost here, so changes to the player go through the builder.
    void show_player() { w.get_mut<qnet::ObjectStore>(me)->fields = player.build(); }
    // The server's answer: 15 left in slot 3, a new stack of 5 in slot 5.
    void answer() {
        // Field 14 is the stack count, so this lowers the old stack from 20 to 15. The count, the
        // new stack and the slot that names it all change before the next update, so the lock
        // system sees the answer whole.
        w.get_mut<qnet::ObjectStore>(*w.res<qnet::GuidIndex>()->find(kStack))->fields.insert(14, 15u);
        feed_world::add_item(w, kSplit, feed_world::item_fields(kEntry, 5));
        player.guid(pack_field(4), kSplit);
        show_player();
    }
    const std::vector<ops::Position>& released() const { return w.res<ops::LockTransitions>()->released; }
};

TEST(ItemLocks, ASplitKeepsBothSlotsLockedUntilTheStoreShowsTheNewStacks) {
    SplitWorld t;
    t.app.update();
    EXPECT_TRUE(t.w.res<ops::PendingItemOps>()->contains(0, 3)) << "the server has not answered yet";
    EXPECT_TRUE(t.released().empty());
    t.answer();
    {
        // The inner block limits the log capture to the one update that releases the locks.
        const quarnel_fixtures::DebugLines debug;
        t.app.update();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("unlocked"), 0u) << "released without a word";
    }
    EXPECT_TRUE(t.w.res<ops::PendingItemOps>()->ops.empty());
    EXPECT_EQ(t.released(), (std::vector<ops::Position>{{0, 3}, {0, 5}})) << "one transition per released lock";
    // Nothing in this world empties the released list, so a second release of the same positions
    // would raise its size to 4.
    t.app.update();
    EXPECT_EQ(t.released().size(), 2u) << "released once";
}

TEST(ItemLocks, WithoutThePlayersObjectTheLocksWait) {
    SplitWorld t;
    t.w.despawn(t.me);
    t.app.update();
    EXPECT_TRUE(t.w.res<ops::PendingItemOps>()->contains(0, 5)) << "nothing can be read, nothing is released";
    EXPECT_TRUE(t.released().empty());
}

TEST(ItemLocks, ADestroyedItemsLockEndsWhenItsSlotEmpties) {
    SplitWorld t;
    // Replaces the split with an operation on slot 3 alone, the form a destroyed item's lock has:
    // one position, holding the whole stack.
    t.w.res_mut<ops::PendingItemOps>()->ops = {{{0, 3, kStack, 20}}};
    t.app.update();
    EXPECT_TRUE(t.released().empty());
    // Only the slot is emptied. The stack's object stays in the world with its count of 20, so it
    // is the slot's change that ends the lock.
    t.player.guid(pack_field(2), 0);
    t.show_player();
    t.app.update();
    EXPECT_EQ(t.released(), (std::vector<ops::Position>{{0, 3}}));
}

}  // namespace
}  // namespace quarnel_app::ui_items::feed::locks_test
