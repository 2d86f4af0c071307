// The world stream as a hostile server sends it: frames back to back, each read, parsed and decoded
// until the stream ends. The first byte chooses plain headers (the frames' own sizes and opcodes
// reach the readers as the fuzzer wrote them) or headers through the session's header cipher (the
// reading half of an authenticated connection, with a key taken from that byte).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_protocol/world/framing.hpp"
#include "quarnel_protocol/world/reader.hpp"

namespace {

using namespace quarnel_protocol;

void plain_stream(std::span<const uint8_t> bytes) {
    transport::MemoryReader in(bytes);
    for (;;) {
        const size_t before = in.consumed();
        auto frame = world::read_frame(in, nullptr);
        if (!frame) return;
        // A frame takes its header and exactly the body its size announced.
        if (in.consumed() != before + 4 + frame->body.size()) __builtin_trap();
        (void)world::parse_frame(*frame);
        if (auto parsed = messages::parse::parse_server_with_tail(frame->opcode, frame->body)) {
            if (parsed->second > messages::parse::kMaxInflatedPerFrame + frame->body.size()) __builtin_trap();
            (void)events::decode::decode(std::move(parsed->first));
        }
    }
}

void ciphered_stream(std::span<const uint8_t> bytes, uint8_t seed) {
    quarnel_srp::SessionKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(seed + i * 13);
    world::reader::WorldReader reader(std::make_unique<transport::MemoryReader>(bytes),
                                      quarnel_srp::vanilla_header::DecrypterHalf(key));
    // Every poll takes a 4-byte header at least, so the stream ends after this many.
    for (size_t polls = 0; polls <= bytes.size() / 4; ++polls) {
        auto p = reader.poll();
        if (!p) return;
        if (p->kind == events::Poll::Kind::Malformed && p->text.empty()) __builtin_trap();
    }
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    if (data[0] & 1) ciphered_stream(stream, data[0]);
    else plain_stream(stream);
    return 0;
}
