// The frame object model as scripts drive it, in a fully installed interface state:
// - GetWidth and SetPoint on a frame beside a plain Lua method call on the same wrapper, all three
//   timed in the same iterations so that each reads as a ratio to the plain call;
// - 2,000 CreateFrame calls into a fresh state;
// - one raise of a top-level frame covered by another among 1,000 frames of its strata (two
//   top-level frames that overlap take turns, so every raise finds itself covered and moves).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"

namespace frame_objects_bench {

using quarnel_ui::script::UiScript;

constexpr int kCallsPerRound = 1000;

std::optional<UiScript> make_host(benchmark::State& state, std::string_view setup) {
    auto host = UiScript::create();
    if (!host) {
        state.SkipWithError(("host: " + host.error().message).c_str());
        return std::nullopt;
    }
    if (auto ran = host->run(setup); !ran) {
        state.SkipWithError(("setup: " + ran.error().message).c_str());
        return std::nullopt;
    }
    return std::move(*host);
}

// Calls the global function `name` with one number; false (with the error shown) when it failed.
bool call_global(benchmark::State& state, lua_State* L, const char* name, lua_Number argument) {
    quarnel_ui::script::host::LuaEntry entry(L);
    lua_getglobal(L, name);
    lua_pushnumber(L, argument);
    if (lua_pcall(L, 1, 0, 0) == 0) return true;
    state.SkipWithError((std::string(name) + ": " + lua_tostring(L, -1)).c_str());
    lua_pop(L, 1);
    return false;
}

constexpr std::string_view kCallSetup = R"lua(
Target = CreateFrame("Frame", "BenchTarget")
Target:SetWidth(300) Target:SetHeight(200)
Target:SetPoint("CENTER", nil, "CENTER", 0, 0)
Panel = CreateFrame("Frame", "BenchPanel", Target)
Panel:SetWidth(120) Panel:SetHeight(40)
Panel:SetPoint("TOPLEFT", Target, "TOPLEFT", 8, -8)
Panel.plain = function(self) return 0 end
function bench_plain(n) local f = Panel for i = 1, n do f:plain() end end
function bench_width(n) local f = Panel for i = 1, n do f:GetWidth() end end
function bench_point(n) local f, t = Panel, Target for i = 1, n do f:SetPoint("TOPLEFT", t, "TOPLEFT", 8, -8) end end
)lua";

void BM_MethodCallsOverPlainCall(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto host = make_host(state, kCallSetup);
    if (!host) return;
    lua_State* L = host->lua();
    Clock::duration plain{}, width{}, point{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!call_global(state, L, "bench_plain", kCallsPerRound)) return;
        const auto t1 = Clock::now();
        if (!call_global(state, L, "bench_width", kCallsPerRound)) return;
        const auto t2 = Clock::now();
        if (!call_global(state, L, "bench_point", kCallsPerRound)) return;
        const auto t3 = Clock::now();
        plain += t1 - t0;
        width += t2 - t1;
        point += t3 - t2;
    }
    const double calls = double(state.iterations()) * kCallsPerRound;
    const auto ns = [&](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() / calls; };
    state.counters["plain_ns"] = ns(plain);
    state.counters["getwidth_ns"] = ns(width);
    state.counters["setpoint_ns"] = ns(point);
    state.counters["getwidth_over_plain"] = double(width.count()) / double(plain.count());
    state.counters["setpoint_over_plain"] = double(point.count()) / double(plain.count());
}

constexpr std::string_view kCreateSetup = R"lua(
Root = CreateFrame("Frame", "BenchRoot")
function bench_create(n) local root = Root for i = 1, n do CreateFrame("Frame", nil, root) end end
)lua";

// Every round starts from a fresh state: frames live as long as their state.
void BM_CreateFrame2000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto host = make_host(state, kCreateSetup);
        if (!host) return;
        state.ResumeTiming();
        if (!call_global(state, host->lua(), "bench_create", 2000)) return;
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = 2000;
}

constexpr std::string_view kRaiseSetup = R"lua(
for i = 0, 999 do
  local f = CreateFrame("Frame")
  f:SetWidth(48) f:SetHeight(24)
  f:SetPoint("TOPLEFT", nil, "TOPLEFT", (i - math.floor(i / 20) * 20) * 50, -math.floor(i / 20) * 15)
  f:SetFrameLevel((i - math.floor(i / 9) * 9))
end
A = CreateFrame("Frame", "BenchA") A:SetToplevel(1)
A:SetWidth(400) A:SetHeight(300) A:SetPoint("TOPLEFT", nil, "TOPLEFT", 100, -100)
B = CreateFrame("Frame", "BenchB") B:SetToplevel(1)
B:SetWidth(400) B:SetHeight(300) B:SetPoint("TOPLEFT", nil, "TOPLEFT", 300, -200)
function bench_raise(n) local a, b = A, B for i = 1, n do a:Raise() b:Raise() end end
function bench_levels() return A:GetFrameLevel(), B:GetFrameLevel() end
)lua";

void BM_RaiseAmong1000Frames(benchmark::State& state) {
    auto host = make_host(state, kRaiseSetup);
    if (!host) return;
    lua_State* L = host->lua();
    for (auto _ : state) {
        if (!call_global(state, L, "bench_raise", 1)) return;
    }
    // Each iteration raised two frames; both must have moved above the other.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    state.counters["frames"] = 1002;
    if (auto levels = host->eval("bench_levels()"); levels && levels->size() == 2) {
        state.counters["level_a"] = std::stod((*levels)[0]);
        state.counters["level_b"] = std::stod((*levels)[1]);
    }
}

}  // namespace frame_objects_bench

BENCHMARK(frame_objects_bench::BM_MethodCallsOverPlainCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_objects_bench::BM_CreateFrame2000)->Unit(benchmark::kMillisecond);
BENCHMARK(frame_objects_bench::BM_RaiseAmong1000Frames)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
