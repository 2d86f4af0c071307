/*
 * Turns second counts into deadlines on a steady clock and parks enchantment times until their
 * item is there to take them. Callers pass in the current time, and both `queue` and `take` drop
 * overdue entries before doing their own work.
 */
#include "quarnel_app/net/item_timers.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace quarnel_app::net::objects {

namespace ev = quarnel_protocol::events;
namespace items = quarnel_protocol::messages::items;
using ev::SessionEvent;
using K = ev::SessionEventKind;

bool ItemCountdowns::set_enchant(uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    if (slot >= kEnchantSlots) return false;
    enchant[slot] = seconds < 1 ? std::nullopt : std::optional(now + std::chrono::seconds(seconds));
    return true;
}

void ItemCountdowns::set_lifetime(int32_t seconds, TimerClock::time_point now) {
    lifetime = seconds < 1 ? std::nullopt : std::optional(now + std::chrono::seconds(seconds));
}

// Looking at the front is enough because entries are appended in time order, which needs callers'
// times not to run backwards. An entry queued at second 10 is gone at second 40.
void PendingEnchantTimes::expire(TimerClock::time_point now) {
    while (!entries.empty() && now - entries.front().queued_at >= kExpiry) entries.pop_front();
}

void PendingEnchantTimes::queue(uint64_t item, uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    expire(now);
    // At 256 entries the oldest gives way, whichever item it belongs to.
    if (entries.size() >= kCapacity) entries.pop_front();
    entries.push_back({item, slot, seconds, now});
}

std::vector<PendingEnchantTimes::Entry> PendingEnchantTimes::take(uint64_t item, TimerClock::time_point now) {
    expire(now);
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.item == item) out.push_back(e);
    // Removed after copying, so a second take finds nothing.
    std::erase_if(entries, [&](const Entry& e) { return e.item == item; });
    return out;
}

}  // namespace quarnel_app::net::objects
