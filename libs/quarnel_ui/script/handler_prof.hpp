// The handler profiler: an optional timer of the interface's script handlers. Switched on by
// QUARNEL_UI_HANDLERS (the report period in seconds) or by the game side, it times every handler
// call the event dispatch makes, attributes the time to the frame and handler name, separates a
// call's own time from the handler calls nested inside it, and every period writes a compact
// report to the error output. Main thread only, like the Lua state it lives in.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script {
class UiScript;
}  // namespace quarnel_ui::script

namespace quarnel_ui::script::handler_prof {

// Set once any host profiles; never cleared. The dispatch tests only this before opening a Fire,
// so a process that never profiles pays nothing per handler call.
extern std::atomic<bool> ARMED;
inline bool profiling_armed() noexcept { return ARMED.load(std::memory_order_relaxed); }

// The accumulated cost of one handler of one frame.
struct Slot {
    std::string handler;
    uint64_t total_ns = 0;  // whole calls
    uint64_t self_ns = 0;   // minus the timed calls nested inside them
    uint32_t calls = 0;
    bool operator==(const Slot&) const = default;
};

// The profiler's record, one per Lua state.
struct HandlerProf {
    bool enabled = false;
    float period = 0;   // seconds; 0: no periodic report
    float elapsed = 0;  // frame time of the current window
    uint32_t frames = 0;
    uint32_t nested = 0;  // timed calls of the window during which other timed calls ran
    // One entry per timed call in progress, innermost last: nanoseconds of the timed calls nested
    // inside it so far.
    std::vector<uint64_t> open_fires;
    std::unordered_map<ids::ScriptId, std::vector<Slot>> by_frame;
    // The clock timing the calls, in nanoseconds; none: the steady clock. Tests put a fake here.
    uint64_t (*clock_ns)() = nullptr;
};

// The steady clock's reading in nanoseconds.
uint64_t steady_now_ns() noexcept;

// A period as QUARNEL_UI_HANDLERS spells it: a number above 0, else none (also for no text).
std::optional<float> parse_period(const char* text);
// The QUARNEL_UI_HANDLERS period when it is set to a number above 0; read once per process.
std::optional<float> env_period();

// Gives the state its record, enabled from env_period, and arms the process when it is on.
Step install(lua_State* L);
// The state's record, or nullptr when it has none.
HandlerProf* record(lua_State* L);

// The timing of one handler call, closed when the call returned (whatever its outcome). Active
// only when the state's record exists and is enabled.
class Fire {
public:
    static Fire open(lua_State* L, ids::ScriptId frame, std::string_view handler);
    // Closes the timing when the scope is left without close(), by a raised Lua error too.
    ~Fire() { close(); }
    Fire() = default;
    Fire(Fire&& other) noexcept;
    Fire(const Fire&) = delete;
    Fire& operator=(const Fire&) = delete;
    Fire& operator=(Fire&&) = delete;
    // Accounts the call now; later closes do nothing. The handler name given to open() must
    // still be alive.
    void close() noexcept;
    bool active() const noexcept { return active_; }

private:
    HandlerProf* prof_ = nullptr;  // lives as long as the Lua state
    ids::ScriptId frame_ = 0;
    std::string_view handler_;
    uint64_t start_ns_ = 0;
    bool active_ = false;
};

// Accounts a finished timed call of `total_ns` to the record (the closing step of a Fire).
void account(HandlerProf& prof, ids::ScriptId frame, std::string_view handler, uint64_t total_ns);

// One report row.
struct HandlerRow {
    std::string label;
    std::string handler;
    double self_us = 0;
    double total_us = 0;
    uint32_t calls = 0;
    bool operator==(const HandlerRow&) const = default;
};

// Sorts rows by self time descending, then label, then handler (stable; the frame-list collectors'
// sort, collect::sort_handler_rows, is the one implementation).
void sort_rows(std::vector<HandlerRow>& rows);

// The report text, every line "[ui-handlers] ..." ended by a line feed.
std::string format_report(std::span<const HandlerRow> rows, float elapsed, uint32_t frames, uint32_t nested);
// Writes the report to the error output (or `out`); a failed write is ignored.
void print_report(std::span<const HandlerRow> rows, float elapsed, uint32_t frames, uint32_t nested,
                  std::FILE* out = stderr);

// The once-per-frame window step: counts the frame, and when the period has passed prints the
// report and starts a new window. Nothing unless armed and the record is enabled.
void step_window(UiScript& host, float frame_seconds, std::FILE* out = stderr);

}  // namespace quarnel_ui::script::handler_prof
