// The realm list's sorted rows of one tab (`Realms::rows`: the population statistics, the category
// buckets and the four-key stable sort) for 2,000 realms in five categories, against a plain
// std::stable_sort of the same tab's realms by the same four keys in the default order, its
// comparator working the keys out of the records at every comparison. The realms' names mix
// letter cases and a few accented letters, so the Name key is met often.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/screens/realm_select/realms.hpp"

namespace {

namespace rs = quarnel_app::realm_select;
using quarnel_protocol::RealmInfo;

constexpr size_t kRealms = 2000;
constexpr uint32_t kCategories = 5;

rs::Realms listed_realms() {
    rs::Realms realms;
    realms.categories.emplace();
    for (uint32_t c = 1; c <= kCategories; ++c) realms.categories->push_back({fmt::format("Category {}", c), c});
    const char* stems[] = {"Stormcall", "\xC3\x84sche", "ironpeak", "Moonfall", "\xC3\xA9toile", "Greyhold"};
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (size_t i = 0; i < kRealms; ++i) {
        RealmInfo r;
        r.name = fmt::format("{} {}", stems[next() % 6], next() % 400);
        r.population = float(next() % 300) / 100.0f;
        r.characters = uint8_t(next() % 8 == 0 ? next() % 10 : 0);
        r.flags = uint8_t(next() % 16 == 0 ? 0x80 : 0);
        r.realm_type = next() % 9;
        r.time_zone = uint8_t(1 + i % kCategories);
        realms.realms.push_back(std::move(r));
    }
    realms.tab = 3;
    return realms;
}

bool pvp_type(uint32_t t) { return t == 1 || t == 3 || t == 5 || t == 8; }
bool rp_type(uint32_t t) { return t == 6 || t == 7 || t == 8; }

// The default order's comparison, every key taken from the records anew.
std::strong_ordering compare_records(const RealmInfo& a, const RealmInfo& b, rs::LoadStats stats) {
    if (auto c = b.characters <=> a.characters; c != 0) return c;
    if (auto c = rs::load_class(a, stats) <=> rs::load_class(b, stats); c != 0) return c;
    if (auto c = rs::name_sort_key(a.name) <=> rs::name_sort_key(b.name); c != 0) return c;
    if (auto c = pvp_type(a.realm_type) <=> pvp_type(b.realm_type); c != 0) return c;
    return rp_type(a.realm_type) <=> rp_type(b.realm_type);
}

void BM_RealmRows(benchmark::State& state) {
    const rs::Realms realms = listed_realms();
    size_t rows = 0;
    for (auto _ : state) {
        auto out = realms.rows();
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(rows);
}

void BM_PlainStableSort(benchmark::State& state) {
    const rs::Realms realms = listed_realms();
    const auto stats = rs::Realms::stats(realms.realms);
    const auto buckets = realms.buckets();
    const auto& shown = buckets[realms.shown_bucket(buckets)];
    for (auto _ : state) {
        std::vector<const RealmInfo*> records;
        records.reserve(shown.size());
        for (size_t i : shown) records.push_back(&realms.realms[i]);
        std::stable_sort(records.begin(), records.end(), [stats](const RealmInfo* a, const RealmInfo* b) {
            return compare_records(*a, *b, stats) < 0;
        });
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = double(shown.size());
}

}  // namespace

BENCHMARK(BM_RealmRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStableSort)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
