// Update-object parsing on the network thread: frames per second for a typical plain frame (a
// player, a few units with living movement and field blocks, value updates and an out-of-range
// list), the same frame compressed, and the decode into session events on top. A second frame mixes
// the message families of a busy moment in play (combat log, spells, chat, party, loot, quests,
// guild, auctions), parsed and decoded message by message.
#include <benchmark/benchmark.h>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace {

namespace fx = quarnel_fixtures::world;
using namespace quarnel_protocol::messages;

// Builds every message body in memory before its timed loop, then measures the protocol code by
// opcode: 0x0A9 for the plain update, 0x1F6 for the same body after fx::compressed, and a list of
// opcode and body pairs for the mixed burst. The bodies are const and reused by each iteration, so
// parsing and decoding are timed without the cost of building the input. The three update
// benchmarks share one body, so the gap between two of them is the price of the added stage. The
// mixed benchmark first checks that each message parses and only then starts timing.
fx::Bytes typical_update() {
    fx::MovementPart living;
    living.update_flags = 0x20 | 0x01;
    living.living.x = 100;
    std::vector<std::pair<uint16_t, uint32_t>> unit_fields;
    // Field indexes rise through the list, and each value is derived from its index: field 22
    // holds 1022. The player's extra fields start at 190, past the last index here, so no index is
    // set twice.
    for (uint16_t i : {0, 2, 3, 4, 22, 23, 28, 29, 34, 35, 36, 46, 131, 132, 138, 143, 147, 150, 151, 152})
        unit_fields.emplace_back(i, 1000u + i);
    auto player_fields = unit_fields;
    // Adds 24 fields (190, 193, up to 259) to the 20 copied from the unit, so the player carries
    // 44.
    for (uint16_t i = 190; i < 260; i += 3) player_fields.emplace_back(i, i);
    fx::UpdateObject u;
    u.create(1, 4, living, player_fields);
    // The low bits count 2 to 11, giving ten units from 0xF130000000000002 to 0xF13000000000000B.
    // The value updates below reuse the same ten guids, so they refer to objects created earlier
    // in this body.
    for (uint64_t g = 2; g < 12; ++g) u.create(0xF130000000000000ull | g, 3, living, unit_fields);
    for (uint64_t g = 2; g < 12; ++g) u.values(0xF130000000000000ull | g, {{22, 5}, {23, 7}});
    // These four guids match none of the objects created above.
    u.out_of_range({20, 21, 22, 23});
    return u.body();
}

// One iteration is one whole frame, so items per second reads as frames per second. The parse
// result is destroyed inside the loop, so freeing it is part of the measured time.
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
    // This is the size after compression, so it differs from the plain benchmark's counter of the
    // same name. Compare the two by items per second, which counts frames in both.
    state.counters["frame_bytes"] = double(body.size());
}
BENCHMARK(UpdateObjectCompressed);

// The decoder takes the parse result by move, which is why each iteration must parse again.
// Subtract the time of UpdateObjectPlain to get the decode share.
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

// One burst of family messages as a raid fight and the town around it would send them.
std::vector<std::pair<uint16_t, fx::Bytes>> mixed_family_frame() {
    std::vector<std::pair<uint16_t, fx::Bytes>> out;
    // Copies the bytes out of the builder, so the temporaries passed below may die at the end of
    // their statement.
    auto add = [&](uint16_t op, const fx::Out& o) { out.emplace_back(op, o.bytes); };
    for (int i = 0; i < 4; ++i)
        add(0x14A, fx::Out{}.u32(2).packed_guid(1).packed_guid(0xF130000000000002ull).u32(120).u8(1).u32(0).f32(120)
                       .u32(120).u32(0).u32(0).u32(1).u32(0).u32(0).u32(0));
    add(0x132, fx::Out{}.packed_guid(1).packed_guid(1).u32(133).u16(0).u8(2).u64(5).u64(6).u8(1).u64(7).u8(2)
                   .u16(0x0002).packed_guid(5));
    add(0x131, fx::Out{}.packed_guid(1).packed_guid(1).u32(133).u16(0).u32(1500).u16(0x0002).packed_guid(5));
    add(0x250, fx::Out{}.packed_guid(5).packed_guid(1).u32(133).u32(300).u8(2).u32(0).u32(0).u8(0).u8(0).u32(0)
                   .u32(0).u8(0));
    add(0x24E, fx::Out{}.packed_guid(5).packed_guid(1).u32(980).u32(1).u32(3).u32(40).u32(5).u32(0).u32(0));
    add(0x150, fx::Out{}.packed_guid(1).packed_guid(3).u32(2054).u32(800).u8(0));
    add(0x096, fx::Out{}.u8(1).u32(7).u64(3).u64(0).u32(14).cstring("pull in three").u8(0));
    add(0x096, fx::Out{}.u8(14).u32(7).cstring("Trade").u32(0).u64(9).u32(24).cstring("selling ore, whisper me").u8(0));
    add(0x07E, fx::Out{}.packed_guid(3).u32(0x216).u16(3200).u16(2400).u16(100).u32(0x5).u16(10).u16(11));
    // The u8(2) ahead of item 2589 agrees with the two item groups that follow, which begin with 0
    // and 1. Change it together with the groups.
    add(0x160, fx::Out{}.u64(0xF130000000000002ull).u8(1).u32(150).u8(2).u8(0).u32(2589).u32(3).u32(1).u32(0).u32(0)
                   .u8(0).u8(1).u32(2592).u32(1).u32(2).u32(0).u32(0).u8(0));
    add(0x166, fx::Out{}.u64(1).u32(0).u32(0).u32(1).u8(255).u32(12).u32(2589).u32(0).u32(0).u32(3));
    add(0x185, fx::Out{}.u64(4).cstring("Greetings").u32(0).u32(0).u8(2).u32(33).u32(2).u32(5).cstring("Wolves")
                   .u32(34).u32(4).u32(6).cstring("Bears"));
    add(0x092, fx::Out{}.u8(12).u8(1).cstring("Ann").u64(3));
    fx::Out auctions;
    // The leading 10 must agree with the loop bound below. Each pass writes 64 bytes (twelve u32
    // and two u64), so with the u32 before and the one after the records the body is 648 bytes.
    auctions.u32(10);
    for (uint32_t i = 0; i < 10; ++i)
        auctions.u32(i).u32(2589).u32(0).u32(0).u32(0).u32(20).u32(0).u64(5).u32(100).u32(5).u32(0).u32(3600000)
            .u64(0).u32(0);
    auctions.u32(40);
    add(0x25C, auctions);
    add(0x2C3, fx::Out{}.u32(2264).u32(1));
    add(0x134, fx::Out{}.u64(1).u32(133).u32(0).u32(2054).u32(1500));
    return out;
}

// Here an item is one message rather than one frame: the list holds 19, four of them the repeated
// 0x14A, so one iteration counts as 19 items.
void MixedFamilyFrame(benchmark::State& state) {
    const auto frame = mixed_family_frame();
    size_t bytes = 0;
    for (const auto& [op, body] : frame) {
        bytes += body.size();
        // An untimed pass over the burst, so that a message the parser rejects stops the benchmark
        // with a reason instead of shortening the work being timed. The opcode is printed in
        // decimal: 0x14A appears as 330.
        if (auto r = parse::parse_server(op, body); !r) {
            // Static, so the text behind c_str() outlives this block and the return.
            static std::string why;
            why = "opcode " + std::to_string(op) + " failed to parse: " + r.error().text;
            state.SkipWithError(why.c_str());
            return;
        }
    }
    for (auto _ : state) {
        size_t events = 0;
        for (const auto& [op, body] : frame) {
            auto r = parse::parse_server(op, body);
            if (r) events += quarnel_protocol::events::decode::decode(std::move(*r)).size();
        }
        // The summed event count depends on each decode, which keeps the compiler from dropping
        // the work.
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["messages"] = double(frame.size());
    state.counters["frame_bytes"] = double(bytes);
}
BENCHMARK(MixedFamilyFrame);

}  // namespace

BENCHMARK_MAIN();
