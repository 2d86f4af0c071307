// The unit functions' cost from Lua and the name-plate pool's synchronisation.
//
// UnitHealth is called from a Lua loop for "target" (one token-table step) and for
// "party2targettarget" (a party member, then two target links); in the same iterations the same
// loop calls a bare C function that returns one number, so the "ratio" counter (UnitHealth time /
// bare time) tells what the token check, the lookup and the model borrow add to a plain call.
//
// sync_nameplates runs over 60 units in view twice per iteration: once with every unit where it
// was (nothing to write), once with every unit moved (every plate re-anchored); "ratio" is moved
// time / unchanged time.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace ui_unit_bench {

using quarnel_ui::script::UiScript;
namespace nameplate = quarnel_ui::script::nameplate;
namespace unit = quarnel_ui::script::unit;

constexpr int kCalls = 10000;  // Lua calls per timed loop
constexpr size_t kPlates = 60;

UiScript make_host() {
    auto built = UiScript::create();
    if (!built) {
        std::fprintf(stderr, "ui_unit bench: host: %s\n", built.error().message.c_str());
        std::abort();
    }
    return std::move(*built);
}

void run_or_abort(UiScript& host, const std::string& source) {
    if (auto done = host.run(source); !done) {
        std::fprintf(stderr, "ui_unit bench: %s\n", done.error().message.c_str());
        std::abort();
    }
}

int bench_bare_number(lua_State* L) {
    lua_pushnumber(L, 1234);
    return 1;
}

unit::UnitState bench_unit(uint64_t guid, uint32_t health) {
    unit::UnitState state;
    state.guid = guid;
    state.name = "Unit " + std::to_string(guid);
    state.health = health;
    state.max_health = 10000;
    state.exists = true;
    state.visible = true;
    return state;
}

// The player in a party of four, targeting a creature; every party member targets the creature,
// which targets party member 1: "party2targettarget" ends at party member 1.
void seed_units(UiScript& host) {
    unit::UnitGuids guids;
    guids.player = 1;
    guids.target = 100;
    guids.party = {11, 12, 13, 14};
    for (uint64_t member : guids.party) guids.targets[member] = 100;
    guids.targets[100] = 11;
    host.set_unit_guids(guids);
    host.set_unit("player", bench_unit(1, 5000));
    host.set_unit("target", bench_unit(100, 7000));
    for (int i = 0; i < 4; ++i) host.set_unit("party" + std::to_string(i + 1), bench_unit(guids.party[size_t(i)], 4000));
    for (uint64_t guid : host.chain_end_guids()) host.set_unit_by_guid(guid, bench_unit(guid, 3000));
}

// Seconds for one call of the global Lua function `name` with kCalls as its argument.
double timed_loop(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    lua_pushinteger(L, kCalls);
    const auto start = std::chrono::steady_clock::now();
    if (lua_pcall(L, 1, 0, 0) != 0) {
        std::fprintf(stderr, "ui_unit bench: %s: %s\n", name, lua_tostring(L, -1));
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void unit_health_against_bare(benchmark::State& state, const char* token) {
    UiScript host = make_host();
    seed_units(host);
    lua_State* L = host.lua();
    lua_pushcfunction(L, &bench_bare_number);
    lua_setglobal(L, "BenchBareNumber");
    run_or_abort(host, std::string("function BenchUnitHealth(n) local f, t = UnitHealth, '") + token +
                           "' for i = 1, n do f(t) end end\n"
                           "function BenchBare(n) local f, t = BenchBareNumber, 'target' for i = 1, n do f(t) end end");
    run_or_abort(host, std::string("assert(UnitHealth('") + token + "') > 0)");
    double unit_total = 0, bare_total = 0;
    for (auto _ : state) {
        const double unit_seconds = timed_loop(L, "BenchUnitHealth");
        const double bare_seconds = timed_loop(L, "BenchBare");
        unit_total += unit_seconds;
        bare_total += bare_seconds;
        state.SetIterationTime(unit_seconds);
    }
    state.counters["ratio"] = bare_total > 0 ? unit_total / bare_total : 0.0;
    state.counters["ns_per_call"] = 1e9 * unit_total / (double(state.iterations()) * kCalls);
    state.counters["bare_ns_per_call"] = 1e9 * bare_total / (double(state.iterations()) * kCalls);
}

void BM_UnitHealthTarget(benchmark::State& state) { unit_health_against_bare(state, "target"); }
void BM_UnitHealthParty2TargetTarget(benchmark::State& state) {
    unit_health_against_bare(state, "party2targettarget");
}

nameplate::PlateMetrics bench_metrics() {
    nameplate::PlateMetrics m;
    m.plate_width = 100;
    m.plate_height = 20;
    m.bar_x = 4;
    m.bar_y = 3;
    m.bar_width = 92;
    m.bar_height = 6;
    m.corner_inset_x = 8;
    m.corner_offset_y = 7;
    m.skull_size = 10;
    m.raid_icon_size = 16;
    m.name_height = 12;
    m.level_height = 10;
    m.shadow_offset = 1;
    return m;
}

std::vector<nameplate::PlateState> bench_plates(float shift) {
    std::vector<nameplate::PlateState> units(kPlates);
    for (size_t i = 0; i < kPlates; ++i) {
        nameplate::PlateState& u = units[i];
        u.name = "Unit " + std::to_string(i);
        u.level = 70;
        u.guid = 1000 + i;
        u.x = 40 + float(i % 10) * 95 + shift;
        u.y = 80 + float(i / 10) * 100 + shift;
        u.health = 50;
        u.health_max = 100;
        u.bar_color = {1, 0, 0};
    }
    return units;
}

void BM_SyncNameplatesMovedAgainstUnchanged(benchmark::State& state) {
    UiScript host = make_host();
    run_or_abort(host, "local f = CreateFrame('Frame', 'WorldFrame') f:SetWidth(1024) f:SetHeight(768) "
                       "f:SetPoint('BOTTOMLEFT', 0, 0) f:Show()");
    const nameplate::PlateMetrics metrics = bench_metrics();
    const std::vector<nameplate::PlateState> here = bench_plates(0), there = bench_plates(7);
    host.sync_nameplates(metrics, here);  // creates the pool
    if (host.nameplate_pool_len() != kPlates) {
        std::fprintf(stderr, "ui_unit bench: %zu plates, not %zu\n", host.nameplate_pool_len(), kPlates);
        std::abort();
    }
    bool at_there = false;
    double unchanged_total = 0, moved_total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        host.sync_nameplates(metrics, at_there ? there : here);  // every unit where it was
        const auto middle = std::chrono::steady_clock::now();
        host.sync_nameplates(metrics, at_there ? here : there);  // every unit moved
        const auto end = std::chrono::steady_clock::now();
        at_there = !at_there;
        const double unchanged = std::chrono::duration<double>(middle - start).count();
        const double moved = std::chrono::duration<double>(end - middle).count();
        unchanged_total += unchanged;
        moved_total += moved;
        state.SetIterationTime(unchanged);
    }
    state.counters["ratio"] = unchanged_total > 0 ? moved_total / unchanged_total : 0.0;
    state.counters["moved_us"] = 1e6 * moved_total / double(state.iterations());
}

BENCHMARK(BM_UnitHealthTarget)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitHealthParty2TargetTarget)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncNameplatesMovedAgainstUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace ui_unit_bench

BENCHMARK_MAIN();
