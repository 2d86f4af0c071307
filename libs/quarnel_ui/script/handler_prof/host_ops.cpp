// The game side's handler profiler: switching it, its rows and labels, and the window step the
// host's tick ends with.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::handler_prof {

void step_window(UiScript& host, float frame_seconds, std::FILE* out) {
    if (!profiling_armed()) return;
    HandlerProf* prof = record(host.lua());
    if (prof == nullptr || !prof->enabled) return;
    ++prof->frames;
    // A frame time that is negative or not a number would hold the window open for good.
    if (std::isfinite(frame_seconds) && frame_seconds > 0) prof->elapsed += frame_seconds;
    // A period of 0 never reports, so the window keeps growing until profile_handlers restarts it.
    // With a period of 2 s and frames of 0.75 s, the third frame reaches 2.25 s and prints a
    // report over 3 frames.
    if (!(prof->period > 0 && prof->elapsed >= prof->period)) return;
    const auto rows = host.handler_profile();
    print_report(rows, prof->elapsed, prof->frames, prof->nested, out);
    // Reset only after the rows are built, because they come from by_frame. The overshoot is
    // dropped, not carried over, and open_fires is left alone because calls in progress still need
    // their entries.
    prof->elapsed = 0;
    prof->frames = 0;
    prof->nested = 0;
    prof->by_frame.clear();
}

}  // namespace quarnel_ui::script::handler_prof

namespace quarnel_ui::script {

void UiScript::profile_handlers(bool on, float period) {
    // Switching off leaves ARMED set, as another state may still be profiling; the record's own
    // enabled flag then stops new timings.
    if (on) handler_prof::ARMED.store(true, std::memory_order_relaxed);
    handler_prof::HandlerProf* prof = handler_prof::record(lua());
    if (prof == nullptr) return;
    prof->enabled = on;
    prof->period = period;
    prof->elapsed = 0;
    prof->frames = 0;
    prof->nested = 0;
    // A call timed across the switch still closes later; account accepts the empty list.
    prof->open_fires.clear();
    prof->by_frame.clear();
}

std::vector<handler_prof::HandlerRow> UiScript::handler_profile() const {
    std::vector<handler_prof::HandlerRow> rows;
    const handler_prof::HandlerProf* prof = handler_prof::record(lua());
    if (prof == nullptr) return rows;
    // Frames in id order, so rows equal in every sort key still come out the same every run.
    std::vector<ids::ScriptId> frames;
    frames.reserve(prof->by_frame.size());
    for (const auto& entry : prof->by_frame) frames.push_back(entry.first);
    std::sort(frames.begin(), frames.end());
    for (const ids::ScriptId frame : frames) {
        for (const auto& slot : prof->by_frame.at(frame)) {
            // Slots hold nanoseconds and rows microseconds: 1500 becomes 1.5.
            rows.push_back(handler_prof::HandlerRow{handler_label(frame, slot.handler), slot.handler,
                                                    double(slot.self_ns) / 1000.0, double(slot.total_ns) / 1000.0,
                                                    slot.calls});
        }
    }
    handler_prof::sort_rows(rows);
    return rows;
}

uint32_t UiScript::handler_profile_frames() const {
    const handler_prof::HandlerProf* prof = handler_prof::record(lua());
    return prof == nullptr ? 0 : prof->frames;
}

// Tries three labels in turn: the frame's name in the model, the source and line where the handler
// function was defined, and last the id, as in "#42". A failed look-up is no error for the caller;
// it only leads to the next choice.
std::string UiScript::handler_label(uint32_t frame, std::string_view handler) const {
    lua_State* L = lua();
    {
        // The braces end the borrow before the Lua look-ups begin.
        const auto model = model::host_borrow(lua());
        if (const auto handle = model->frames_by_id.get(frame)) {
            if (const auto* record = model->arena.frame(*handle); record != nullptr && record->name) return *record->name;
        }
    }
    // Protected: the look-ups may allocate, and the game side calls this outside any Lua call.
    std::optional<std::string> located;
    const Step looked = protect(L, [&](lua_State* S) {
        luaL_checkstack(S, 4, "handler label");
        lua_getfield(S, LUA_REGISTRYINDEX, object::scripts_key);
        if (lua_type(S, -1) != LUA_TTABLE) return;
        // Raw access here and below, so no metamethod of these tables can run.
        lua_rawgeti(S, -1, int(frame));
        if (lua_type(S, -1) != LUA_TTABLE) return;
        lua_pushlstring(S, handler.data(), handler.size());
        lua_rawget(S, -2);
        if (lua_type(S, -1) != LUA_TFUNCTION) return;
        lua_Debug info{};
        // The ">" form takes the function off the stack. A C function reports line -1 and a main
        // chunk 0, so both fall through to the id.
        if (lua_getinfo(S, ">S", &info) != 0 && info.linedefined > 0) {
            stdlib::StackLevel level;
            if (info.source) level.source = info.source;
            if (info.short_src[0] != '\0') level.short_source = info.short_src;
            located = fmt::format("{}:{}", stdlib::short_source(level), info.linedefined);
        }
    });
    if (looked && located) return std::move(*located);
    return fmt::format("#{}", frame);
}

}  // namespace quarnel_ui::script
