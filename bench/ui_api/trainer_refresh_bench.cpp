// The cost of one redraw of a trainer window against one sort of the same services. A refresh is
// what the window does on every TRAINER_UPDATE: GetNumTrainerServices, then GetTrainerServiceInfo
// for every visible row, each call deriving the row list afresh from the groups, the type filters
// and the collapsed headers (nothing is cached between calls). The baseline is one std::stable_sort
// of the trainer's 300 service records by the class-trainer order (levels, skill values, collated
// names and ranks), timed in the same run on a freshly shuffled copy each time (the copy untimed).
//
// "ratio" is refresh time / sort time; "refresh_us" and "sort_us" are one of each; "rows" is the
// number of rows a refresh reads (services and group headers).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace bench_trainer_refresh {

using bench_ui_host::FixedAdvanceMeasure;
using bench_ui_host::timed_call;
using quarnel_ui::script::UiScript;
namespace trainer = quarnel_ui::script::trainer;

constexpr int kServices = 300;
constexpr int kSkillLines = 12;
constexpr int kRefreshes = 20;  // refreshes per timed loop
constexpr int kSorts = 20;      // sorts per iteration

constexpr const char* kRefresh = R"lua(
function bench_trainer_refresh(n)
  for round = 1, n do
    local count = GetNumTrainerServices()
    for i = 1, count do GetTrainerServiceInfo(i) end
  end
end
function bench_trainer_rows_read()
  local whole = 0
  for i = 1, GetNumTrainerServices() do
    local name, rank, kind = GetTrainerServiceInfo(i)
    if name ~= nil and kind ~= nil then whole = whole + 1 end
  end
  return whole
end
)lua";

// A class trainer's list as the server sends it: spells in rank order across the class's skill
// lines, levels rising every few ranks, some with a skill requirement, all available.
std::vector<trainer::TrainerService> class_services() {
    static constexpr const char* kSpells[] = {"Ember Bolt", "Rime Shard", "Arcane Dart", "Flicker", "Hex",
                                              "Frost Ring", "Sear", "Pyre", "Ice Storm", "Silence"};
    std::vector<trainer::TrainerService> services;
    for (int i = 0; i < kServices; ++i) {
        trainer::TrainerService service;
        service.spell_id = uint32_t(1000 + i);
        service.name = fmt::format("{} {}", kSpells[i % 10], i / 10);
        service.rank = fmt::format("Rank {}", 1 + i % 13);
        service.description = "Hurls a bolt of flame at the enemy.";
        service.icon = "Interface\\Icons\\Spell_Fire_FlameBolt";
        service.skill_line_id = uint32_t(1 + i % kSkillLines);
        service.skill_line = fmt::format("School {}", service.skill_line_id);
        service.level_req = uint32_t(1 + (i * 7) % 60);
        if (i % 5 == 0) {
            service.skill_req = "Fire";
            service.skill_req_value = uint32_t(i % 300);
        }
        service.cost = uint32_t(100 * i);
        services.push_back(std::move(service));
    }
    return services;
}

void BM_TrainerRefreshAgainstSort(benchmark::State& state) {
    auto host = bench_ui_host::make_measured_host(state, kRefresh, std::make_shared<FixedAdvanceMeasure>());
    if (!host) return;
    const std::vector<trainer::TrainerService> services = class_services();
    trainer::TrainerState open;
    open.services = services;
    host->set_trainer(std::move(open));
    const auto whole_rows = host->eval_integer("bench_trainer_rows_read()");
    const auto visible = host->eval_integer("GetNumTrainerServices()");
    if (!whole_rows || !visible || *whole_rows != *visible || *visible != kServices + kSkillLines) {
        state.SkipWithError("the refresh does not read every row");
        return;
    }

    std::mt19937 shuffle_seed(12345);
    std::vector<trainer::TrainerService> shuffled = services;
    double refresh_seconds = 0;
    double sort_seconds = 0;
    for (auto _ : state) {
        const std::optional<double> refresh = timed_call(state, host->lua(), "bench_trainer_refresh", kRefreshes);
        if (!refresh) return;
        refresh_seconds += *refresh;
        for (int s = 0; s < kSorts; ++s) {
            std::ranges::shuffle(shuffled, shuffle_seed);
            const auto start = std::chrono::steady_clock::now();
            std::stable_sort(shuffled.begin(), shuffled.end(),
                             [](const trainer::TrainerService& a, const trainer::TrainerService& b) {
                                 return trainer::class_order(a, b) < 0;
                             });
            sort_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(shuffled.data());
        }
        state.SetIterationTime(*refresh);
    }
    if (auto errors = host->take_errors(); !errors.empty()) {
        state.SkipWithError(("script error: " + errors.front()).c_str());
        return;
    }
    const double refreshes = double(state.iterations()) * kRefreshes;
    const double sorts = double(state.iterations()) * kSorts;
    const double refresh_one = refresh_seconds / refreshes;
    const double sort_one = sort_seconds / sorts;
    state.counters["ratio"] = sort_one > 0 ? refresh_one / sort_one : 0.0;
    state.counters["refresh_us"] = 1e6 * refresh_one;
    state.counters["sort_us"] = 1e6 * sort_one;
    state.counters["rows"] = double(*visible);
}

BENCHMARK(BM_TrainerRefreshAgainstSort)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench_trainer_refresh

BENCHMARK_MAIN();
