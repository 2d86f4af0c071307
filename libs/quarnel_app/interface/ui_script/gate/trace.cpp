/*
 * Turns one frame's changed flags into a joined name list and writes it at most once a second per
 * feed. The free functions test the switch first, so with tracing off neither the registry nor its
 * lock is touched; the list form only wraps its inputs in a span and forwards.
 */
#include "quarnel_app/interface/ui_script/gate/trace.hpp"

#include <chrono>

#include <fmt/format.h>

#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::ui_script::gate {
namespace {

// Set and not exactly "0", as the gate's check switch.
constexpr GateSwitch FEED_GATE_TRACE{quarnel_app::switches::feed_gate_trace};

}  // namespace

std::string opened_by(std::span<const TraceInput> inputs) {
    std::string names;
    for (const TraceInput& input : inputs) {
        if (!input.changed) continue;
        if (!names.empty()) names += '+';
        names += input.name;
    }
    return names;
}

bool TraceRegistry::trace(std::string_view feed, std::span<const TraceInput> inputs, engine::Instant now,
                          std::FILE* out) {
    const std::string names = opened_by(inputs);
    if (names.empty()) return false;
    std::lock_guard lock(mutex_);
    const std::string key(feed);
    if (const auto it = last_.find(key); it != last_.end() && now - it->second < std::chrono::seconds(1))
        return false;
    // Stamped only when a line is written, so suppressed frames do not extend the wait: after a
    // line at 10.0 s, a call at 10.6 s is dropped and one at 11.0 s writes.
    last_[key] = now;
    const std::string line = fmt::format("[gate-trace] {}: open by {}\n", feed, names);
    std::fwrite(line.data(), 1, line.size(), out);
    return true;
}

TraceRegistry& trace_registry() {
    static TraceRegistry registry;
    return registry;
}

void trace(std::string_view feed, std::span<const TraceInput> inputs) {
    if (!FEED_GATE_TRACE.on()) return;
    trace_registry().trace(feed, inputs, engine::SteadyClock::now(), stderr);
}

void trace(std::string_view feed, std::initializer_list<TraceInput> inputs) {
    trace(feed, std::span<const TraceInput>(inputs.begin(), inputs.size()));
}

}  // namespace quarnel_app::ui_script::gate
