/*
 * Times script handler calls and turns the collected times into a text report. Each Lua state
 * keeps one record in its registry, put there by install. Fire::open finds it, pushes an entry for
 * nested time and notes the start; Fire::close hands the elapsed time to account, which pops that
 * entry and adds the call to its frame's slots. Timings must close in the reverse order of
 * opening, since the entries form a stack.
 */
#include "quarnel_ui/script/handler_prof.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/decimal_text.hpp"

namespace quarnel_ui::script::handler_prof {

std::atomic<bool> ARMED{false};

namespace handler_prof_detail {

constexpr const char* kRecordKey = "__quarnel_handler_prof";
constexpr size_t kShownRows = 12;

// Lua frees the userdata block itself, so only the destructor runs here; it releases the vector
// and the map the record owns.
int collect_record(lua_State* L) {
    static_cast<HandlerProf*>(lua_touserdata(L, 1))->~HandlerProf();
    return 0;
}

}  // namespace handler_prof_detail

namespace hpd = handler_prof_detail;

std::optional<float> parse_period(const char* text) {
    if (text == nullptr) return std::nullopt;
    const auto number = decimal_text(text);
    if (!number) return std::nullopt;
    const auto value = float(*number);
    // Written as a negation so that a value that is not a number is turned away along with 0 and
    // negatives. A number too small for a float has become 0 by now.
    if (!(value > 0)) return std::nullopt;
    return value;
}

std::optional<float> env_period() {
    static const std::optional<float> period = parse_period(std::getenv("QUARNEL_UI_HANDLERS"));
    return period;
}

Step install(lua_State* L) {
    const auto period = env_period();
    auto step = protect(L, [&](lua_State* S) {
        void* memory = lua_newuserdata(S, sizeof(HandlerProf));
        auto* prof = new (memory) HandlerProf();
        // The record is made even without a period, since profile_handlers can only switch on a
        // record that exists.
        prof->enabled = period.has_value();
        prof->period = period.value_or(0.0f);
        lua_createtable(S, 0, 1);
        lua_pushcfunction(S, &hpd::collect_record);
        lua_setfield(S, -2, "__gc");
        lua_setmetatable(S, -2);
        lua_setfield(S, LUA_REGISTRYINDEX, hpd::kRecordKey);
    });
    if (step && period) ARMED.store(true, std::memory_order_relaxed);
    return step;
}

HandlerProf* record(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, hpd::kRecordKey);
    auto* prof = lua_type(L, -1) == LUA_TUSERDATA ? static_cast<HandlerProf*>(lua_touserdata(L, -1)) : nullptr;
    // The pointer outlives the pop because the registry still refers to the userdata.
    lua_pop(L, 1);
    return prof;
}

uint64_t steady_now_ns() noexcept {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

Fire::Fire(Fire&& other) noexcept
    : prof_(other.prof_), frame_(other.frame_), handler_(other.handler_), start_ns_(other.start_ns_),
      active_(other.active_) {
    // Only the new object may account the call; two closes would pop two entries for one push.
    other.active_ = false;
}

Fire Fire::open(lua_State* L, ids::ScriptId frame, std::string_view handler) {
    Fire fire;
    HandlerProf* prof = record(L);
    if (prof == nullptr || !prof->enabled) return fire;
    prof->open_fires.push_back(0);
    fire.prof_ = prof;
    fire.frame_ = frame;
    fire.handler_ = handler;
    fire.active_ = true;
    // Read last, so the look-up and the push stay out of the measured time.
    fire.start_ns_ = prof->clock_ns ? prof->clock_ns() : steady_now_ns();
    return fire;
}

void Fire::close() noexcept {
    if (!active_) return;
    active_ = false;
    // No Lua here: this also runs while a raised Lua error unwinds through the handler call.
    const uint64_t now = prof_->clock_ns ? prof_->clock_ns() : steady_now_ns();
    try {
        account(*prof_, frame_, handler_, now > start_ns_ ? now - start_ns_ : 0);
    } catch (const std::bad_alloc&) {
        // Out of memory for the slot: the call goes unaccounted rather than ending the process.
    }
}

// The nesting entries are settled before the slots are touched, so they stay balanced when storing
// a slot runs out of memory. Example: an outer call of 100 ns holds an inner one of 30 ns. The
// inner pops 0, adds 30 to the outer's entry and gets self 30; the outer pops 30, raises nested by
// 1 and gets self 70.
void account(HandlerProf& prof, ids::ScriptId frame, std::string_view handler, uint64_t total_ns) {
    uint64_t child = 0;
    // The list can be empty when profile_handlers cleared it during the call; the whole time then
    // counts as the call's own.
    if (!prof.open_fires.empty()) {
        child = prof.open_fires.back();
        prof.open_fires.pop_back();
    }
    if (!prof.open_fires.empty()) prof.open_fires.back() += total_ns;
    uint64_t self = total_ns;
    if (child != 0) {
        ++prof.nested;
        self = child > total_ns ? 0 : total_ns - child;
    }
    auto& slots = prof.by_frame[frame];
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.handler == handler; });
    if (slot == slots.end()) {
        slots.push_back(Slot{std::string(handler), total_ns, self, 1});
    } else {
        ++slot->calls;
        slot->total_ns += total_ns;
        slot->self_ns += self;
    }
}

void sort_rows(std::vector<HandlerRow>& rows) { collect::sort_handler_rows(rows); }

std::string format_report(std::span<const HandlerRow> rows, float elapsed, uint32_t frames, uint32_t nested) {
    // With no frames the divisor is 1, so the columns show plain totals.
    const double per = frames == 0 ? 1.0 : double(frames);
    double self_sum = 0;
    for (const auto& row : rows) self_sum += row.self_us;
    std::string out = fmt::format("[ui-handlers] {:.2f}s \u00b7 {} frames \u00b7 {} handlers \u00b7 self {:.1f} us/f \u00b7 nested {}\n",
                                  elapsed, frames, rows.size(), self_sum / per, nested);

    std::vector<std::pair<std::string_view, double>> groups;
    for (const auto& row : rows) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == row.handler; });
        if (group == groups.end()) groups.emplace_back(row.handler, row.self_us);
        else group->second += row.self_us;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    out += "[ui-handlers] by script: ";
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) out += "  ";
        out += fmt::format("{} {:.1f}", groups[i].first, groups[i].second / per);
    }
    out += "\n[ui-handlers]   self/f  total/f  calls/f  handler\n";
    // Rows are shown in the order given, so callers sort first. 15 rows print 12 and then "3 more"
    // with the summed self time of the last three.
    const size_t shown = std::min(rows.size(), hpd::kShownRows);
    for (size_t i = 0; i < shown; ++i) {
        const auto& row = rows[i];
        out += fmt::format("[ui-handlers] {:8.1f} {:8.1f} {:8.2f}  {}:{}\n", row.self_us / per, row.total_us / per,
                           double(row.calls) / per, row.label, row.handler);
    }
    if (rows.size() > shown) {
        double rest = 0;
        for (size_t i = shown; i < rows.size(); ++i) rest += rows[i].self_us;
        // The 20 blanks span the two unused columns and their gaps: 1 + 8 + 1 + 8 + 2.
        out += fmt::format("[ui-handlers] {:8.1f}{:20}\u2026 {} more\n", rest / per, "", rows.size() - shown);
    }
    return out;
}

void print_report(std::span<const HandlerRow> rows, float elapsed, uint32_t frames, uint32_t nested, std::FILE* out) {
    const std::string text = format_report(rows, elapsed, frames, nested);
    (void)std::fwrite(text.data(), 1, text.size(), out);
    (void)std::fflush(out);
}

}  // namespace quarnel_ui::script::handler_prof
