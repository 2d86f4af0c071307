/*
 * Builds whole transfers out of partial ones: each loop drops the part already moved from its span
 * and goes on until nothing is left, so an empty span succeeds without a call.
 */
#include "quarnel_protocol/transport/stream.hpp"

#include <cerrno>

namespace quarnel_protocol::transport {

IoResult<void> ByteReader::read_exact(std::span<uint8_t> out) {
    while (!out.empty()) {
        auto n = read(out);
        if (!n) return std::unexpected(n.error());
        // Zero bytes will not become more on a retry.
        if (*n == 0) return std::unexpected(IoError::eof());
        out = out.subspan(*n);
    }
    return {};
}

IoResult<void> ByteWriter::write_all(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        auto n = write(bytes);
        if (!n) return std::unexpected(n.error());
        // A sink that accepts nothing would loop for ever.
        if (*n == 0) return std::unexpected(IoError::os(EPIPE));
        bytes = bytes.subspan(*n);
    }
    return {};
}

}  // namespace quarnel_protocol::transport
