// The reading half of an authenticated world connection: one frame per call, parsed and decoded
// into session events. A body its reader refuses comes back as a value with a preview of the frame,
// so one bad message does not end the session.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "quarnel_protocol/events/poll.hpp"
#include "quarnel_protocol/transport/native.hpp"
#include "quarnel_protocol/world/framing.hpp"

namespace quarnel_protocol::world::reader {

class WorldReader {
public:
    WorldReader(transport::native::ConnReader conn, DecrypterHalf decrypter);
    // Over any byte source (tests, benchmarks).
    WorldReader(std::unique_ptr<transport::ByteReader> source, DecrypterHalf decrypter);

    Result<events::Poll> poll();
    // One frame parsed and not decoded; a refused body is an error here.
    Result<ServerPacket> recv();

private:
    std::unique_ptr<transport::ByteReader> source_;
    DecrypterHalf decrypter_;
};

// The first `max` bytes as space-separated lower-case hex pairs, with "…" when more follow.
std::string hex_preview(std::span<const uint8_t> bytes, uint64_t max);

}  // namespace quarnel_protocol::world::reader
