// The two layout trace switches, QUARNEL_LAYOUT_TOUCH_TRACE (every move of the layout epoch) and
// QUARNEL_LAYOUT_DERIVE_TRACE (every time the ledger gives up naming). Each value reads
// "delay:count": no print before `delay` seconds have passed since the switch was first read, and
// at most `count` prints in all. The switches are process-wide and read once, on first use.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_ui::script::model::trace {

struct TraceSetting {
    double delay_secs = 0;
    uint32_t count = 0;
    bool operator==(const TraceSetting&) const = default;
};

// Reads "delay:count"; none (the switch is off) for anything else.
[[nodiscard]] std::optional<TraceSetting> parse_trace_setting(std::string_view text);

// An armed switch: its start, its delay and the prints it has left. take() is safe from any thread
// and never lets the prints exceed the count.
class TraceGate {
public:
    using Clock = std::chrono::steady_clock;
    TraceGate(TraceSetting setting, Clock::time_point start) noexcept;

    // True, spending one print, when the delay has passed at `now` and prints are left.
    bool take(Clock::time_point now) noexcept;

private:
    Clock::time_point start_;
    double delay_secs_;
    std::atomic<uint32_t> left_;
};

// Prints "[layout-touch] epoch=<epoch> at:" and a backtrace when the touch switch lets it.
void trace_epoch_bump(uint64_t epoch);
// Prints "[layout-derive] the ledger gave up naming, at:" and a backtrace when the derive switch lets it.
void trace_gave_up_naming();

}  // namespace quarnel_ui::script::model::trace
