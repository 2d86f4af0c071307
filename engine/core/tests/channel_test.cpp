/*
 * Checks channels from both ends for order, exactly-once delivery, disconnection, capacity and
 * timeouts, then waiting on several receivers through Select. Tests often end a side by moving its
 * handle into a local that dies at a brace, since without close() a side is gone only when its
 * last copy is. Threaded tests accept either interleaving, so a lost wake-up shows as a hang
 * rather than a failed check.
 */
#include "engine/core/channel.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Channel, OneSenderArrivesInOrder) {
    auto [tx, rx] = engine::unbounded<int>();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tx.send(i));
    EXPECT_EQ(rx.len(), 1000u);
    EXPECT_EQ(tx.capacity(), 0u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(rx.try_recv(), i);
    EXPECT_EQ(rx.try_recv().error(), engine::TryRecvError::Empty);
}

// Four producers and two consumers: every message arrives exactly once, and each consumer sees
// each producer's messages in sending order.
TEST(Channel, ManyProducersManyConsumers) {
    // 20000 messages pass through 64 slots, so producers may find the channel full and have to
    // wait.
    constexpr int producers = 4, per_producer = 5000;
    auto [tx, rx] = engine::bounded<std::pair<int, int>>(64);
    std::vector<std::vector<std::pair<int, int>>> got(2);
    {
        // Declared before drop_tx and drop_rx, so destroyed after them: our own handles go first,
        // then the threads are joined. In the other order the join would never end, as recv would
        // still see a live sender.
        std::vector<std::jthread> threads;
        for (int c = 0; c < 2; ++c)
            threads.emplace_back([&got, c, rx = rx] mutable {
                while (auto m = rx.recv()) got[c].push_back(*m);
            });
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([p, tx = tx] mutable {
                for (int i = 0; i < per_producer; ++i) ASSERT_TRUE(tx.send({p, i}));
            });
        // Drop our own ends: the consumers end once the producers' senders are gone and all is read.
        auto drop_tx = std::move(tx);
        auto drop_rx = std::move(rx);
    }
    std::set<std::pair<int, int>> all;
    for (const auto& seq : got) {
        std::vector<int> last(producers, -1);
        for (auto [p, i] : seq) {
            EXPECT_GT(i, last[p]);
            last[p] = i;
            all.insert({p, i});
        }
    }
    EXPECT_EQ(got[0].size() + got[1].size(), static_cast<std::size_t>(producers * per_producer));
    // The two sizes together prove exactly-once delivery: a duplicate would raise the sum but not
    // the set, and a loss would lower both.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(producers * per_producer));
}

TEST(Channel, ReceiversDrainAfterTheSendersAreGone) {
    auto [tx, rx] = engine::unbounded<std::string>();
    {
        auto tx2 = tx;  // a copy keeps the channel connected
        ASSERT_TRUE(tx2.send("a"));
        auto gone = std::move(tx);
    }
    EXPECT_EQ(rx.recv(), "a");
    EXPECT_FALSE(rx.recv().has_value());
    EXPECT_EQ(rx.try_recv().error(), engine::TryRecvError::Disconnected);
    EXPECT_EQ(rx.recv_timeout(1h).error(), engine::RecvTimeoutError::Disconnected);
}

TEST(Channel, SendsFailOnceTheReceiversAreGoneAndQueuedMessagesAreDestroyed) {
    auto [tx, rx] = engine::unbounded<std::shared_ptr<int>>();
    auto payload = std::make_shared<int>(7);
    ASSERT_TRUE(tx.send(payload));
    // One count is ours, the other belongs to the queued copy, which must go with the last
    // receiver although the sender is still alive.
    EXPECT_EQ(payload.use_count(), 2);
    { auto gone = std::move(rx); }
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_TRUE(tx.is_disconnected());
    auto r = tx.send(payload);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().value, payload);  // the value comes back
}

// Both handles stay alive here, so the disconnection comes from close() alone, not from a dropped
// end.
TEST(Channel, CloseFromEitherEnd) {
    struct Case {
        const char* name;
        bool close_from_receiver;
    };
    for (const auto c : {Case{"sender closes", false}, Case{"receiver closes", true}}) {
        auto [tx, rx] = engine::bounded<int>(4);
        ASSERT_TRUE(tx.send(1));
        if (c.close_from_receiver)
            rx.close();
        else
            tx.close();
        auto s = tx.try_send(2);
        ASSERT_FALSE(s) << c.name;
        EXPECT_EQ(s.error().kind, engine::TrySendError<int>::Kind::Disconnected) << c.name;
        EXPECT_EQ(rx.try_recv(), 1) << c.name;  // what was queued is still delivered
        EXPECT_EQ(rx.try_recv().error(), engine::TryRecvError::Disconnected) << c.name;
    }
}

TEST(Channel, BoundedFullAndTimeouts) {
    auto [tx, rx] = engine::bounded<int>(2);
    EXPECT_EQ(tx.capacity(), 2u);
    ASSERT_TRUE(tx.try_send(1));
    ASSERT_TRUE(tx.try_send(2));
    auto full = tx.try_send(3);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind, engine::TrySendError<int>::Kind::Full);
    EXPECT_EQ(full.error().value, 3);
    auto late = tx.send_timeout(3, 1ms);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().kind, engine::SendTimeoutError<int>::Kind::Timeout);
    EXPECT_EQ(rx.recv(), 1);
    EXPECT_TRUE(tx.send_timeout(3, 1h));  // room now: no wait
    EXPECT_EQ(rx.recv(), 2);
    EXPECT_EQ(rx.recv(), 3);
    EXPECT_EQ(rx.recv_timeout(1ms).error(), engine::RecvTimeoutError::Timeout);
    // Zero is raised to one, so a bounded channel does not report the 0 that an unbounded one
    // does.
    EXPECT_EQ(engine::bounded<int>(0).first.capacity(), 1u);
}

TEST(Channel, BlockedSendWaitsForRoomAndWakesOnDisconnect) {
    auto [tx, rx] = engine::bounded<int>(1);
    ASSERT_TRUE(tx.send(1));
    std::jthread sender([tx = tx] mutable { EXPECT_TRUE(tx.send(2)); });
    // The thread may reach its send before or after this; either way 2 can enter only once 1 has
    // left.
    EXPECT_EQ(rx.recv(), 1);  // makes room for the blocked send
    EXPECT_EQ(rx.recv(), 2);
    sender.join();

    // Fills the single slot again, so the next send can end only through the disconnection.
    ASSERT_TRUE(tx.send(3));
    std::jthread blocked([tx = tx] mutable { EXPECT_FALSE(tx.send(4)); });
    { auto gone = std::move(rx); }  // whether the send already waits or not, it must fail
    blocked.join();
}

TEST(Channel, BlockedRecvWakesOnLastSenderDrop) {
    auto [tx, rx] = engine::unbounded<int>();
    // The thread holds its own receiver, and recv must come back empty whether it was already
    // waiting when the sender went or starts later.
    std::jthread receiver([rx = rx] mutable { EXPECT_FALSE(rx.recv().has_value()); });
    { auto gone = std::move(tx); }
    receiver.join();
}

// Select only reports an index; the message stays queued until try_recv takes it, which is why b
// is read before the next readiness check.
TEST(Select, ReadinessOfMessagesAndDisconnects) {
    auto [tx_a, rx_a] = engine::unbounded<int>();
    auto [tx_b, rx_b] = engine::unbounded<std::string>();
    engine::Select sel;
    const auto a = sel.recv(rx_a);
    const auto b = sel.recv(rx_b);
    EXPECT_EQ(sel.try_ready(), std::nullopt);
    EXPECT_EQ(sel.ready_timeout(1ms), std::nullopt);
    ASSERT_TRUE(tx_b.send("hello"));
    EXPECT_EQ(sel.try_ready(), b);
    EXPECT_EQ(rx_b.try_recv(), "hello");
    { auto gone = std::move(tx_a); }  // a disconnected receiver is ready: recv answers at once
    EXPECT_EQ(sel.ready(), a);
    EXPECT_EQ(rx_a.try_recv().error(), engine::TryRecvError::Disconnected);
    // With nothing registered, no event could end the wait, so ready() returns at once.
    EXPECT_EQ(engine::Select{}.ready(), std::nullopt);
}

TEST(Select, ReadyReceiversAreServedInTurn) {
    auto [tx_a, rx_a] = engine::unbounded<int>();
    auto [tx_b, rx_b] = engine::unbounded<int>();
    auto [tx_c, rx_c] = engine::unbounded<int>();
    engine::Select sel;
    sel.recv(rx_a);
    sel.recv(rx_b);
    sel.recv(rx_c);
    // Eight picks take four of the six messages from each side, so the alternation cannot come
    // from one running dry. Favouring the lowest index would give six zeros first.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(tx_a.send(i));
        ASSERT_TRUE(tx_c.send(i));
    }
    std::vector<std::size_t> picks;
    for (int i = 0; i < 8; ++i) {
        auto idx = sel.ready();
        ASSERT_TRUE(idx);
        picks.push_back(*idx);
        ASSERT_TRUE(*idx == 0 ? rx_a.try_recv().has_value() : rx_c.try_recv().has_value());
    }
    EXPECT_EQ(picks, (std::vector<std::size_t>{0, 2, 0, 2, 0, 2, 0, 2}));
}

// tx_a stays alive and silent, since dropping it would make index 0 ready too and spoil the
// expected 1.
TEST(Select, BlockingWaitIsWokenBySendFromAnotherThread) {
    auto [tx_a, rx_a] = engine::unbounded<int>();
    auto [tx_b, rx_b] = engine::bounded<int>(1);
    engine::Select sel;
    sel.recv(rx_a);
    sel.recv(rx_b);
    std::jthread sender([tx_b = tx_b] mutable { EXPECT_TRUE(tx_b.send(42)); });
    EXPECT_EQ(sel.ready(), 1u);
    EXPECT_EQ(rx_b.try_recv(), 42);
    (void)tx_a;
}

}  // namespace
