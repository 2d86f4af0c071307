/*
 * Turns RGBA8 pixel lists into engine images and does the pixel work they need first. The
 * single-image builders check the byte count, edit the pixels where needed, pass them to the blp
 * builders and then adjust format or sampler. The liquid path resizes every frame into one buffer,
 * level by level, and notes where each piece starts so that equalising can edit it in place. It
 * also reads the texture-filter setting and the liquid switch; the other image helpers depend on
 * their arguments alone. The grid arithmetic at the end is independent of the images.
 */
#include "quarnel_assets/world_assets/images.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/tex_filter.hpp"

namespace quarnel_assets::world_assets::images {

namespace {

using engine::gpu::Format;
using engine::gpu::SamplerDesc;

engine::Result<void> check_pixels(std::string_view what, uint32_t w, uint32_t h, size_t bytes) {
    if (w == 0 || h == 0) return engine::failf("{}: {}x{} has no pixels", what, w, h);
    if (bytes != uint64_t(w) * h * 4) return engine::failf("{}: {}x{} needs {} bytes, {} given", what, w, h, uint64_t(w) * h * 4, bytes);
    return {};
}

// One channel of every frame at one level brought to the average, one step per visited pixel.
void equalise_level(std::vector<uint8_t>& data, const std::vector<uint64_t>& starts, uint64_t pixels) {
    const size_t frames = starts.size();
    if (pixels == 0 || frames == 0) return;
    const unsigned __int128 n = (unsigned __int128)pixels * frames;
    for (int ch = 0; ch < 4; ++ch) {
        // Summed over all frames before any is changed, so each frame aims for the same average.
        uint64_t total = 0;
        for (uint64_t s : starts)
            for (uint64_t i = 0; i < pixels; ++i) total += data[s + i * 4 + ch];
        for (uint64_t s : starts) {
            uint64_t own = 0;
            for (uint64_t i = 0; i < pixels; ++i) own += data[s + i * 4 + ch];
            // The pixel factor cancels, leaving total / frames rounded down: two frames with sums
            // 100 and 301 both aim for 200. The 128-bit product keeps total * pixels from
            // wrapping.
            const auto target = uint64_t((unsigned __int128)total * pixels / n);
            int64_t change = int64_t(target) - int64_t(own);
            // A stride of 7 spreads the one-step changes over the image instead of filling the
            // first rows. As 7 is prime, it still visits each pixel once per pass unless the pixel
            // count is a multiple of 7, where the stride falls back to 1.
            const uint64_t stride = pixels % 7 == 0 ? 1 : 7;
            while (change != 0) {
                bool moved = false;
                for (uint64_t m = 0; m < pixels && change != 0; ++m) {
                    uint8_t& v = data[s + ((m * stride) % pixels) * 4 + ch];
                    if (change > 0 && v < 255) {
                        ++v;
                        --change;
                        moved = true;
                    } else if (change < 0 && v > 0) {
                        --v;
                        ++change;
                        moved = true;
                    }
                }
                // A pass in which every value is already at 0 or 255 ends the loop, which could
                // not finish otherwise.
                if (!moved) break;
            }
        }
    }
}

}  // namespace

engine::Result<engine::Image> sprite_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    if (auto ok = check_pixels("sprite image", width, height, rgba.size()); !ok) return std::unexpected(ok.error());
    return blp::sprite_image(width, height, std::move(rgba));
}

engine::Result<engine::Image> cursor_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    if (auto ok = check_pixels("cursor image", width, height, rgba.size()); !ok) return std::unexpected(ok.error());
    return blp::cursor_image(width, height, std::move(rgba));
}

void whiten(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
}

engine::Result<engine::Image> mask_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    if (auto ok = check_pixels("mask image", width, height, rgba.size()); !ok) return std::unexpected(ok.error());
    auto img = blp::sprite_image(width, height, std::move(rgba));
    // Replaces the sRGB format of a plain sprite, so the mask's colour channels are sampled as
    // stored, without conversion to linear.
    img.desc.fmt = Format::RGBA8;
    return img;
}

engine::Result<engine::Image> sprite_image_wrapped(uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                                   bool repeat_u, bool repeat_v) {
    if (auto ok = check_pixels("sprite image", width, height, rgba.size()); !ok) return std::unexpected(ok.error());
    auto img = blp::sprite_image(width, height, std::move(rgba));
    // Only the u and v modes change; the rest of the sampler stays as the sprite builder set it.
    img.sampler->u = repeat_u ? SamplerDesc::Repeat : SamplerDesc::Clamp;
    img.sampler->v = repeat_v ? SamplerDesc::Repeat : SamplerDesc::Clamp;
    return img;
}

engine::Result<engine::Image> sprite_image_tiled(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    return sprite_image_wrapped(width, height, std::move(rgba), true, true);
}

void cut_to_disc(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba) {
    if (width == 0 || height == 0 || rgba.size() != uint64_t(width) * height * 4) return;
    const float cx = float(width) / 2, cy = float(height) / 2, r = std::min(cx, cy);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            // Distance is measured from the pixel's centre, and coverage falls from 1 to 0 over
            // the last pixel inside the radius. In a 4x4 image the radius is 2: pixel (1,0) lies
            // 1.58 from the middle, so its coverage is 0.42 and alpha 255 becomes 107, while
            // corner (0,0) at 2.12 becomes 0.
            const float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t& a = rgba[(size_t(y) * width + x) * 4 + 3];
            a = uint8_t(std::clamp(std::round(float(a) * coverage), 0.0f, 255.0f));
        }
}

engine::Result<engine::Image> portrait_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    if (auto ok = check_pixels("portrait image", width, height, rgba.size()); !ok) return std::unexpected(ok.error());
    cut_to_disc(width, height, rgba);
    return blp::sprite_image(width, height, std::move(rgba));
}

void extend_nearest(std::vector<uint8_t>& out, std::span<const uint8_t> src, uint32_t sw, uint32_t sh, uint32_t tw,
                    uint32_t th) {
    const uint64_t target = uint64_t(tw) * th * 4;
    // A stated size whose byte count does not fit in 64 bits would wrap to a small count and let
    // the sampling below read far past the source.
    uint64_t need = 0;
    const bool wraps = __builtin_mul_overflow(uint64_t(sw) * sh, uint64_t(4), &need);
    // Even without a usable source the output grows by exactly the target size, which keeps the
    // offsets of later levels right.
    if (wraps || src.size() < need || need == 0) {
        out.resize(out.size() + target, 0);
        return;
    }
    if (sw == tw && sh == th) {
        out.insert(out.end(), src.begin(), src.begin() + ptrdiff_t(need));
        return;
    }
    const size_t at = out.size();
    // This may move the storage of out, so src must not point into it.
    out.resize(at + target);
    for (uint32_t y = 0; y < th; ++y) {
        // Rounds down in 64 bits, so the index stays below the source side: 4 rows shrunk to 2
        // take rows 0 and 2, and 2 rows grown to 4 take 0, 0, 1, 1.
        const uint64_t sy = uint64_t(y) * sh / th;
        for (uint32_t x = 0; x < tw; ++x) {
            const uint64_t sx = uint64_t(x) * sw / tw;
            std::memcpy(out.data() + at + (uint64_t(y) * tw + x) * 4, src.data() + (sy * sw + sx) * 4, 4);
        }
    }
}

uint64_t mip_chain_byte_size(uint32_t size, uint32_t levels) {
    uint64_t n = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        // Shifting a 32-bit value by 32 or more is undefined, hence the guard; levels past 1x1 go
        // on counting 4 bytes each. Size 4 with 3 levels gives 64 + 16 + 4 = 84.
        const uint64_t s = i < 32 ? std::max<uint64_t>(size >> i, 1) : 1;
        n += s * s * 4;
    }
    return n;
}

uint64_t image_gpu_bytes(const engine::Image& image) {
    const auto& d = image.desc;
    uint64_t n = 0;
    for (uint32_t i = 0; i < std::max(d.mips, 1u); ++i) {
        // Sides halve separately and stop at 1, so an 8x2 image goes 8x2, 4x1, 2x1, 1x1. A mip or
        // layer count of 0 is counted as 1.
        const uint32_t w = i < 32 ? std::max(d.w >> i, 1u) : 1, h = i < 32 ? std::max(d.h >> i, 1u) : 1;
        n += engine::gpu::region_bytes(d.fmt, w, h) * std::max(d.layers, 1u);
    }
    return n;
}

engine::Result<engine::Image> liquid_frame_array(std::span<const quarnel_formats::BlpMipChain> frames, bool equalise) {
    if (frames.empty()) return engine::fail("liquid frame array: no frames");
    const uint32_t e = frames.front().width;
    if (e == 0) return engine::fail("liquid frame array: the first frame has no width");
    // The level choice below subtracts 1 from the level count, which would wrap for an empty
    // frame.
    for (size_t f = 0; f < frames.size(); ++f)
        if (frames[f].levels.empty()) return engine::failf("liquid frame array: frame {} has no levels", f);
    // A side of 64 gives 7 levels, 64 down to 1.
    const uint32_t levels = uint32_t(std::bit_width(e));  // ⌊log2 e⌋ + 1
    const uint64_t per_frame = mip_chain_byte_size(e, levels);
    if (per_frame * frames.size() > (uint64_t(1) << 31)) return engine::fail("liquid frame array: too large");

    // The engine's images hold each level with all its layers.
    engine::Image img;
    img.data.reserve(size_t(per_frame * frames.size()));
    std::vector<std::vector<uint64_t>> starts(levels);
    // Level outside, frame inside: this order produces the layout the engine expects, and
    // starts[j] lists the frames of level j in layer order.
    for (uint32_t j = 0; j < levels; ++j) {
        const uint32_t k = std::max(e >> j, 1u);
        for (const auto& frame : frames) {
            uint32_t src = 0;
            // Halvings between the frame's width and k give its level: width 256 for k = 64 is 4,
            // so level 2. A frame with too few levels uses its last one, and a frame narrower than
            // k uses level 0; the resize then brings either to k x k.
            if (frame.width >= k)
                src = std::min<uint32_t>(uint32_t(frame.levels.size() - 1), uint32_t(std::countr_zero(frame.width / k)));
            const auto [w, h] = frame.mip_size(src);
            starts[j].push_back(img.data.size());
            extend_nearest(img.data, frame.levels[src], w, h, k, k);
        }
    }
    // Each level is averaged on its own, after all frames are in place, because the average needs
    // every frame.
    if (equalise && !quarnel_assets::switches::liquid_dc.equals("raw"))
        for (uint32_t j = 0; j < levels; ++j) {
            const uint64_t k = std::max(e >> j, 1u);
            equalise_level(img.data, starts[j], k * k);
        }

    img.desc.label = "liquid frames";
    img.desc.w = img.desc.h = e;
    img.desc.layers = uint32_t(frames.size());
    img.desc.mips = levels;
    img.desc.fmt = Format::RGBA8;
    img.desc.array = true;
    img.desc.usage = engine::gpu::CopySrc | engine::gpu::CopyDst | engine::gpu::Sampled;
    const TexFilterSetting filter = tex_filter::tex_filter();
    SamplerDesc s;
    s.u = s.v = SamplerDesc::Repeat;
    s.w = SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = true;
    s.mip_linear = filter.mip_linear();
    s.aniso = filter.anisotropy_clamp();
    img.sampler = s;
    img.keep_cpu = false;
    return img;
}

}  // namespace quarnel_assets::world_assets::images

namespace quarnel_assets::minimap_grid {

namespace {

uint32_t sat_u32_ceil(float v) {
    const float c = std::ceil(v);
    // Written as a negated comparison so that NaN also gives 0; converting NaN or an out-of-range
    // float to an integer is undefined.
    if (!(c > 0)) return 0;
    if (c >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(c);
}

}  // namespace

AxisGrid group_axis_grid(float extent) {
    // Two cells per unit of extent, at least one; NaN is replaced before it can reach the
    // comparison.
    const float twice = std::isnan(extent) ? 1.0f : std::max(2 * extent, 1.0f);
    const uint32_t b = std::max(1u, sat_u32_ceil(twice));
    // The cap keeps bit_ceil within range, as its result must fit in 32 bits.
    uint32_t cells = std::bit_ceil(std::min<uint32_t>(b, 1u << 30));
    // The span therefore stays between 16 and 128. Extent 20 asks for 40 cells, rounds up to 64
    // and spans 32; extent 300 asks for 600, is held at 256 and spans 128, with 3 tiles.
    cells = std::clamp<uint32_t>(cells, 32, 256);
    const float t = std::isnan(extent) ? 0.0f : std::ceil(extent / 128.0f);
    uint32_t tiles = 0;
    if (t >= 4294967296.0f) tiles = std::numeric_limits<uint32_t>::max();
    else if (t > 0) tiles = uint32_t(t);
    // Zero, negative and NaN extents still get one tile.
    return {float(cells) * 0.5f, std::max(tiles, 1u)};
}

}  // namespace quarnel_assets::minimap_grid
