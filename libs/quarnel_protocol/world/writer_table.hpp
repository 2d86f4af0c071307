// The catalogue of the writer: every WorldWriter method with the opcodes it may write (most one;
// the own-movement, movement-mode and speed acknowledgements one per kind).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarnel_protocol::world::writer {

struct WriterEntry {
    std::string_view method;
    std::span<const uint16_t> opcodes;
};

std::span<const WriterEntry> writer_table();

}  // namespace quarnel_protocol::world::writer
