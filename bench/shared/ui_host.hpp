// What the interface script benchmarks share: a script host on the 1024x768 screen they run on,
// its text measured by the benchmark's own stand-in, that has run the benchmark's set-up chunk; and
// the timed call of a Lua loop in it.
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"

namespace bench_ui_host {

// Six units per byte and twelve per line, caret stops every six units: enough for the measure pass
// to store sizes.
class FixedAdvanceMeasure final : public quarnel_ui::script::measure::TextMeasure {
public:
    quarnel_ui::script::measure::TextSize measure(const quarnel_ui::script::types::MeasureRequest& request) override {
        const float width = 6.0f * float(request.text.size());
        return {width, 12.0f, width};
    }
    quarnel_ui::script::measure::EditBoxAdvances editbox_advances(
        const quarnel_ui::script::types::EditBoxAdvanceRequest& request) override {
        quarnel_ui::script::measure::EditBoxAdvances out;
        out.advances.reserve(request.text.size() + 1);
        for (size_t i = 0; i <= request.text.size(); ++i) out.advances.push_back(6.0f * float(i));
        out.row_starts.push_back(0);
        return out;
    }
};

// The host, or none with the benchmark skipped when it cannot be made or the set-up fails.
inline std::optional<quarnel_ui::script::UiScript> make_measured_host(
    benchmark::State& state, std::string_view setup, std::shared_ptr<quarnel_ui::script::measure::TextMeasure> measurer) {
    auto host = quarnel_ui::script::UiScript::create();
    if (!host) {
        state.SkipWithError(("host: " + host.error().message).c_str());
        return std::nullopt;
    }
    host->set_screen_size(1024, 768);
    host->set_text_measurer(std::move(measurer));
    if (auto ran = host->run(setup); !ran) {
        state.SkipWithError(("setup: " + ran.error().message).c_str());
        return std::nullopt;
    }
    return std::move(*host);
}

// Runs a chunk in the host; false with the benchmark skipped when it fails.
inline bool run_or_skip(benchmark::State& state, quarnel_ui::script::UiScript& host, const std::string& source) {
    if (auto ran = host.run(source); !ran) {
        state.SkipWithError(ran.error().message.c_str());
        return false;
    }
    return true;
}

// Seconds for one call of the global Lua function `name` with `count` as its argument; none with the
// benchmark skipped when the call raises an error.
inline std::optional<double> timed_call(benchmark::State& state, lua_State* L, const char* name, int count) {
    quarnel_ui::script::host::LuaEntry entry(L);
    lua_getglobal(L, name);
    lua_pushinteger(L, count);
    const auto start = std::chrono::steady_clock::now();
    if (lua_pcall(L, 1, 0, 0) != 0) {
        state.SkipWithError(fmt::format("{}: {}", name, lua_tostring(L, -1)).c_str());
        lua_pop(L, 1);
        return std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_ui_host
