/*
 * Prints rate-limited backtraces to stderr when the layout epoch moves or the ledger gives up
 * naming. Each trace function first asks its own process-wide switch, which parses its environment
 * value into a gate and then lets the gate decide. A switch that is off stays cheap, because it
 * remembers the environment generation in which it was read as off and returns before locking.
 */
#include "quarnel_ui/script/model/trace.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/switches.hpp"

namespace quarnel_ui::script::model::trace {

namespace {

std::string_view trim_layout_trace_text(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A switch read once per process (again only after the environment seam changed, for tests).
class LayoutTraceSwitch {
public:
    // The variable is kept by reference, so it must outlive the switch.
    explicit constexpr LayoutTraceSwitch(const engine::env::Switch& variable) noexcept : variable_(variable) {}

    bool take() {
        // The common case, a switch that is off, costs two atomic loads and no lock.
        if (off_generation_.load(std::memory_order_acquire) == engine::env::generation()) return false;
        // The lock is held until the gate has answered, since a thread that sees a new generation
        // replaces the gate.
        std::lock_guard lock(mutex_);
        const auto generation = engine::env::generation();
        if (!read_ || generation_ != generation) {
            read_ = true;
            generation_ = generation;
            // Dropping the old gate first means that a value now missing or malformed turns the
            // switch off, and a valid one starts with a fresh delay and count.
            gate_.reset();
            if (const auto value = variable_.var())
                if (const auto setting = parse_trace_setting(*value))
                    gate_ = std::make_unique<TraceGate>(*setting, TraceGate::Clock::now());
            off_generation_.store(gate_ ? 0 : generation, std::memory_order_release);
        }
        return gate_ && gate_->take(TraceGate::Clock::now());
    }

private:
    const engine::env::Switch& variable_;
    std::mutex mutex_;
    bool read_ = false;
    uint64_t generation_ = 0;
    std::unique_ptr<TraceGate> gate_;
    std::atomic<uint64_t> off_generation_{0};  // the environment generation it was read off in
};

LayoutTraceSwitch layout_touch_trace_switch{quarnel_ui::switches::layout_touch_trace};
LayoutTraceSwitch layout_derive_trace_switch{quarnel_ui::switches::layout_derive_trace};

void print_layout_trace_backtrace() {
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    // backtrace_symbols_fd writes to the descriptor past stdio's buffer, so the heading must be
    // flushed first to stay above the frames.
    std::fflush(stderr);
    ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace

std::optional<TraceSetting> parse_trace_setting(std::string_view text) {
    // The first colon splits the text, so "1:2:3" leaves "2:3" as the count and is refused.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto delay_text = trim_layout_trace_text(text.substr(0, colon));
    auto count_text = trim_layout_trace_text(text.substr(colon + 1));

    TraceSetting setting;
    const auto delay = decimal_text(delay_text);
    if (!delay) return std::nullopt;
    setting.delay_secs = *delay;

    // from_chars takes no plus sign, so one is removed here: "+3" reads as 3, while "+" and "++3"
    // are refused.
    if (!count_text.empty() && count_text.front() == '+') count_text.remove_prefix(1);
    if (count_text.empty()) return std::nullopt;
    const auto count_end = count_text.data() + count_text.size();
    for (const char c : count_text)
        if (c < '0' || c > '9') return std::nullopt;
    const auto [count_at, count_error] = std::from_chars(count_text.data(), count_end, setting.count);
    // A count above 4294967295 does not fit and turns the switch off rather than being clamped.
    if (count_error != std::errc{} || count_at != count_end) return std::nullopt;
    return setting;
}

TraceGate::TraceGate(TraceSetting setting, Clock::time_point start) noexcept
    : start_(start), delay_secs_(setting.delay_secs), left_(setting.count) {}

bool TraceGate::take(Clock::time_point now) noexcept {
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Written as a negated comparison so that a NaN delay keeps the gate shut.
    if (!(elapsed >= delay_secs_)) return false;
    uint32_t left = left_.load(std::memory_order_relaxed);
    while (left > 0) {
        // A failed exchange reloads `left`, so the loop retries with the current count and stops
        // at 0 without wrapping below it.
        if (left_.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

void trace_epoch_bump(uint64_t epoch) {
    if (!layout_touch_trace_switch.take()) return;
    std::fprintf(stderr, "[layout-touch] epoch=%llu at:\n", static_cast<unsigned long long>(epoch));
    print_layout_trace_backtrace();
}

void trace_gave_up_naming() {
    if (!layout_derive_trace_switch.take()) return;
    std::fputs("[layout-derive] the ledger gave up naming, at:\n", stderr);
    print_layout_trace_backtrace();
}

}  // namespace quarnel_ui::script::model::trace
