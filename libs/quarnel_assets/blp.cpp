/*
 * Turns BLP bytes, decoded pixels or a ready mip chain into an engine image with the format, usage
 * flags, sampler and main-memory choice of its kind. load_blp_image guards load_image, which
 * splits into two paths: WorldArt and PointSprite keep their mip chain and pass through
 * gpu_blp::for_upload into chain_image, while the other four kinds decode to RGBA8 and end in
 * plain_image. The two chain samplers read the process texture filter at the moment of the call.
 * The chain path also depends on the block-compression decision in gpu_blp; a load that runs
 * before that decision is published expands DXT blocks to RGBA8.
 */
#include "quarnel_assets/blp.hpp"

#include <array>
#include <new>

#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tex_filter.hpp"

namespace quarnel_assets::blp {

namespace {

using engine::gpu::Format;
using engine::gpu::SamplerDesc;

// The position in this array is the enum value, in both directions: index 3 is "PointSprite" and
// BlpVariant::PointSprite is 3. Reordering one without the other would make meta data select the
// wrong kind.
constexpr std::array<std::string_view, 6> kVariantNames{"WorldArt", "Sprite", "Effect", "PointSprite", "MapTile",
                                                        "Cursor"};

// Takes the pixels over without copying and does not compare their length with w × h × 4;
// load_image does that for pixels it decoded. An empty sampler option is passed on as it is.
engine::Image plain_image(uint32_t w, uint32_t h, std::vector<uint8_t> rgba, Format fmt, std::optional<SamplerDesc> s,
                          bool keep_cpu) {
    engine::Image img;
    img.desc.w = w;
    img.desc.h = h;
    img.desc.fmt = fmt;
    img.desc.usage = engine::gpu::Sampled | engine::gpu::CopyDst;
    img.data = std::move(rgba);
    img.sampler = s;
    img.keep_cpu = keep_cpu;
    return img;
}

// Level 0 first, concatenated once into a buffer of their total length.
engine::Image chain_image(gpu_blp::UploadChain up, SamplerDesc sampler) {
    engine::Image img;
    img.desc.w = up.chain.width;
    img.desc.h = up.chain.height;
    // The level count has to agree with the bytes joined below, since the image carries one buffer
    // and no per-level offsets.
    img.desc.mips = uint32_t(up.chain.levels.size());
    img.desc.fmt = up.format;
    img.desc.usage = engine::gpu::CopySrc | engine::gpu::CopyDst | engine::gpu::Sampled;
    size_t total = 0;
    for (const auto& l : up.chain.levels) total += l.size();
    // A lone level is moved instead of copied. With more levels the reserve above keeps the
    // inserts from reallocating.
    if (up.chain.levels.size() == 1) {
        img.data = std::move(up.chain.levels.front());
    } else {
        img.data.reserve(total);
        for (const auto& l : up.chain.levels) img.data.insert(img.data.end(), l.begin(), l.end());
    }
    img.sampler = sampler;
    img.keep_cpu = false;
    return img;
}

}  // namespace

// The value is used as an index unchecked, so v must be one of the six enumerators.
std::string_view variant_name(BlpVariant v) { return kVariantNames[size_t(v)]; }

// The match is exact and case-sensitive: "Cursor" gives the value 5, "cursor" gives none.
std::optional<BlpVariant> variant_from_name(std::string_view name) {
    for (size_t i = 0; i < kVariantNames.size(); ++i)
        if (kVariantNames[i] == name) return BlpVariant(i);
    return std::nullopt;
}

// The base the other two samplers start from: smooth within a level, no blending between levels,
// no anisotropy.
SamplerDesc clamped_linear_sampler() {
    SamplerDesc s;
    s.u = s.v = s.w = SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = true;
    s.mip_linear = false;
    s.aniso = 1;
    return s;
}

// Each axis wraps on its own, so a texture can repeat along u and clamp along v; w stays clamped
// from the base.
SamplerDesc world_art_sampler(bool repeat_u, bool repeat_v) {
    const TexFilterSetting f = tex_filter::tex_filter();
    SamplerDesc s = clamped_linear_sampler();
    s.u = repeat_u ? SamplerDesc::Repeat : SamplerDesc::Clamp;
    s.v = repeat_v ? SamplerDesc::Repeat : SamplerDesc::Clamp;
    s.mip_linear = f.mip_linear();
    s.aniso = f.anisotropy_clamp();
    return s;
}

// Takes the blending between mip levels from the filter setting but not its anisotropy, which
// stays 1.
SamplerDesc point_sprite_sampler() {
    SamplerDesc s = clamped_linear_sampler();
    s.mip_linear = tex_filter::tex_filter().mip_linear();
    return s;
}

// The one builder here that keeps the pixels in main memory and sets no sampler.
engine::Image cursor_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    return plain_image(width, height, std::move(rgba), Format::RGBA8Srgb, std::nullopt, true);
}
engine::Image sprite_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    return plain_image(width, height, std::move(rgba), Format::RGBA8Srgb, clamped_linear_sampler(), false);
}
// The format is not sRGB, so sampling returns the stored value undecoded: a byte of 128 reads as
// about 0.50, where sprite_image's sRGB format would give about 0.22.
engine::Image effect_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    return plain_image(width, height, std::move(rgba), Format::RGBA8, clamped_linear_sampler(), false);
}
engine::Image map_tile_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    return plain_image(width, height, std::move(rgba), Format::RGBA8, clamped_linear_sampler(), false);
}

engine::Image world_art_image(gpu_blp::UploadChain chain, bool repeat_u, bool repeat_v) {
    return chain_image(std::move(chain), world_art_sampler(repeat_u, repeat_v));
}

engine::Image point_sprite_image(gpu_blp::UploadChain chain) {
    return chain_image(std::move(chain), point_sprite_sampler());
}

namespace {

engine::Result<engine::Image> load_image(std::span<const uint8_t> bytes, BlpVariant variant, std::string_view path) {
    switch (variant) {
        case BlpVariant::WorldArt:
        case BlpVariant::PointSprite: {
            auto chain = quarnel_formats::blp_bytes_to_native_chain(bytes);
            if (!chain) return std::unexpected(std::move(chain.error()));
            // for_upload has no error result: a chain without a usable level comes back as a 1 × 1
            // placeholder. On this path a load therefore fails at parsing, not over level sizes.
            auto up = gpu_blp::for_upload(std::move(*chain));
            if (variant == BlpVariant::PointSprite) return point_sprite_image(std::move(up));
            // The path matters for world art alone; the other kinds have fixed wrap modes.
            const auto [u, v] = sampler_mode_of(path);
            return world_art_image(std::move(up), u == Wrap::Repeat, v == Wrap::Repeat);
        }
        case BlpVariant::Sprite:
        case BlpVariant::Effect:
        case BlpVariant::MapTile:
        case BlpVariant::Cursor: {
            auto img = quarnel_formats::blp_to_rgba(bytes);
            if (!img) return std::unexpected(std::move(img.error()));
            // A decoded level 0 of the wrong length (never from a sound file) would fail the upload;
            // refuse it here with the size it claims.
            if (img->width == 0 || img->height == 0 || img->pixels.size() != uint64_t(img->width) * img->height * 4)
                return engine::failf("BLP level 0 of {}x{} has {} bytes", img->width, img->height, img->pixels.size());
            // Width and height are plain integers, so moving the pixels out in the same call
            // leaves them readable.
            if (variant == BlpVariant::Sprite) return sprite_image(img->width, img->height, std::move(img->pixels));
            if (variant == BlpVariant::Effect) return effect_image(img->width, img->height, std::move(img->pixels));
            if (variant == BlpVariant::MapTile) return map_tile_image(img->width, img->height, std::move(img->pixels));
            return cursor_image(img->width, img->height, std::move(img->pixels));
        }
    }
    // Reached when the value is none of the enumerators, because each case above returns.
    return engine::fail("unknown BLP image kind");
}

}  // namespace

// Running out of memory becomes an ordinary load error naming the path. Other exception types pass
// through to the caller.
engine::Result<engine::Image> load_blp_image(std::span<const uint8_t> bytes, BlpVariant variant, std::string_view path) {
    try {
        return load_image(bytes, variant, path);
    } catch (const std::bad_alloc&) {
        return engine::failf("loading BLP {}: out of memory", path);
    }
}

}  // namespace quarnel_assets::blp
