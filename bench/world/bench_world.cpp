// Update-object parsing on the network thread: frames per second for a typical plain frame (a
// player, a few units with living movement and field blocks, value updates and an out-of-range
// list), the same frame compressed, and the decode into session events on top.
#include <benchmark/benchmark.h>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace {

namespace fx = quarnel_fixtures::world;
using namespace quarnel_protocol::messages;

fx::Bytes typical_update() {
    fx::MovementPart living;
    living.update_flags = 0x20 | 0x01;
    living.living.x = 100;
    std::vector<std::pair<uint16_t, uint32_t>> unit_fields;
    for (uint16_t i : {0, 2, 3, 4, 22, 23, 28, 29, 34, 35, 36, 46, 131, 132, 138, 143, 147, 150, 151, 152})
        unit_fields.emplace_back(i, 1000u + i);
    auto player_fields = unit_fields;
    for (uint16_t i = 190; i < 260; i += 3) player_fields.emplace_back(i, i);
    fx::UpdateObject u;
    u.create(1, 4, living, player_fields);
    for (uint64_t g = 2; g < 12; ++g) u.create(0xF130000000000000ull | g, 3, living, unit_fields);
    for (uint64_t g = 2; g < 12; ++g) u.values(0xF130000000000000ull | g, {{22, 5}, {23, 7}});
    u.out_of_range({20, 21, 22, 23});
    return u.body();
}

void UpdateObjectPlain(benchmark::State& state) {
    const auto body = typical_update();
    for (auto _ : state) {
        auto r = parse::parse_server(0x0A9, body);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
    state.counters["frame_bytes"] = double(body.size());
}
BENCHMARK(UpdateObjectPlain);

void UpdateObjectCompressed(benchmark::State& state) {
    const auto body = fx::compressed(typical_update());
    for (auto _ : state) {
        auto r = parse::parse_server(0x1F6, body);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frame_bytes"] = double(body.size());
}
BENCHMARK(UpdateObjectCompressed);

void UpdateObjectParseAndDecode(benchmark::State& state) {
    const auto body = typical_update();
    for (auto _ : state) {
        auto r = parse::parse_server(0x0A9, body);
        auto events = quarnel_protocol::events::decode::decode(std::move(*r));
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UpdateObjectParseAndDecode);

}  // namespace

BENCHMARK_MAIN();
