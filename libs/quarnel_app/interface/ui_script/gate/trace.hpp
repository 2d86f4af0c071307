// The feed gate's trace: with QUARNEL_FEED_GATE_TRACE on, a feed whose gate opens writes
// "[gate-trace] feed: open by a+b" to standard error, naming the inputs that changed in the feed's own
// order, at most once a second per feed. The instants of the feeds' last lines are kept process-wide
// behind one lock.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/time.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"

namespace quarnel_app::ui_script::gate {

// One input of a feed's change test; by convention the first is "vm_reset".
struct TraceInput {
    std::string_view name;
    bool changed = false;
};

// The inputs that changed, in list order, joined with "+"; empty when none did.
[[nodiscard]] std::string opened_by(std::span<const TraceInput> inputs);

// The last trace instant of every feed.
class TraceRegistry {
public:
    // Writes the feed's line to `out` when an input changed and the feed's last line is a second or
    // more before `now` (or there is none); the decision and the write happen under the lock. Whether
    // a line was written.
    bool trace(std::string_view feed, std::span<const TraceInput> inputs, engine::Instant now, std::FILE* out);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, engine::Instant> last_;
};

// The process-wide registry, created empty on first use.
[[nodiscard]] TraceRegistry& trace_registry();

// The trace of one feed's gate for this frame (nothing while the switch is off).
void trace(std::string_view feed, std::span<const TraceInput> inputs);
void trace(std::string_view feed, std::initializer_list<TraceInput> inputs);

}  // namespace quarnel_app::ui_script::gate
