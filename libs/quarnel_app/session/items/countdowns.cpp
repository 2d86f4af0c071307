/*
 * Stores item timers as absolute points on the steady clock and derives the rest on demand, so
 * nothing has to be counted down as time passes. The setters go through deadline; the readers go
 * through left_ms, whose result display_ms and step round in different ways.
 */
#include "quarnel_app/session/items/countdowns.hpp"

namespace quarnel_app::items {

namespace detail {

std::optional<TimerClock::time_point> deadline(int32_t seconds, TimerClock::time_point now) {
    if (seconds <= 0) return std::nullopt;
    return now + std::chrono::seconds(seconds);
}

// Three answers: nothing without a timer, 0 once the deadline is reached, else the time left cut
// to whole milliseconds.
std::optional<uint64_t> left_ms(const std::optional<TimerClock::time_point>& deadline, TimerClock::time_point now) {
    if (!deadline) return std::nullopt;
    if (*deadline <= now) return 0;
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now).count());
}

std::optional<uint64_t> display_ms(const std::optional<TimerClock::time_point>& deadline, TimerClock::time_point now) {
    const auto ms = left_ms(deadline, now);
    if (!ms || *ms == 0) return std::nullopt;
    // With 2500 ms left this gives 2000; with 999 ms left it gives 0, which is still a value,
    // unlike the empty answer for an ended timer.
    return *ms / 1000 * 1000;
}

uint64_t step(const std::optional<TimerClock::time_point>& deadline, TimerClock::time_point now) {
    const auto ms = left_ms(deadline, now);
    // The extra 1 tells the last second from the end: 2500 ms counts 3, 999 ms counts 1, an ended
    // or missing timer 0.
    return ms && *ms > 0 ? *ms / 1000 + 1 : 0;
}

}  // namespace detail

bool Countdowns::set_enchant(uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    if (slot >= kEnchantSlots) return false;
    enchants[slot] = detail::deadline(seconds, now);
    return true;
}

void Countdowns::set_lifetime(int32_t seconds, TimerClock::time_point now) { lifetime = detail::deadline(seconds, now); }

std::optional<uint64_t> Countdowns::enchant_deadline_ms(uint32_t slot, TimerClock::time_point now) const {
    if (slot >= kEnchantSlots) return std::nullopt;
    return detail::left_ms(enchants[slot], now);
}

std::optional<uint64_t> Countdowns::enchant_remaining_display_ms(uint32_t slot, TimerClock::time_point now) const {
    if (slot >= kEnchantSlots) return std::nullopt;
    return detail::display_ms(enchants[slot], now);
}

std::optional<uint64_t> Countdowns::lifetime_remaining_display_ms(TimerClock::time_point now) const {
    return detail::display_ms(lifetime, now);
}

uint64_t Countdowns::steps(TimerClock::time_point now) const {
    uint64_t sum = detail::step(lifetime, now);
    for (const auto& e : enchants) sum += detail::step(e, now);
    return sum;
}

}  // namespace quarnel_app::items
