/*
 * Turns BLP bytes, given directly or read from the patch chain, into RGBA images, mip chains or
 * per-level grey statistics. The path readers convert the separators, fetch the bytes through
 * read_texture and hand them to the matching byte function, so decoding lives in one place.
 * Decoder errors pass through blp_error and come back as engine errors. Pixel buffers are moved
 * out of the decoder's result, which is local to the call. No state is kept between calls.
 */
#include "quarnel_formats/blp.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_blp/decode.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_formats {

namespace {

engine::Error blp_error(const quarnel_blp::Error& e) { return engine::Error::format("decoding BLP: {}", e.message()); }

// Running totals for one group of pixels. Call add for each pixel and finish once at the end,
// because the mean is only worked out there.
struct GreyAccumulator {
    uint64_t count = 0;
    uint64_t sum = 0;
    GreySummary summary;

    void add(uint8_t grey) {
        ++count;
        sum += grey;
        summary.min = std::min(summary.min, grey);
        summary.max = std::max(summary.max, grey);
    }
    GreySummary finish() {
        // An empty group skips the division by zero and keeps its starting summary: no mean, min
        // 255 and max 0.
        if (count > 0) summary.mean = float(sum) / float(count);
        return summary;
    }
};

// Archive paths use backslashes; callers may write forward slashes. Nothing else changes.
std::string archive_path(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

engine::Result<std::vector<uint8_t>> read_texture(const chain::Chain& chain, const std::string& path) {
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading texture '{}'", path)));
    return bytes;
}

}  // namespace

std::pair<uint32_t, uint32_t> BlpMipChain::mip_size(uint32_t level) const {
    // Shifting a 32-bit value by 32 or more is undefined, so the level wraps: level 32 gives the
    // full size again. For a 256x64 texture, level 7 gives 256 >> 7 = 2 and 64 >> 7 = 0, which is
    // raised to 1.
    const uint32_t s = level % 32;
    return {std::max<uint32_t>(1, width >> s), std::max<uint32_t>(1, height >> s)};
}

BlpMipChain BlpMipChain::into_rgba8() && {
    // The object is consumed, so an RGBA8 chain hands over its buffers without copying a pixel.
    if (format == BlockFormat::Rgba8) return std::move(*this);
    BlpMipChain out{{}, width, height, BlockFormat::Rgba8};
    out.levels.reserve(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        // The level's index is its mip number, so levels must stay in order without gaps or blocks
        // are decoded at the wrong size.
        const auto [w, h] = mip_size(uint32_t(i));
        out.levels.push_back(quarnel_blp::decode_level(format, w, h, levels[i]));
    }
    return out;
}

engine::Result<RgbaImage> blp_to_rgba(std::span<const uint8_t> bytes) {
    auto d = quarnel_blp::decode(bytes);
    if (!d) return std::unexpected(blp_error(d.error()));
    if (d->levels.empty()) return engine::fail("BLP has no level 0");
    auto& level = d->levels.front();
    return RgbaImage{std::move(level.pixels), level.width, level.height};
}

engine::Result<BlpMipChain> blp_bytes_to_mip_chain(std::span<const uint8_t> bytes) {
    auto d = quarnel_blp::decode(bytes);
    if (!d) return std::unexpected(blp_error(d.error()));
    // Keeps at most what was decoded and at least one level if there is any: a level_count of 0
    // with 3 decoded levels keeps 1, and a count of 9 with 7 decoded keeps 7.
    const size_t keep = std::min<size_t>(d->levels.size(), std::max<uint32_t>(d->level_count, 1));
    BlpMipChain chain{{}, d->width, d->height, BlockFormat::Rgba8};
    chain.levels.reserve(keep);
    for (size_t i = 0; i < keep; ++i) chain.levels.push_back(std::move(d->levels[i].pixels));
    return chain;
}

engine::Result<BlpMipChain> blp_bytes_to_native_chain(std::span<const uint8_t> bytes) {
    auto n = quarnel_blp::decode_native(bytes);
    if (!n) return std::unexpected(blp_error(n.error()));
    const size_t keep = std::min<size_t>(n->levels.size(), std::max<uint32_t>(n->level_count, 1));
    BlpMipChain chain{{}, n->width, n->height, n->format};
    chain.levels.reserve(keep);
    for (size_t i = 0; i < keep; ++i) chain.levels.push_back(std::move(n->levels[i].data));
    return chain;
}

engine::Result<std::vector<BlpMipStats>> blp_mip_stats(std::span<const uint8_t> bytes) {
    auto d = quarnel_blp::decode(bytes);
    if (!d) return std::unexpected(blp_error(d.error()));
    std::vector<BlpMipStats> out;
    out.reserve(d->levels.size());
    for (size_t i = 0; i < d->levels.size(); ++i) {
        const auto& level = d->levels[i];
        BlpMipStats s;
        s.level = uint32_t(i);
        s.width = level.width;
        s.height = level.height;
        GreyAccumulator transparent, visible;
        const auto& px = level.pixels;
        // Four bytes make one pixel; a shorter remainder at the end is ignored.
        for (size_t p = 0; p + 4 <= px.size(); p += 4) {
            // The sum is taken wider than a byte, as it can reach 765. For 200, 100, 50 it is 350,
            // giving grey 116, which counts as dark.
            const auto grey = uint8_t((unsigned(px[p]) + px[p + 1] + px[p + 2]) / 3);
            if (grey < 128) ++s.dark_pixels;
            (px[p + 3] == 0 ? transparent : visible).add(grey);
        }
        s.transparent_pixels = transparent.count;
        s.visible_pixels = visible.count;
        s.transparent_grey = transparent.finish();
        s.visible_grey = visible.finish();
        out.push_back(s);
    }
    return out;
}

engine::Result<RgbaImage> read_texture_rgba(const chain::Chain& chain, std::string_view path) {
    const std::string name = archive_path(path);
    auto bytes = read_texture(chain, name);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return blp_to_rgba(*bytes);
}

engine::Result<BlpMipChain> read_texture_mip_chain(const chain::Chain& chain, std::string_view path) {
    const std::string name = archive_path(path);
    auto bytes = read_texture(chain, name);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // The byte decoder does not know the path, so the name is added to its error here.
    return engine::with_context(blp_bytes_to_mip_chain(*bytes), fmt::format("decoding texture '{}'", name));
}

engine::Result<BlpMipChain> read_texture_native_chain(const chain::Chain& chain, std::string_view path) {
    const std::string name = archive_path(path);
    auto bytes = read_texture(chain, name);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return engine::with_context(blp_bytes_to_native_chain(*bytes), fmt::format("decoding texture '{}'", name));
}

}  // namespace quarnel_formats
