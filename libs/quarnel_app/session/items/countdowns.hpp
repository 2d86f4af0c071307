// The marker of item entities and their timers: seven temporary-enchantment deadlines and a
// lifetime, with the whole-second rounding the interface shows.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quarnel_app::items {

using TimerClock = std::chrono::steady_clock;

inline constexpr uint32_t kEnchantSlots = 7;

// Marks an entity that stands for an item or bag, so world-visual systems leave it alone.
struct ItemObject {
    bool container = false;
};

struct Countdowns {
    std::array<std::optional<TimerClock::time_point>, kEnchantSlots> enchants{};
    std::optional<TimerClock::time_point> lifetime;

    // Slots 0–6; seconds ≤ 0 clear the slot. False (and nothing changed) for a slot past the seventh.
    bool set_enchant(uint32_t slot, int32_t seconds, TimerClock::time_point now);
    void set_lifetime(int32_t seconds, TimerClock::time_point now);

    // The exact milliseconds left in a slot, floored at 0; nothing for an empty or unknown slot.
    [[nodiscard]] std::optional<uint64_t> enchant_deadline_ms(uint32_t slot, TimerClock::time_point now) const;
    // The time left rounded down to whole seconds, in milliseconds; nothing when empty or at zero.
    [[nodiscard]] std::optional<uint64_t> enchant_remaining_display_ms(uint32_t slot, TimerClock::time_point now) const;
    [[nodiscard]] std::optional<uint64_t> lifetime_remaining_display_ms(TimerClock::time_point now) const;
    // Σ (whole seconds left + 1) over the timers with time left, lifetime first: changes whenever a
    // shown countdown steps by a second or a timer ends.
    [[nodiscard]] uint64_t steps(TimerClock::time_point now) const;

    bool operator==(const Countdowns&) const = default;
};

}  // namespace quarnel_app::items
