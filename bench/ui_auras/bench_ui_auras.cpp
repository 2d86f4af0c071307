// The aura feed's cost over the plainest read of the same update fields.
//
// A raid of 40: the player and 39 members, all in view, each with 32 occupied aura slots (16 helpful
// ones the unit shows to everyone, 16 harmful ones) and a target of its own. Each iteration changes
// one member's stack count (untimed), then runs one frame of the feed: the token table, one input
// list per unit compared with the last, the one changed list rebuilt and handed to the script host,
// and the token slots. The baseline copies the same aura fields (spell ids, flag, level and stack
// words, 78 words a unit) of the same 40 units into a flat buffer.
//
// "ratio" is the feed over the baseline; "feed_us" and "baseline_us" are one of each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "quarnel_app/interface/ui_aura/units.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script.hpp"

namespace ui_auras_bench {

using quarnel_app::ui_aura::units::FieldsLookup;
using quarnel_app::ui_aura::units::ObjectFields;
using quarnel_app::ui_aura::units::UnitAuras;
using quarnel_app::ui_aura::units::UnitFeedContext;

constexpr size_t kRaid = 40;
constexpr uint8_t kAurasEach = 32;
constexpr uint64_t kPlayer = 0x10;
constexpr uint16_t kFirstAuraField = 47, kLastAuraField = 124;

// A player's fields with 16 helpful and 16 harmful auras; `stack` goes into the first slot.
ObjectFields member_fields(uint64_t guid, uint64_t target, uint8_t stack) {
    std::map<uint16_t, uint32_t> f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x19},
                                      {16, uint32_t(target)}, {17, uint32_t(target >> 32)},
                                      {46, 0x08000000}};  // shows its buffs to everyone
    for (uint8_t i = 0; i < kAurasEach; ++i) {
        const uint8_t slot = i < 16 ? i : uint8_t(32 + i - 16);
        f[uint16_t(47 + slot)] = 1000 + uint32_t(guid % 97) * 50 + i;
        f[uint16_t(95 + slot / 8)] |= 0x9u << (4 * (slot % 8));
        f[uint16_t(101 + slot / 4)] |= 60u << (8 * (slot % 4));
        if (i == 0) f[uint16_t(113 + slot / 4)] |= uint32_t(stack) << (8 * (slot % 4));
    }
    return ObjectFields::from_pairs(std::vector<std::pair<uint16_t, uint32_t>>(f.begin(), f.end()));
}

void BM_RaidAuraFeedAgainstARawCopy(benchmark::State& state) {
    auto created = quarnel_ui::script::UiScript::create();
    if (!created) {
        std::fprintf(stderr, "ui_auras bench: no script host: %s\n", created.error().message.c_str());
        std::abort();
    }
    quarnel_ui::script::UiScript host = std::move(*created);

    std::map<uint64_t, ObjectFields> units;
    std::vector<uint64_t> guids = {kPlayer};
    quarnel_app::ui_party::GroupState group;
    group.group_type = 1;
    for (size_t i = 1; i < kRaid; ++i) {
        const uint64_t guid = 0x100 + i;
        guids.push_back(guid);
        group.roster.push_back({"member", guid, 1, uint8_t(i / 5)});
    }
    for (size_t i = 0; i < kRaid; ++i) units.insert_or_assign(guids[i], member_fields(guids[i], guids[(i + 1) % kRaid], 0));
    const FieldsLookup lookup = [&](uint64_t guid) -> const ObjectFields* {
        const auto it = units.find(guid);
        return it == units.end() ? nullptr : &it->second;
    };
    UnitAuras feed;
    UnitFeedContext context;
    context.lookup = &lookup;
    context.group = &group;
    context.player = kPlayer;
    context.target = guids[7];
    context.player_fields = &units.at(kPlayer);
    (void)feed.feed(host, context);  // the first frame builds every list

    std::vector<uint32_t> copy;
    copy.reserve(kRaid * (kLastAuraField - kFirstAuraField + 1));
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    double feed_total = 0, baseline_total = 0;
    size_t round = 0, fired = 0;
    for (auto _ : state) {
        const size_t who = 1 + round % (kRaid - 1);
        units.insert_or_assign(guids[who], member_fields(guids[who], guids[(who + 1) % kRaid], uint8_t(++round % 7)));
        context.player_fields = &units.at(kPlayer);

        const auto start = Clock::now();
        const auto tokens = feed.feed(host, context);
        const double feed_time = seconds(start, Clock::now());
        fired += tokens.size();
        benchmark::DoNotOptimize(tokens.data());

        const auto base_start = Clock::now();
        copy.clear();
        for (const uint64_t guid : guids) {
            const ObjectFields* fields = lookup(guid);
            for (uint16_t f = kFirstAuraField; f <= kLastAuraField; ++f) copy.push_back(fields->raw(f));
        }
        baseline_total += seconds(base_start, Clock::now());
        benchmark::DoNotOptimize(copy.data());

        feed_total += feed_time;
        state.SetIterationTime(feed_time);
    }
    // Every changed member must have fired its token, or the feed skipped the work it is timed for.
    if (fired < size_t(state.iterations())) {
        std::fprintf(stderr, "ui_auras bench: %zu tokens fired over %zu frames\n", fired, size_t(state.iterations()));
        std::abort();
    }
    const double runs = double(state.iterations());
    state.counters["ratio"] = baseline_total > 0 ? feed_total / baseline_total : 0.0;
    state.counters["feed_us"] = 1e6 * feed_total / runs;
    state.counters["baseline_us"] = 1e6 * baseline_total / runs;
    state.counters["members"] = double(kRaid);
}

BENCHMARK(BM_RaidAuraFeedAgainstARawCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace ui_auras_bench

BENCHMARK_MAIN();
