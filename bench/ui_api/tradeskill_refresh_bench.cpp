// The cost of one redraw of a trade-skill window against one sort of the same recipes. A refresh is
// what the window does on every TRADE_SKILL_UPDATE: GetNumTradeSkills, then GetTradeSkillInfo for
// every visible row, each call grouping and sorting the whole snapshot again and applying the
// filters and collapsed headers (nothing is kept between calls). The run with new_snapshot:1
// stores a new snapshot (untimed) before each refresh, as the game side does before every update;
// new_snapshot:0 refreshes one stored snapshot over and over. The baseline is one
// std::stable_sort of the window's 400 recipe records by the order recipes take within a group
// (difficulty, item level, collated name); refresh_against_sort.hpp times both and names the
// counters ("rows" counts recipes and group headers).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "bench/ui_api/refresh_against_sort.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"

namespace bench_tradeskill_refresh {

using bench_ui_host::FixedAdvanceMeasure;
namespace tradeskill = quarnel_ui::script::tradeskill;

constexpr int kRecipes = 400;

constexpr const char* kRefresh = R"lua(
function bench_tradeskill_refresh(n)
  for round = 1, n do
    local count = GetNumTradeSkills()
    for i = 1, count do GetTradeSkillInfo(i) end
  end
end
function bench_tradeskill_rows_read()
  local whole = 0
  for i = 1, GetNumTradeSkills() do
    local name, kind = GetTradeSkillInfo(i)
    if name ~= nil and kind ~= nil then whole = whole + 1 end
  end
  return whole
end
)lua";

// The made items' groups: (item class, sub-class, sub-class name, inventory type), the last one
// standing for recipes whose made item is not known yet.
struct MadeGroup {
    uint32_t item_class;
    uint32_t subclass;
    const char* name;
    uint32_t inventory_type;
};
constexpr MadeGroup kGroups[] = {
    {4, 3, "Mail", 5},
    {4, 4, "Plate", 7},
    {4, 6, "Shields", 14},
    {2, 7, "One-Handed Swords", 13},
    {2, 1, "Two-Handed Axes", 17},
    {2, 4, "One-Handed Maces", 21},
    {2, 15, "Daggers", 13},
    {7, 0, "Trade Goods", 0},
    {13, 0, "Key", 0},
    {15, 0, "Miscellaneous", 0},
    {0, 0, "", 0},
};
constexpr int kGroupCount = int(std::size(kGroups));

// A smith's list as the game side builds it: recipes in spell order across the groups, each with
// two or three reagents and a hammer, difficulties and item levels spread over the rank range.
std::vector<tradeskill::TradeSkillRecipe> smith_recipes() {
    static constexpr const char* kMetals[] = {"Copper", "Bronze", "Iron", "Steel", "Mithril", "Thorium",
                                              "Arcanite", "Dark Iron"};
    std::vector<tradeskill::TradeSkillRecipe> recipes;
    for (int i = 0; i < kRecipes; ++i) {
        const MadeGroup& made = kGroups[i % kGroupCount];
        tradeskill::TradeSkillRecipe recipe;
        recipe.spell_id = uint32_t(2000 + i);
        recipe.name = fmt::format("{} {} {}", kMetals[i % 8], made.name[0] ? made.name : "Curio", i / 8);
        if (made.name[0] != '\0') {
            recipe.subclass = tradeskill::TradeSkillSubclass{made.item_class, made.subclass, made.name};
            recipe.icon = "Interface\\Icons\\INV_Chest_Chain";
        }
        recipe.difficulty = tradeskill::TradeSkillDifficulty(i % 4);
        recipe.product_id = uint32_t(5000 + i);
        recipe.product_inventory_type = made.inventory_type;
        recipe.product_item_level = uint32_t(1 + (i * 7) % 60);
        recipe.num_available = uint32_t(i % 5);
        recipe.min_made = recipe.max_made = 1;
        for (int r = 0; r < 2 + i % 2; ++r)
            recipe.reagents.push_back({.name = fmt::format("{} Bar", kMetals[(i + r) % 8]),
                                       .icon = "Interface\\Icons\\INV_Ingot_02",
                                       .item_id = uint32_t(2840 + r),
                                       .count = uint32_t(2 + r),
                                       .player_count = uint32_t(i % 20)});
        recipe.tools = {{"Blacksmith Hammer", true}};
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

void BM_TradeSkillRefreshAgainstSort(benchmark::State& state) {
    auto host = bench_ui_host::make_measured_host(state, kRefresh, std::make_shared<FixedAdvanceMeasure>());
    if (!host) return;
    const std::vector<tradeskill::TradeSkillRecipe> recipes = smith_recipes();
    tradeskill::TradeSkillState open;
    open.name = "Blacksmithing";
    open.skill_line_id = 164;
    open.recipes = recipes;
    host->set_trade_skill(std::move(open));
    const auto whole_rows = host->eval_integer("bench_tradeskill_rows_read()");
    const auto visible = host->eval_integer("GetNumTradeSkills()");
    if (!whole_rows || !visible || *whole_rows != *visible || *visible != kRecipes + kGroupCount) {
        state.SkipWithError("the refresh does not read every row");
        return;
    }

    // state.range(0) 1: every refresh follows a new snapshot (TRADE_SKILL_UPDATE); 0: the refreshes
    // read one stored snapshot over and over.
    bench_ui_api::RefreshRun run{.refresh_function = "bench_tradeskill_refresh", .rows = double(*visible)};
    if (state.range(0) == 1) {
        run.refreshes_per_call = 1;
        run.sorts_per_iteration = 1;
        run.renew = [&host, &recipes] {
            tradeskill::TradeSkillState again;
            again.name = "Blacksmithing";
            again.skill_line_id = 164;
            again.recipes = recipes;
            host->set_trade_skill(std::move(again));
        };
    }
    bench_ui_api::refresh_against_sort(state, *host, run, recipes, tradeskill::view::recipe_before);
}

BENCHMARK(BM_TradeSkillRefreshAgainstSort)->ArgName("new_snapshot")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench_tradeskill_refresh

BENCHMARK_MAIN();
