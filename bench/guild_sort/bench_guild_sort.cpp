// The roster sort's cost over the plainest sort of the same rows.
//
// The roster has 1,000 members: a quarter online (some away or busy), the rest offline for up to a
// year, ten ranks, levels 1 to 60, nine classes and one unknown, twenty zones and an unnamed one,
// notes on every third member, and names that share prefixes and differ in case. The stack is the
// default one after four choices (zone, class, name, then zone again, which reverses it), so the
// primary keys are texts and most rows are decided by the second or third key.
//
// Each iteration shuffles a copy of the rows (untimed), orders it with `SortStack::order` with the
// offline members hidden, shuffles another copy and sorts it with std::stable_sort by one integer
// key per row, precomputed once as the row's place in the stack's order. Both sorts move the same
// rows into the same order; the baseline compares integers only.
//
// "ratio" is the stack sort over the baseline; "stack_us" and "baseline_us" are one of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/shared/key_sort_baseline.hpp"
#include "quarnel_app/game/ui_guild/sort.hpp"

namespace guild_sort_bench {

using quarnel_app::ui_guild::sort::RosterRow;
using quarnel_app::ui_guild::sort::SortField;
using quarnel_app::ui_guild::sort::SortStack;

constexpr size_t kMembers = 1000;
constexpr bool kShowOffline = false;

std::vector<RosterRow> roster() {
    static const char* const kClasses[] = {"Warrior", "Paladin", "Hunter", "Rogue", "Priest",
                                           "Shaman",  "Mage",    "Warlock", "Druid", ""};
    static const char* const kSyllables[] = {"ka", "Mor", "thi", "Zul", "an", "dra", "el", "Gor"};
    std::mt19937 random(84);
    std::vector<RosterRow> rows;
    rows.reserve(kMembers);
    for (size_t i = 0; i < kMembers; ++i) {
        RosterRow row;
        for (int s = 0; s < 3; ++s) row.name += kSyllables[random() % 8];
        row.name += std::to_string(i);  // names are unique, as on a realm
        row.rank = uint32_t(random() % 10);
        row.level = uint32_t(1 + random() % 60);
        row.class_name = kClasses[random() % 10];
        const uint32_t zone = uint32_t(random() % 21);
        row.zone_name = zone == 20 ? std::string() : "Zone " + std::string(1, char('A' + zone)) + " of the realm";
        if (i % 3 == 0) row.public_note = i % 2 ? "Alt of " + row.name : "raider";
        row.online = random() % 4 == 0;
        if (row.online) {
            row.status = random() % 5 == 0 ? "<AFK>" : "";
        } else {
            row.offline_days = float(random() % 36500) / 100.0f;
        }
        row.guid = 0x100 + i;
        rows.push_back(std::move(row));
    }
    return rows;
}

SortStack chosen_stack() {
    SortStack stack;
    for (const SortField field : {SortField::Zone, SortField::Class, SortField::Name, SortField::Zone})
        stack.select(field);
    return stack;
}

void BM_EightKeyRosterSortAgainstOneIntegerKey(benchmark::State& state) {
    const SortStack stack = chosen_stack();
    std::vector<RosterRow> rows = roster();
    // The baseline's key: each row's place in the stack's order.
    std::vector<RosterRow> ordered = rows;
    stack.order(ordered, kShowOffline);
    std::vector<std::pair<uint32_t, RosterRow>> keyed;
    keyed.reserve(kMembers);
    for (size_t i = 0; i < ordered.size(); ++i) keyed.emplace_back(uint32_t(i), ordered[i]);

    quarnel_bench::time_against_key_sort(
        state, keyed, [&](std::mt19937& seed) { std::ranges::shuffle(rows, seed); },
        [&] {
            stack.order(rows, kShowOffline);
            benchmark::DoNotOptimize(rows.data());
        },
        "stack_us");
    quarnel_bench::require_same_order("guild_sort", rows, keyed,
                                      [](const RosterRow& a, const RosterRow& b) { return a.guid == b.guid; });
    state.counters["members"] = double(kMembers);
}

BENCHMARK(BM_EightKeyRosterSortAgainstOneIntegerKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace guild_sort_bench

BENCHMARK_MAIN();
