#include "quarnel_blp/decode.hpp"

#include <algorithm>
#include <cstring>

namespace quarnel_blp {

namespace {

uint32_t level_side(uint32_t side, uint32_t level) { return std::max<uint32_t>(1, side >> level); }

// The E bytes a DXT level of its size needs, taken from its offset on: a stored size smaller than E
// does not shorten the read (the bytes that follow are the level's too), and where the file ends
// first the rest stays zero.
std::vector<uint8_t> dxt_level_bytes(std::span<const uint8_t> file, uint32_t offset, BlockFormat format,
                                     uint32_t width, uint32_t height) {
    const uint64_t expected = dxt_expected_size(format, width, height);
    std::vector<uint8_t> blocks(expected, 0);
    if (offset < file.size()) {
        const uint64_t n = std::min<uint64_t>(expected, file.size() - offset);
        if (n > 0) std::memcpy(blocks.data(), file.data() + offset, n);
    }
    return blocks;
}

std::vector<uint8_t> dxt_to_rgba(BlockFormat format, std::span<const uint8_t> blocks, uint32_t width,
                                 uint32_t height) {
    std::vector<uint8_t> rgba(uint64_t(width) * height * 4, 0);
    decode_dxt(format, blocks, width, height, rgba.data());
    return rgba;
}

// Whether a level's bytes lie in the file: its stored run must end inside it. A DXT level is read as
// E bytes whatever its stored size says and zero-filled where the file ends first; that fill may be
// no longer than the file itself, so that a header naming a huge texture over a few stored bytes
// cannot make a small file allocate and decode hundreds of megabytes.
bool level_in_file(const BlpHeader& h, uint64_t file_size, uint32_t width, uint32_t height, uint32_t offset,
                   uint32_t size) {
    // 64-bit: an offset near 4 GiB plus a size cannot wrap around to pass.
    if (uint64_t(offset) + size > file_size) return false;
    if (h.compression != kDxt) return true;
    return uint64_t(offset) + dxt_expected_size(dxt_format(h.alpha_type), width, height) <= 2 * file_size;
}

// Walks the levels as both decoders do; `level_fn(index, width, height, offset, size)` decodes one
// whose bytes are in the file and returns false (with its error set) to stop.
template <class LevelFn>
std::expected<void, Error> walk_levels(const BlpHeader& h, std::span<const uint8_t> file, LevelFn&& level_fn) {
    const uint32_t n = decoded_level_count(h);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t offset = h.offsets[i], size = h.sizes[i];
        // Only the levels after the first end the list with an empty entry.
        if (i > 0 && (offset == 0 || size == 0)) break;
        const uint32_t w = level_side(h.width, i), hgt = level_side(h.height, i);
        if (!level_in_file(h, file.size(), w, hgt, offset, size)) return std::unexpected(Error::mip_out_of_bounds(i));
        auto r = level_fn(i, w, hgt, offset, size);
        if (!r) return std::unexpected(r.error());
    }
    return {};
}

std::expected<std::vector<uint8_t>, Error> decode_rgba_level(const BlpHeader& h, std::span<const uint8_t> file,
                                                             uint32_t w, uint32_t hgt, uint32_t offset,
                                                             uint32_t size) {
    const auto level = file.subspan(offset, size);
    switch (h.compression) {
        case kPalettised: return decode_raw1(h.color_map, level, w, hgt, h.alpha_depth);
        case kRawBgra: return decode_raw3(level, w, hgt);
        case kDxt: {
            const BlockFormat f = dxt_format(h.alpha_type);
            return dxt_to_rgba(f, dxt_level_bytes(file, offset, f, w, hgt), w, hgt);
        }
        default: return std::unexpected(Error::unknown_compression(h.compression));
    }
}

}  // namespace

BlockFormat dxt_format(uint8_t alpha_type) {
    if (alpha_type == 1) return BlockFormat::Dxt3;
    if (alpha_type == 7) return BlockFormat::Dxt5;
    return BlockFormat::Dxt1;
}

std::expected<DecodedBlp, Error> decode(std::span<const uint8_t> bytes) {
    auto header = parse_header(bytes);
    if (!header) return std::unexpected(header.error());
    const BlpHeader& h = *header;
    DecodedBlp out{{}, h.level_count, h.width, h.height};
    out.levels.reserve(decoded_level_count(h));
    auto walked = walk_levels(h, bytes, [&](uint32_t, uint32_t w, uint32_t hgt, uint32_t offset, uint32_t size)
                                            -> std::expected<void, Error> {
        auto pixels = decode_rgba_level(h, bytes, w, hgt, offset, size);
        if (!pixels) return std::unexpected(pixels.error());
        out.levels.push_back({std::move(*pixels), w, hgt});
        return {};
    });
    if (!walked) return std::unexpected(walked.error());
    return out;
}

std::expected<NativeBlp, Error> decode_native(std::span<const uint8_t> bytes) {
    auto header = parse_header(bytes);
    if (!header) return std::unexpected(header.error());
    const BlpHeader& h = *header;
    NativeBlp out{{}, h.level_count, h.width, h.height, h.compression == kDxt ? dxt_format(h.alpha_type)
                                                                              : BlockFormat::Rgba8};
    out.levels.reserve(decoded_level_count(h));
    auto walked = walk_levels(h, bytes, [&](uint32_t, uint32_t w, uint32_t hgt, uint32_t offset, uint32_t size)
                                            -> std::expected<void, Error> {
        if (h.compression == kDxt) {
            out.levels.push_back({dxt_level_bytes(bytes, offset, out.format, w, hgt), w, hgt});
            return {};
        }
        auto pixels = decode_rgba_level(h, bytes, w, hgt, offset, size);
        if (!pixels) return std::unexpected(pixels.error());
        out.levels.push_back({std::move(*pixels), w, hgt});
        return {};
    });
    if (!walked) return std::unexpected(walked.error());
    return out;
}

std::expected<std::vector<uint8_t>, Error> decode_raw1(std::span<const uint8_t> color_map,
                                                       std::span<const uint8_t> level, uint32_t width,
                                                       uint32_t height, uint8_t alpha_depth) {
    const uint64_t n = uint64_t(width) * height;
    if (level.size() < n) return std::unexpected(Error::truncated("raw1 indices"));
    // A short colour map (not one from parse_header) reads its missing entries as black.
    auto entry = [&](uint8_t index, int channel) -> uint8_t {
        const size_t at = size_t(index) * 4 + channel;
        return at < color_map.size() ? color_map[at] : 0;
    };
    const auto alpha = level.subspan(n);
    const uint64_t a = alpha.size();
    std::vector<uint8_t> out(n * 4, 0);
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t index = level[i];
        uint8_t* px = out.data() + i * 4;
        px[0] = entry(index, 2);
        px[1] = entry(index, 1);
        px[2] = entry(index, 0);
        switch (alpha_depth) {
            // A missing 8-bit alpha byte reads opaque; missing 4- and 1-bit ones read transparent.
            case 8: px[3] = i < a ? alpha[i] : 255; break;
            case 4: {
                const uint8_t b = i / 2 < a ? alpha[i / 2] : 0;
                px[3] = uint8_t(((i & 1) ? (b >> 4) : (b & 0xF)) * 17);
                break;
            }
            case 1: {
                const uint8_t b = i / 8 < a ? alpha[i / 8] : 0;
                px[3] = ((b >> (i % 8)) & 1) ? 255 : 0;
                break;
            }
            default: px[3] = 255; break;
        }
    }
    return out;
}

std::expected<std::vector<uint8_t>, Error> decode_raw3(std::span<const uint8_t> level, uint32_t width,
                                                       uint32_t height) {
    const uint64_t n = uint64_t(width) * height;
    if (level.size() / 4 < n) return std::unexpected(Error::truncated("raw3 pixels"));
    std::vector<uint8_t> out(n * 4);
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* s = level.data() + i * 4;
        uint8_t* d = out.data() + i * 4;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = s[3];
    }
    return out;
}

std::vector<uint8_t> decode_level(BlockFormat format, uint32_t width, uint32_t height, std::span<const uint8_t> level) {
    if (format == BlockFormat::Rgba8) return {level.begin(), level.end()};
    const uint64_t expected = dxt_expected_size(format, width, height);
    if (level.size() >= expected) return dxt_to_rgba(format, level, width, height);
    std::vector<uint8_t> blocks(expected, 0);
    if (!level.empty()) std::memcpy(blocks.data(), level.data(), level.size());
    return dxt_to_rgba(format, blocks, width, height);
}

}  // namespace quarnel_blp
