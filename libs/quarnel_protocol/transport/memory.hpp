// In-memory byte streams: a reader over a fixed span (its end is the end of the stream) and a
// writer that appends to a vector. For tests and fuzz targets of the stream readers.
#pragma once

#include <vector>

#include "quarnel_protocol/transport/stream.hpp"

namespace quarnel_protocol::transport {

class MemoryReader final : public ByteReader {
public:
    explicit MemoryReader(std::span<const uint8_t> data) : data_(data) {}
    IoResult<size_t> read(std::span<uint8_t> out) override;
    [[nodiscard]] size_t consumed() const { return pos_; }
    [[nodiscard]] size_t remaining() const { return data_.size() - pos_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

class MemoryWriter final : public ByteWriter {
public:
    IoResult<size_t> write(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> bytes;
};

}  // namespace quarnel_protocol::transport
