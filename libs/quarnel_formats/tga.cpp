/*
 * Decodes a TGA image held in memory into RGBA pixels, top row first and left to right. The header
 * is read and checked first, then the pixel values are taken directly from the input or unpacked
 * from run-length packets. A colour map, if the image uses one, is converted once before the pixel
 * loop. Bad input ends in an error result, never in a partial image.
 */
#include "quarnel_formats/tga.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "quarnel_bytes/cursor.hpp"

namespace quarnel_formats::tga {

namespace {

using quarnel_bytes::load_u16;
using Rgba = std::array<uint8_t, 4>;

constexpr size_t kHeaderSize = 18;

// Entries are stored blue first, so the order is reversed here. The default branch takes whatever
// is not 24 or 32, so the caller must have limited the width to 15, 16, 24 or 32.
Rgba map_entry(const uint8_t* e, uint8_t bits) {
    switch (bits) {
        case 24: return {e[2], e[1], e[0], 255};
        case 32: return {e[2], e[1], e[0], e[3]};
        default: {
            // 15 and 16 bits: 5 bits each of blue, green, red; the top bit is alpha only at 16.
            const uint16_t v = load_u16(e);
            // Repeats the top three bits at the bottom so that the full range is reached: 31
            // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
            auto widen = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
            const uint8_t alpha = bits == 15 || (v & 0x8000) ? 255 : 0;
            return {widen((v >> 10) & 0x1F), widen((v >> 5) & 0x1F), widen(v & 0x1F), alpha};
        }
    }
}

// Packets until `n` bytes are decoded; bytes past `n` are dropped, and so is input after the packet
// that reached it. Storage grows with what the input really holds, never from the header alone.
engine::Result<std::vector<uint8_t>> decode_rle(std::span<const uint8_t> in, uint64_t n, size_t value_bytes) {
    std::vector<uint8_t> out;
    // A packet of 1 + value_bytes bytes yields at most 128 values.
    out.reserve(std::min<uint64_t>(n, (in.size() / (1 + value_bytes) + 1) * 128 * value_bytes));
    size_t at = 0;
    while (out.size() < n) {
        if (at >= in.size()) return engine::fail("TGA: RLE stream truncated");
        const uint8_t head = in[at++];
        const size_t count = size_t(head & 0x7F) + 1;
        // The top bit selects a run: 0x83 repeats the next value 4 times, while 0x03 is followed
        // by 4 literal values.
        if (head & 0x80) {
            if (in.size() - at < value_bytes) return engine::fail("TGA: RLE run truncated");
            const uint8_t* value = in.data() + at;
            at += value_bytes;
            const size_t start = out.size();
            // The last packet may run past the image, so the copy is cut to the space that is
            // left.
            const size_t take = size_t(std::min<uint64_t>(count * value_bytes, n - start));
            out.resize(start + take);
            if (value_bytes == 1) {
                std::memset(out.data() + start, value[0], take);
            } else {
                for (size_t i = 0; i < take; ++i) out[start + i] = value[i % value_bytes];
            }
        } else {
            // The whole packet must be present, even if only part of it is still needed. Dividing
            // what is left compares in values without multiplying.
            if ((in.size() - at) / value_bytes < count) return engine::fail("TGA: RLE raw packet truncated");
            const size_t take = size_t(std::min<uint64_t>(count * value_bytes, n - out.size()));
            out.insert(out.end(), in.data() + at, in.data() + at + take);
            at += count * value_bytes;
        }
    }
    out.resize(n);
    return out;
}

}  // namespace

engine::Result<RgbaImage> tga_to_rgba(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return engine::failf("TGA: truncated header ({} bytes)", bytes.size());
    const uint8_t* h = bytes.data();
    const uint8_t id_length = h[0], map_type = h[1], image_type = h[2];
    const uint16_t first_entry = load_u16(h + 3), entry_count = load_u16(h + 5);
    const uint8_t entry_bits = h[7];
    const uint16_t width = load_u16(h + 12), height = load_u16(h + 14);
    const uint8_t depth = h[16], descriptor = h[17];

    // Types 9 to 11 are the run-length forms of types 1 to 3.
    const bool mapped = image_type == 1 || image_type == 9;
    const bool truecolour = image_type == 2 || image_type == 10;
    const bool grey = image_type == 3 || image_type == 11;
    if (!mapped && !truecolour && !grey) return engine::failf("TGA: unknown image type {}", image_type);
    if ((grey && depth != 8) || (truecolour && depth != 24 && depth != 32) || (mapped && depth != 8)) {
        return engine::failf("TGA: unsupported depth {} for image type {}", depth, image_type);
    }
    if (mapped && map_type != 1) {
        return engine::failf("TGA: image type {} is colour-mapped but declares no colour map", image_type);
    }
    if (mapped && entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32) {
        return engine::failf("TGA: unsupported colour-map entry width {}", entry_bits);
    }
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        return engine::failf("TGA: implausible dimensions {}x{}", width, height);
    }

    // Rounds up to whole bytes: 15 bits take (15 + 7) / 8 = 2.
    const size_t entry_bytes = (size_t(entry_bits) + 7) / 8;
    const uint64_t map_offset = kHeaderSize + id_length;
    // A truecolour or grey file may carry a map too; it is unused but must be skipped. With a
    // 4-byte id and 256 entries of 3 bytes, pixels start at 18 + 4 + 768 = 790.
    const uint64_t pixel_offset = map_offset + (map_type == 1 ? uint64_t(entry_count) * entry_bytes : 0);
    // This must come before the subspan below, whose offset may not exceed the size. It also keeps
    // the map reads within the input.
    if (bytes.size() < pixel_offset) {
        return engine::fail(mapped ? "TGA: truncated colour map" : "TGA: truncated before pixel data");
    }

    const size_t value_bytes = truecolour ? depth / 8 : 1;
    const uint64_t n = uint64_t(width) * height * value_bytes;
    const auto data = bytes.subspan(pixel_offset);
    // Declared outside the branch because values may point into it until the last pixel is
    // written.
    std::vector<uint8_t> rle_values;
    std::span<const uint8_t> values;
    if (image_type < 9) {
        if (data.size() < n) return engine::fail("TGA: pixel data truncated");
        values = data.subspan(0, n);
    } else {
        auto decoded = decode_rle(data, n, value_bytes);
        if (!decoded) return std::unexpected(decoded.error());
        rle_values = std::move(*decoded);
        values = rle_values;
    }

    std::vector<Rgba> map;
    if (mapped) {
        map.reserve(entry_count);
        for (size_t i = 0; i < entry_count; ++i) map.push_back(map_entry(bytes.data() + map_offset + i * entry_bytes, entry_bits));
    }

    const bool right_to_left = descriptor & 0x10;
    const bool top_down = descriptor & 0x20;
    RgbaImage image{std::vector<uint8_t>(uint64_t(width) * height * 4), width, height};
    uint8_t* out = image.pixels.data();
    for (uint32_t y = 0; y < height; ++y) {
        // Without the top-down bit, the first stored row is the bottom one: at height 4, output
        // row 0 reads stored row 3.
        const uint32_t row = top_down ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            const uint32_t col = right_to_left ? width - 1 - x : x;
            const uint8_t* v = values.data() + (uint64_t(row) * width + col) * value_bytes;
            if (mapped) {
                const uint8_t index = v[0];
                // The map may start above 0: with first entry 10, index 12 reads map[2] and index
                // 9 is refused.
                if (index < first_entry || index - first_entry >= entry_count) {
                    return engine::failf("TGA: colour index {} is outside the map", index);
                }
                const Rgba& c = map[index - first_entry];
                std::copy(c.begin(), c.end(), out);
            } else if (grey) {
                out[0] = out[1] = out[2] = v[0];
                out[3] = 255;
            } else {
                out[0] = v[2];
                out[1] = v[1];
                out[2] = v[0];
                out[3] = value_bytes == 4 ? v[3] : 255;
            }
        }
    }
    return image;
}

}  // namespace quarnel_formats::tga
