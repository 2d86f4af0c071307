/*
 * Checks the bounded ring that joins one producer end to one consumer end: order, refusal when
 * full, partial slices, and the lifetime of items and ends. The earlier tests use both ends on one
 * thread, where the counts are exact; the last gives the producer a thread of its own, and both
 * sides yield and retry.
 */
#include "engine/core/spsc_ring.hpp"

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SpscRing, FullEmptyAndWrapAround) {
    auto [tx, rx] = engine::spsc_ring<int>(3);
    EXPECT_EQ(tx.capacity(), 3u);
    EXPECT_EQ(rx.pop(), std::nullopt);
    EXPECT_EQ(rx.peek(), nullptr);
    for (int round = 0; round < 10; ++round) {  // goes round the slots many times
        EXPECT_TRUE(tx.push(round * 10 + 1));
        EXPECT_TRUE(tx.push(round * 10 + 2));
        EXPECT_TRUE(tx.push(round * 10 + 3));
        // A refused push must leave the contents alone: 99 never comes out of the pops below.
        EXPECT_FALSE(tx.push(99));
        EXPECT_TRUE(tx.is_full());
        EXPECT_EQ(rx.slots(), 3u);
        ASSERT_NE(rx.peek(), nullptr);
        // Peeking does not remove the value, so the pop after it returns the same one.
        EXPECT_EQ(*rx.peek(), round * 10 + 1);
        EXPECT_EQ(rx.pop(), round * 10 + 1);
        EXPECT_EQ(tx.slots(), 1u);
        EXPECT_EQ(rx.pop(), round * 10 + 2);
        EXPECT_EQ(rx.pop(), round * 10 + 3);
        EXPECT_TRUE(rx.is_empty());
    }
}

TEST(SpscRing, SlicesMoveWhatFits) {
    auto [tx, rx] = engine::spsc_ring<float>(5);
    const std::array<float, 4> a{1, 2, 3, 4};
    EXPECT_EQ(tx.push_slice(a), 4u);
    EXPECT_EQ(tx.push_slice(a), 1u);  // only one slot left
    std::array<float, 3> out{};
    EXPECT_EQ(rx.pop_into(out), 3u);
    EXPECT_EQ(out, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(rx.pop_into(out), 2u);
    // The ring held the 4 from the first slice and the 1 from the second. Only two values were
    // moved, so out[2] is not checked.
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(rx.pop_into(out), 0u);
}

TEST(SpscRing, LeftoversAreDestroyedAndEndsSeeEachOtherGo) {
    auto item = std::make_shared<int>(1);
    {
        auto [tx, rx] = engine::spsc_ring<std::shared_ptr<int>>(4);
        tx.push(item);
        tx.push(item);
        // One owner is the test's own pointer and two are the copies in the ring.
        EXPECT_EQ(item.use_count(), 3);
        EXPECT_EQ(rx.pop(), item);
        EXPECT_EQ(item.use_count(), 2);
        EXPECT_FALSE(tx.is_abandoned());
        { auto gone = std::move(rx); }
        EXPECT_TRUE(tx.is_abandoned());
        EXPECT_EQ(item.use_count(), 2);  // still in the ring while the producer lives
    }
    EXPECT_EQ(item.use_count(), 1);
}

// One producer thread and one consumer thread through a small ring of odd size: every value
// arrives once, in order.
TEST(SpscRing, TwoThreadsKeepOrder) {
    constexpr int count = 200000;
    auto [tx, rx] = engine::spsc_ring<int>(7);
    // The thread's lambda takes over tx, so the producer end goes away with the thread. It is
    // mutable because push changes tx.
    std::jthread producer([tx = std::move(tx)]() mutable {
        for (int i = 0; i < count;)
            if (tx.push(i))
                ++i;
            else
                std::this_thread::yield();
    });
    std::vector<int> got;
    got.reserve(count);
    while (static_cast<int>(got.size()) < count) {
        if (auto v = rx.pop())
            got.push_back(*v);
        else
            std::this_thread::yield();
    }
    producer.join();
    for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], i);
    // Checked after the join, when the producer end is certain to be gone; before it, the answer
    // would depend on timing.
    EXPECT_TRUE(rx.is_abandoned());
    EXPECT_EQ(rx.pop(), std::nullopt);
}

}  // namespace
