// The spell tooltip feed's cost when the player changes weapons, over the cost of building the whole
// book again.
//
// The player knows 300 spells: ranked, with mana costs, ranges (a quarter melee), cast times,
// cooldowns and descriptions with tokens; every tenth lists a reagent and every fifteenth needs an
// equipped weapon (20 spells). Each iteration swaps the main-hand weapon for one of another
// sub-class and runs `feed_spell_tooltips`: the equipment snapshot changes in slot 15 and only the
// 20 views that read the equipment are built and sent again. In the same iteration the interface is
// reloaded (a new interpreter) and the feed runs once more, building and sending all 300 views.
// "ratio" is weapon-swap run time / full-rebuild run time; "rebuilt" the views the swap sent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "quarnel_app/tests/interface/ui_tooltip/spell_world.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"

namespace spell_tooltips_bench {

namespace spell_world = quarnel_app::ui_tooltip::spell_world;
using spell_world::SpellDisplay;

constexpr uint32_t kBook = 300, kFirstSpell = 1000;
constexpr uint32_t kSword = 2489, kMace = 2493, kReagent = 17020;

struct Bench : spell_world::SpellWorld {
    uint64_t weapon = 0;
    bool mace = false;

    Bench() {
        auto& table = spells();
        table.ranges.insert(1, {0, 0, 1});
        table.ranges.insert(2, {0, 30, 0});
        table.cast_times.insert(1, {0, 0, 0});
        table.cast_times.insert(2, {2500, 0, 0});
        table.durations.insert(1, {15000, 0, 15000});
        quarnel_app::ui_action::PlayerActions actions;
        for (uint32_t i = 0; i < kBook; ++i) {
            SpellDisplay s;
            s.id = kFirstSpell + i;
            s.name = fmt::format("Spell {}", i);
            s.rank = fmt::format("Rank {}", i % 5 + 1);
            s.description = "Deals $s1 damage over $d.";
            s.effect_base_points[0] = int32_t(10 + i);
            s.effect_die_sides[0] = 5;
            s.duration_id = 1;
            s.mana_cost = 50 + i;
            s.range_id = i % 4 == 0 ? 1 : 2;
            s.cast_time_id = i % 2 == 0 ? 2 : 1;
            s.recovery_ms = i % 3 == 0 ? 8000 : 0;
            s.equipped_item_class = uint32_t(-1);
            if (i % 10 == 0) s.reagents[0] = {kReagent, 1};
            if (i % 15 == 0) {
                s.equipped_item_class = 2;
                s.equipped_item_subclass_mask = 0x1;  // one-handed axes: neither weapon fits
            }
            displays.insert(s.id, std::move(s));
            actions.known_spells.insert(kFirstSpell + i);
        }
        table.catalog = quarnel_formats::spells::SpellCatalog::from_displays(displays);
        w.insert_resource(std::move(actions));
        teach(kSword, "Worn Shortsword", 2, 7);
        teach(kMace, "Worn Mace", 2, 4);
        teach(kReagent, "Silverleaf");
        carry(spell_world::pack_field(0), kReagent, 5);
        weapon = carry(spell_world::inv_field(15), kSword);
        feed();  // the first run builds the whole book
        port.take_sent(false);
    }
    void swap_weapon() {
        mace = !mace;
        w.get_mut<quarnel_app::net::ObjectStore>(*w.res<quarnel_app::net::GuidIndex>()->find(weapon))->fields =
            spell_world::feed_world::item_fields(mace ? kMace : kSword).build();
    }
};

void BM_WeaponSwapAgainstTheWholeBook(benchmark::State& state) {
    Bench b;
    double swap_total = 0, all_total = 0;
    size_t rebuilt = 0;
    for (auto _ : state) {
        b.swap_weapon();
        const auto start = std::chrono::steady_clock::now();
        b.feed();
        const auto middle = std::chrono::steady_clock::now();
        rebuilt = b.port.take_sent(false).size();
        ++b.port.session_number;
        const auto reload = std::chrono::steady_clock::now();
        b.feed();
        const auto end = std::chrono::steady_clock::now();
        if (b.port.take_sent(false).size() != kBook) {
            std::fprintf(stderr, "spell_tooltips bench: the reload did not rebuild the whole book\n");
            std::abort();
        }
        const double swap = std::chrono::duration<double>(middle - start).count();
        swap_total += swap;
        all_total += std::chrono::duration<double>(end - reload).count();
        state.SetIterationTime(swap);
    }
    state.counters["ratio"] = all_total > 0 ? swap_total / all_total : 0.0;
    state.counters["swap_us"] = 1e6 * swap_total / double(state.iterations());
    state.counters["all_us"] = 1e6 * all_total / double(state.iterations());
    state.counters["rebuilt"] = double(rebuilt);
    state.counters["book"] = double(kBook);
}

BENCHMARK(BM_WeaponSwapAgainstTheWholeBook)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace spell_tooltips_bench

BENCHMARK_MAIN();
