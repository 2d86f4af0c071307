// The byte-stream interface the logon and world protocols run over: a native socket in the
// program, an in-memory stream in tests and fuzz targets.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "quarnel_protocol/io_error.hpp"

namespace quarnel_protocol::transport {

template <class T>
using IoResult = std::expected<T, IoError>;

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // One read of at most out.size() bytes; 0 means the stream has ended.
    virtual IoResult<size_t> read(std::span<uint8_t> out) = 0;
    // Repeats reads until `out` is full; an end of stream before that is the end-of-data error.
    IoResult<void> read_exact(std::span<uint8_t> out);
};

class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // One send; returns how many bytes were accepted (possibly fewer than given).
    virtual IoResult<size_t> write(std::span<const uint8_t> bytes) = 0;
    // Repeats sends until every byte is accepted or an error occurs.
    IoResult<void> write_all(std::span<const uint8_t> bytes);
};

}  // namespace quarnel_protocol::transport
