// Random bodies for every one of the 65,536 opcodes, and fixed-seed mutations of well-formed bodies
// of the handled ones, through the dispatch and the decoder. Nothing may crash, and under the
// sanitizers no single allocation may exceed the limit below (a hostile count must not reserve what
// the body cannot hold).
#include <gtest/gtest.h>

#include <random>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_protocol/world/reader.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/world_packets.hpp"

// Sanitizer builds: an allocation above 64 MiB is a failure, not a slow success.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64:allocator_may_return_null=0"; }

namespace quarnel_protocol::messages {
namespace {

namespace fx = quarnel_fixtures::world;
using fx::Bytes;

// Puts one body through the dispatch and, if that accepts it, through the decoder. Rejection is a
// normal outcome here, but the error has to carry a text. A crash, a breached bound or a failed
// expectation is what makes a body fail the test.
void run(uint16_t opcode, const Bytes& body) {
    // Built before the parse, so that it is alive through both the parse and the decode and ends
    // after their results are gone.
    quarnel_fixtures::AllocationBudget budget(body.size());
    auto r = parse::parse_server_with_tail(opcode, body);
    if (!r) {
        EXPECT_FALSE(r.error().text.empty());
        return;
    }
    // The allowance grows with the input: a 16-byte body may report at most the per-frame limit
    // plus 16. Reading the second member here leaves the first free to be moved into the decoder
    // below.
    EXPECT_LE(r->second, parse::kMaxInflatedPerFrame + body.size());
    auto events = events::decode::decode(std::move(r->first));
    for (auto& e : events) {
        if (auto* c = e.get<events::ObjectCreate>()) {
            // every accessor must stay inside the store whatever the block held
            (void)c->fields.unit_auras();
            (void)c->fields.player_skill(127);
            (void)c->fields.corpse_item(255);
            (void)c->fields.gameobject_position();
            // 2048 times 32 is 65,536 entries, a ceiling that holds whatever the block claimed
            // about itself.
            EXPECT_LE(c->fields.values.size(), 2048u * 32);
        }
    }
}

// Draws the length from 0 to max inclusive, so empty bodies occur too. The generator is taken by
// reference: each call carries its sequence on, and a fixed seed in the caller makes a failing run
// repeatable.
Bytes random_body(std::mt19937& rng, size_t max) {
    Bytes b(std::uniform_int_distribution<size_t>(0, max)(rng));
    for (auto& x : b) x = uint8_t(rng());
    return b;
}

// Covers the whole 16-bit range, so opcodes without a handler are exercised as well. The 832
// opcodes below 0x340 get 64 random bodies each (53,248) and the other 64,704 get two each
// (129,408), besides one empty body per opcode.
TEST(WorldMutation, RandomBodiesForEveryOpcode) {
    std::mt19937 rng(11);
    // The counter is wider than an opcode on purpose: a uint16_t would wrap from 0xFFFF to 0 and
    // the loop would not end.
    for (uint32_t op = 0; op <= 0xFFFF; ++op) {
        run(uint16_t(op), {});
        // the handled opcodes lie below 0x340: those get many bodies, the rest a few
        const int bodies = op < 0x340 ? 64 : 2;
        // Odd rounds stay within 16 bytes, so that the input tends to run out in the first fields;
        // even rounds go up to 96 and can get further into a layout.
        for (int i = 0; i < bodies; ++i) run(uint16_t(op), random_body(rng, i % 2 ? 16 : 96));
    }
}

// Pairs of an opcode and a body that the dispatch must accept, shared by two tests below. The
// mutation test asserts this for each pair, so a new entry has to be well formed down to its last
// field, with its counts matching the elements written after them.
std::vector<std::pair<uint16_t, Bytes>> seeds() {
    fx::MovementPart living;
    living.update_flags = 0x20 | 0x02 | 0x04 | 0x08;
    living.living.flags = 0x02600000 | 0x2000;
    living.spline_points = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    fx::MovementPart pos;
    pos.update_flags = 0x40;
    // The values and movement blocks reuse the ids 0x10 and 0x11 of objects created earlier in the
    // same body. The finished bytes serve twice, once plain and once compressed, so both routes
    // start from the same content.
    const Bytes update = fx::UpdateObject{}
                             .create(0x10, 4, living, {{0, 1}, {2, 0x19}, {95, 0x60}, {48, 49}, {1281, 7}})
                             .create(0x11, 5, pos, {{15, 0x3F800000}, {16, 0}, {17, 0}})
                             .create(0x12, 7, pos, {{12, 5}, {13, 0x01000010}})
                             .values(0x10, {{22, 5}})
                             .movement(0x11, pos)
                             .out_of_range({1, 2, 3})
                             .near({4})
                             .body();
    // These bytes are used three times: as a body of their own, inside a record of the compressed
    // moves, and as the start of the speed body.
    fx::Out relay;
    relay.packed_guid(0x77).raw(fx::movement_info({.flags = 0x06202000}));
    fx::Out monster;
    monster.packed_guid(5).vec3(1, 2, 3).u32(1).u8(3).u64(9).u32(0).u32(100).u32(3).vec3(4, 5, 6).u32(7).u32(8);
    // The two records are joined back to back before compression, so one body makes the parser
    // step from the end of one record to the start of the next, with a different opcode in each.
    Bytes moves = fx::moves_record(0x0EE, relay.bytes);
    const Bytes mm = fx::moves_record(0x0DD, monster.bytes);
    moves.insert(moves.end(), mm.begin(), mm.end());
    // The relay bytes with a single float behind them.
    fx::Out speed;
    speed.raw(relay.bytes).f32(7);
    return {
        {0x0A9, update},
        {0x1F6, fx::compressed(update)},
        {0x2FB, fx::compressed(moves)},
        {0x0EE, relay.bytes},
        {0x0DD, monster.bytes},
        {0x0CD, speed.bytes},
        {0x03B, fx::char_enum({{}, {.name = "Zed"}})},
        {0x1EE, fx::auth_response(0x1B, 5, 6)},
        {0x105, fx::Out{}.u64(1).u32(2).u32(3).u32(4).raw({'a', 'b', 'c', 'd'}).bytes},
        {0x122, fx::Out{}.u32(2).u8(1).u32(2).u8(3).u32(4).bytes},
        {0x061, fx::Out{}.u32(3).cstring("a").cstring("").cstring("").cstring("").cstring("s").raw(Bytes(30, 1)).bytes},
        {0x2EF, Bytes{2, 1, 1}},
        // the message families: counted lists, layouts chosen by a byte, length-announced texts
        {0x14A, fx::Out{}.u32(2).packed_guid(1).packed_guid(2).u32(9).u8(2).raw(Bytes(40, 1)).u32(1).u32(0).u32(0).u32(3).bytes},
        {0x132, fx::Out{}.packed_guid(1).packed_guid(2).u32(3).u16(0x20).u8(1).u64(4).u8(1).u64(5).u8(11).u8(0)
                    .u16(0x2862).packed_guid(6).packed_guid(7).vec3(1, 2, 3).vec3(4, 5, 6).cstring("x").u32(8).u32(0).bytes},
        {0x179, fx::Out{}.u64(1).u32(0).u32(0).raw(Bytes(40, 1)).u8(1).u32(5).u8(2).u8(0).raw(Bytes(28, 2)).bytes},
        {0x07E, fx::Out{}.packed_guid(7).u32(0x1FFFFF).u8(1).u16(2).u16(3).u8(4).u16(5).u16(6).u16(7).u16(8).u32(9)
                    .u32(3).u16(1).u16(2).u16(1).u16(3).u64(0x99).cstring("Wolf").raw(Bytes(11, 1)).u32(1).u16(17).u16(1).u16(18).bytes},
        {0x24C, fx::Out{}.packed_guid(1).u32(2).u32(3).u32(8).u32(1).raw(Bytes(20, 1)).u32(10).u32(1).raw(Bytes(13, 1))
                    .u32(24).u32(2).u32(5).u32(6).bytes},
        {0x24E, fx::Out{}.packed_guid(1).packed_guid(2).u32(3).u32(3).u32(3).raw(Bytes(16, 1)).u32(8).u32(5).u32(64).raw(Bytes(12, 1)).bytes},
        {0x096, fx::Out{}.u8(12).u32(0).u64(1).u32(5).cstring("Wolf").u64(2).u32(3).cstring("hi").u8(0).bytes},
        {0x099, fx::Out{}.u8(12).cstring("Trade").u64(5).u8(1).u8(2).bytes},
        {0x08A, fx::Out{}.u32(2).cstring("m").cstring("i").u32(1).u32(0xFF).u64(1).u8(1).cstring("A").u32(0).u8(1).u8(1)
                    .u32(1).cstring("").cstring("").u64(2).u8(0).cstring("B").u32(0).u8(1).u8(1).u32(1).f32(1).cstring("")
                    .cstring("").bytes},
        {0x23B, fx::Out{}.u8(2).u32(1).u8(0).u64(2).cstring("s").raw(Bytes(61, 1)).u32(2).u8(3).u32(4).cstring("t")
                    .raw(Bytes(61, 0)).bytes},
        {0x25C, fx::Out{}.u32(2).raw(Bytes(128, 3)).u32(2).bytes},
        {0x121, Bytes(444, 1)},
        {0x058, fx::Out{}.u32(5).u32(1).u32(2).cstring("n").cstring("").cstring("").cstring("").raw(Bytes(436, 0))
                    .cstring("d").raw(Bytes(56, 0)).bytes},
        {0x05D, fx::Out{}.raw(Bytes(156, 2)).cstring("a").cstring("b").cstring("c").cstring("d").raw(Bytes(64, 1))
                    .cstring("e").cstring("f").cstring("g").cstring("h").bytes},
        {0x17D, fx::Out{}.u64(1).u32(2).u32(1).u32(0).u8(1).u8(0).cstring("o").u32(1).u32(1).u32(2).u32(3).cstring("q").bytes},
        {0x1B1, fx::Out{}.u64(1).u32(0).u32(1).raw(Bytes(38, 1)).cstring("t").bytes},
        {0x188, fx::Out{}.u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(1).u32(7).u32(1).u32(0).u32(1)
                    .u32(8).u32(1).u32(0).u32(30).u32(0).u32(1).u64(0).bytes},
        {0x18D, fx::Out{}.u64(1).u32(5).cstring("T").cstring("O").u32(1).u32(1).u64(0).u32(1).u32(9).u32(1).u32(2)
                    .u32(0).u32(50).u32(0).u32(0).bytes},
        {0x191, fx::Out{}.u32(5).u32(0).u32(100).u32(20).u32(2).u32(7).u32(2).u32(8).u32(1).bytes},
        {0x2E0, fx::Out{}.u8(1).u8(0).u32(2).u64(7).raw(Bytes(20, 1)).u32(3).u32(1).u32(2).u32(3).u64(8)
                    .raw(Bytes(20, 1)).u32(0).bytes},
        {0x2E9, fx::Out{}.u32(2).u64(1).f32(1).f32(2).u64(2).f32(3).f32(4).u8(1).u64(3).f32(5).f32(6).bytes},
        {0x2D4, fx::Out{}.u32(1).u32(489).u8(2).u32(3).u32(1).u32(10).u32(11).bytes},
        {0x07D, fx::Out{}.u8(1).u8(0).u32(2).cstring("A").u64(2).u8(1).u8(0).cstring("B").u64(3).u8(0).u8(1).u64(2)
                    .u8(3).u64(2).u8(2).u8(0).bytes},
        {0x26F, fx::Out{}.u64(1).u8(2).u8(2).u32(1).u32(2).u32(3).cstring("a").u32(4).u8(1).u32(1).u32(2).u32(3)
                    .cstring("b").u32(4).u8(2).bytes},
        {0x1C7, fx::Out{}.u32(1).u64(2).cstring("G").cstring("B").raw(Bytes(32, 0)).u16(0).u32(0).u32(0).u32(2)
                    .cstring("Yes").cstring("No").u32(0).bytes},
        {0x055, fx::Out{}.u32(7).cstring("G").cstring("a").cstring("b").cstring("").cstring("").cstring("").cstring("")
                    .cstring("").cstring("").cstring("").cstring("").u32(1).u32(2).u32(3).u32(4).u32(5).bytes},
        {0x063, fx::Out{}.u32(2).u32(9).cstring("A").cstring("G").raw(Bytes(16, 1)).cstring("B").cstring("").raw(Bytes(16, 2)).bytes},
        {0x067, fx::Out{}.u8(2).u64(1).u8(0).u64(2).u8(1).u32(12).u32(60).u32(1).bytes},
        {0x120, fx::Out{}.u32(12).u32(1).u8(0).u32(2).bytes},
        {0x2C2, fx::Out{}.u32(1).u32(2).u16(3).raw(Bytes(24, 1)).bytes},
        {0x33B, fx::Out{}.u32(1).u32(5).raw({'a', 'b', 0, 'c', 0}).bytes},
        {0x212, fx::Out{}.u32(6).cstring("Stuck").u8(2).f32(1).f32(2).f32(3).u8(0).u8(1).bytes},
        {0x19F, fx::Out{}.u64(3).u8(2).raw(Bytes(56, 1)).bytes},
        {0x160, fx::Out{}.u64(1).u8(1).u32(0).u8(2).raw(Bytes(44, 1)).bytes},
        {0x12A, fx::Out{}.u8(0).u16(2).u16(10).u16(0).u16(11).u16(0).u16(1).raw(Bytes(14, 1)).bytes},
        {0x129, Bytes(480, 1)},
        {0x180, [] {
             // A lambda called on the spot, because the eight repeated groups need a loop and a
             // chained expression cannot hold one.
             fx::Out o;
             o.u32(77);
             for (int i = 0; i < 8; ++i) o.f32(0.5f).cstring("m").cstring("f").raw(Bytes(28, 0));
             return o.bytes;
         }()},
    };
}

// Takes each seed through three stages: the untouched body must parse, then every shorter prefix
// is run, then 3000 randomly edited copies. Only the first stage demands success; the others go
// through run, which accepts an error as well.
TEST(WorldMutation, MutatedWellFormedBodies) {
    std::mt19937 rng(7);
    for (const auto& [op, body] : seeds()) {
        // Without this check a broken seed would go unnoticed: its edited copies would mostly be
        // turned away early and the code behind would get little exercise. The opcode is printed
        // in hex to find the entry.
        ASSERT_TRUE(parse::parse_server(op, body)) << std::hex << op;
        // Stops one short of the full length, which was parsed above: a three-byte body is run
        // with 0, 1 and 2 bytes.
        for (size_t cut = 0; cut < body.size(); ++cut) run(op, Bytes(body.begin(), body.begin() + long(cut)));
        for (int i = 0; i < 3000; ++i) {
            // A fresh copy each round, so edits do not pile up and every input stays within four
            // changed bytes of a valid body.
            Bytes m = body;
            const int edits = 1 + int(rng() % 4);
            // The emptiness test guards the modulo below, which would divide by zero for an empty
            // body. Edits keep the length as it is; shorter inputs come from the prefix loop.
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = rng() % m.size();
                // Half of the edits flip one bit, a near miss for flags and small counts. The
                // other half replace the byte, and a third of those write 0xFF, which turns a
                // count or a length into a very large one more often than chance would.
                if (rng() % 2) m[at] ^= uint8_t(1u << (rng() % 8));
                else m[at] = uint8_t(rng() % 3 == 0 ? 0xFF : rng());
            }
            run(op, m);
        }
    }
}

TEST(WorldMutation, ReaderSurvivesAStreamOfGarbageFrames) {
    // Frames of random opcodes and bodies, ciphered as a server would send them: every poll gives
    // events or a Malformed value until the stream ends.
    quarnel_srp::SessionKey key{};
    // Any fixed key does, as long as the encrypter and the reader's decrypter are built from the
    // same one.
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i);
    std::mt19937 rng(3);
    // One encrypter handles all the frames in stream order, as the single decrypter in the reader
    // will; ciphering them in another order would break the match between the two.
    quarnel_srp::vanilla_header::EncrypterHalf server(key);
    Bytes stream;
    constexpr int kFrames = 2000;
    for (int i = 0; i < kFrames; ++i) {
        Bytes frame = fx::server_frame(uint16_t(rng() % 0x340), random_body(rng, 40));
        // Just the four header bytes are ciphered; the body follows in the clear.
        server.encrypt(std::span(frame).first(4));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // The memory reader keeps a span and no copy, so the stream must outlive it and must not grow
    // from here on.
    world::reader::WorldReader reader(std::make_unique<transport::MemoryReader>(stream),
                                      quarnel_srp::vanilla_header::DecrypterHalf(key));
    // One poll for each frame sent. A body that makes no sense must still come back as a value,
    // for an error here would end the stream early.
    for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(reader.poll()) << i;
    // All frames are used up by now, so this poll meets the end of the stream and has to report it
    // as an error with exactly this text.
    auto end = reader.poll();
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().to_string(), "world stream closed: failed to fill whole buffer");
}

TEST(WorldMutation, DamagedStreamsOfFramesStayWithinTheirBudget) {
    // The well-formed bodies above as one ciphered stream, then truncated, bit-flipped and given
    // lying header words: the reader polls until the stream ends, taking at least a header each
    // time, and builds no more than the stream's bytes justify.
    quarnel_srp::SessionKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 5 + 3);
    quarnel_srp::vanilla_header::EncrypterHalf server(key);
    Bytes stream;
    for (const auto& [op, body] : seeds()) {
        Bytes frame = fx::server_frame(op, body);
        // Framed and ciphered as in the test above, but from the valid seeds, so the damage done
        // below starts from frames that would parse.
        server.encrypt(std::span(frame).first(4));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // The damage is applied after ciphering, so a changed header byte reaches the reader as a
    // header that decrypts to something else than was sent.
    for (const Bytes& m : quarnel_fixtures::mutations(stream, 0xf4a3, 200)) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        // A new reader and decrypter for each damaged stream, so that cipher state left by one
        // cannot affect the next.
        world::reader::WorldReader reader(std::make_unique<transport::MemoryReader>(m),
                                          quarnel_srp::vanilla_header::DecrypterHalf(key));
        // Counts successful polls. Each must consume at least the four header bytes, so a 100-byte
        // stream allows 25 at most; a reader that succeeds without advancing fails here instead of
        // looping for ever.
        size_t polls = 0;
        while (reader.poll()) ASSERT_LE(++polls, m.size() / 4);
    }
}

}  // namespace
}  // namespace quarnel_protocol::messages
