// The cost of one redraw of a trainer window against one sort of the same services. A refresh is
// what the window does on every TRAINER_UPDATE: GetNumTrainerServices, then GetTrainerServiceInfo
// for every visible row, each call deriving the row list afresh from the groups, the type filters
// and the collapsed headers (nothing is cached between calls). The baseline is one std::stable_sort
// of the trainer's 300 service records by the class-trainer order (levels, skill values, collated
// names and ranks); refresh_against_sort.hpp times both and names the counters ("rows" counts
// services and group headers).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "bench/ui_api/refresh_against_sort.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace bench_trainer_refresh {

using bench_ui_host::FixedAdvanceMeasure;
using quarnel_ui::script::UiScript;
namespace trainer = quarnel_ui::script::trainer;

constexpr int kServices = 300;
constexpr int kSkillLines = 12;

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

    bench_ui_api::refresh_against_sort(
        state, *host, {.refresh_function = "bench_trainer_refresh", .rows = double(*visible)}, services,
        [](const trainer::TrainerService& a, const trainer::TrainerService& b) { return trainer::class_order(a, b) < 0; });
}

BENCHMARK(BM_TrainerRefreshAgainstSort)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench_trainer_refresh

BENCHMARK_MAIN();
