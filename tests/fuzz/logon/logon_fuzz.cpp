// Feeds arbitrary bytes to the parsers of the logon server's messages, as a hostile server would
// send them, and to the wire primitives of message bodies.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quarnel_protocol/auth.hpp"
#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_protocol/wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_protocol;
    const std::span<const uint8_t> bytes(data, size);
    {
        transport::MemoryReader in(bytes);
        (void)auth::read_challenge_reply(in);
    }
    {
        transport::MemoryReader in(bytes);
        (void)auth::read_proof_reply(in);
    }
    {
        transport::MemoryReader in(bytes);
        auto realms = auth::read_realm_list(in, 64);
        if (realms && realms->size() > 255) __builtin_trap();
    }
    wire::ReadCursor c(bytes);
    while (!c.at_end()) {
        (void)wire::read_packed_guid(c);
        (void)wire::read_cstring(c);
        (void)wire::Vector3d::read(c);
        (void)wire::read_u16_le(c);
    }
    return 0;
}
