// Chunk framing of the WMO files (and of the other chunked terrain files): a tag stored with its
// letters reversed, so that read as a little-endian u32 it equals the big-endian value of its name,
// a u32 size and the data. A chunk ends at min(start + 8 + size, end of the enclosing block), so an
// oversized chunk is cut at that end; a walk stops when fewer than 8 bytes remain for a header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>

namespace quarnel_wmo {

using Bytes = std::span<const uint8_t>;

constexpr uint32_t tag(const char (&name)[5]) {
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

struct Chunk {
    uint32_t tag = 0;
    Bytes data;
};

// Calls f(chunk) for each chunk of the block in order; f returns false to stop the walk.
template <class F>
void for_each_chunk(Bytes block, F&& f) {
    const uint64_t end = block.size();
    uint64_t p = 0;
    while (end - p >= 8) {
        const uint8_t* h = block.data() + p;
        const uint32_t t = uint32_t(h[0]) | (uint32_t(h[1]) << 8) | (uint32_t(h[2]) << 16) | (uint32_t(h[3]) << 24);
        const uint64_t size = uint32_t(h[4]) | (uint32_t(h[5]) << 8) | (uint32_t(h[6]) << 16) | (uint32_t(h[7]) << 24);
        const uint64_t data_end = std::min(end, p + 8 + size);
        if (!f(Chunk{t, block.subspan(p + 8, data_end - (p + 8))})) return;
        p = data_end;
    }
}

// The data of the first chunk of the block with the tag.
inline std::optional<Bytes> find_chunk(Bytes block, uint32_t wanted) {
    std::optional<Bytes> found;
    for_each_chunk(block, [&](const Chunk& c) {
        if (c.tag != wanted) return true;
        found = c.data;
        return false;
    });
    return found;
}
// The chunk found is a view of the block, so a temporary owner of the bytes is refused.
template <class R>
    requires(!std::is_lvalue_reference_v<R> && !std::ranges::borrowed_range<R>)
std::optional<Bytes> find_chunk(R&& owner, uint32_t wanted) = delete;

}  // namespace quarnel_wmo
