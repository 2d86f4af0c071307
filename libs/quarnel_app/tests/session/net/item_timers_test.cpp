/*
 * Covers item countdowns: an enchant time that arrives before its item waits in the Items queue,
 * and the item's creation moves it into a Countdowns component on the new entity. The first test
 * drives the queue and the component directly with chosen time points, the second sends events
 * through handlers::dispatch in a world with NetPlugin. The last test pins the range of values
 * that server_scale lets through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace session_net_item_timers_test_file {

namespace {

using namespace quarnel_app::net;
using quarnel_app::items::Countdowns;
using quarnel_app::items::Items;
using quarnel_app::items::TimerClock;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace items = quarnel_protocol::messages::items;
using K = ev::SessionEventKind;
const TimerClock::time_point kTimerStart = TimerClock::time_point(500s);

TEST(ItemTimers, PendingQueueIsBoundedAndExpires) {
    Items q;
    q.queue_enchant_time(1, 0, 60, kTimerStart);
    q.queue_enchant_time(2, 3, 60, kTimerStart + 10s);
    q.queue_enchant_time(1, 6, 90, kTimerStart + 20s);
    // At expiry + 1s the entry for slot 0 is 1s too old, while slot 6, queued 20s later, has 19s
    // left. This take must also discard the expired entry, or the queue would not be empty below.
    EXPECT_EQ(q.take_enchant_times(1, kTimerStart + Items::kEnchantExpiry + 1s),
              (std::vector<std::pair<uint32_t, int32_t>>{{6, 90}}))
        << "the first entry expired";
    EXPECT_EQ(q.take_enchant_times(2, kTimerStart + 15s).size(), 1u);
    EXPECT_TRUE(q.enchant_queue.empty());
    // The entries share one time, so only the bound can evict: of capacity + 10 items the first
    // ten, 0 to 9, are pushed out.
    for (uint64_t i = 0; i < Items::kEnchantCapacity + 10; ++i) q.queue_enchant_time(i, 0, 5, kTimerStart);
    EXPECT_EQ(q.enchant_queue.size(), Items::kEnchantCapacity);
    EXPECT_TRUE(q.take_enchant_times(0, kTimerStart).empty()) << "the oldest gave way";

    Countdowns c;
    EXPECT_TRUE(c.set_enchant(6, 10, kTimerStart));
    EXPECT_FALSE(c.set_enchant(7, 10, kTimerStart));
    EXPECT_EQ(c.enchants[6], kTimerStart + 10s);
    // A duration of 0 clears the slot and still returns true; false is the answer to slot 7, one
    // past the last valid index.
    EXPECT_TRUE(c.set_enchant(6, 0, kTimerStart));
    EXPECT_FALSE(c.enchants[6]);
    c.set_lifetime(-5, kTimerStart);
    EXPECT_FALSE(c.lifetime);
}

TEST(ItemTimers, EnchantTimeBeforeTheItemIsAppliedOnCreation) {
    engine::App app;
    app.add_plugin(NetPlugin(false));
    engine::World& w = app.world();
    auto send = [&](ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        handlers::dispatch(w, std::move(v));
    };
    constexpr uint64_t kItem = 0x4000000000000011ull;
    send({K::ItemEnchantTime, items::ItemEnchantTime{kItem, 2, 100}});
    EXPECT_TRUE(w.res<Items>()->enchant_queue.empty()) << "no player to queue on";
    const auto me = w.spawn(Guid{7});
    w.res_mut<GuidIndex>()->map[7] = me;
    w.res_mut<SelfGuid>()->guid = 7;
    send({K::ItemEnchantTime, items::ItemEnchantTime{kItem, 2, 100}});
    // The queue accepts slot 9 although Countdowns refuses even 7, so creation has to drain this
    // entry without applying it.
    send({K::ItemEnchantTime, items::ItemEnchantTime{kItem, 9, 100}});
    ASSERT_EQ(w.res<Items>()->enchant_queue.size(), 2u);
    send({K::ItemCreate, ev::ItemCreate{kItem, {}, false}});
    const auto item = *w.res<GuidIndex>()->find(kItem);
    const auto* timers = w.get<Countdowns>(item);
    ASSERT_TRUE(timers);
    EXPECT_TRUE(timers->enchants[2]);
    EXPECT_TRUE(w.res<Items>()->enchant_queue.empty());
    send({K::ItemTime, items::ItemTime{kItem, 30}});
    EXPECT_TRUE(w.get<Countdowns>(item)->lifetime);
}

TEST(ServerScale, OnlyFinitePositiveAndBounded) {
    const float inf = std::numeric_limits<float>::infinity();
    // 100.5 falls back to 1 instead of being clamped to 100, and 100 itself is still accepted.
    for (float bad : {0.0f, -1.0f, std::nanf(""), inf, -inf, 1e30f, 100.5f}) EXPECT_EQ(server_scale(bad), 1.0f) << bad;
    for (float good : {0.01f, 1.0f, 2.5f, 100.0f}) EXPECT_EQ(server_scale(good), good);
}

}  // namespace
}  // namespace session_net_item_timers_test_file
