// The timers of held items: seven enchantment deadlines and a lifetime, and the enchantment times
// that arrive before their item does.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace quarnel_app::net::objects {

using TimerClock = std::chrono::steady_clock;

inline constexpr uint32_t kEnchantSlots = 7;

// Marks an item or bag entity.
struct ItemObject {
    bool container = false;
};

struct ItemCountdowns {
    std::array<std::optional<TimerClock::time_point>, kEnchantSlots> enchant{};
    std::optional<TimerClock::time_point> lifetime;

    // Slots 0–6; a time below one second clears the slot. False for a slot past the seventh.
    bool set_enchant(uint32_t slot, int32_t seconds, TimerClock::time_point now);
    void set_lifetime(int32_t seconds, TimerClock::time_point now);
};

// Enchantment times for items not created yet. The server may name items that never arrive, so
// the queue is bounded and its entries expire.
struct PendingEnchantTimes {
    static constexpr size_t kCapacity = 256;
    static constexpr std::chrono::seconds kExpiry{30};

    struct Entry {
        uint64_t item = 0;
        uint32_t slot = 0;
        int32_t seconds = 0;
        TimerClock::time_point queued_at;
    };
    std::deque<Entry> entries;

    void queue(uint64_t item, uint32_t slot, int32_t seconds, TimerClock::time_point now);
    // Takes the item's unexpired times, in queue order.
    std::vector<Entry> take(uint64_t item, TimerClock::time_point now);

private:
    void expire(TimerClock::time_point now);
};

}  // namespace quarnel_app::net::objects
