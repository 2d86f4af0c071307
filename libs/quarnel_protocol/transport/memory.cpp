/*
 * Serves reads by copying from a borrowed span and advancing a position, and collects writes in a
 * growing vector.
 */
#include "quarnel_protocol/transport/memory.hpp"

#include <algorithm>
#include <cstring>

namespace quarnel_protocol::transport {

IoResult<size_t> MemoryReader::read(std::span<uint8_t> out) {
    const size_t n = std::min(out.size(), remaining());
    // Skipped for zero bytes, when either pointer may be null.
    if (n) std::memcpy(out.data(), data_.data() + pos_, n);
    pos_ += n;
    return n;
}

IoResult<size_t> MemoryWriter::write(std::span<const uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return b.size();
}

}  // namespace quarnel_protocol::transport
