// BLP textures as engine images: the asset loader for "blp" files with its six image kinds, and
// the builders behind them, which other features call directly when they hold decoded pixels or
// a mip chain already. The kind decides the colour space, whether the whole chain is uploaded,
// whether DXT blocks may stay blocks, the sampler, and whether the pixels stay in main memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/loader.hpp"
#include "engine/render/image.hpp"
#include "quarnel_assets/gpu_blp.hpp"

namespace quarnel_assets::blp {

enum class BlpVariant : uint8_t { WorldArt = 0, Sprite = 1, Effect = 2, PointSprite = 3, MapTile = 4, Cursor = 5 };

// The variant's name in per-asset meta data ("WorldArt", ...), and back (none for an unknown name).
std::string_view variant_name(BlpVariant v);
std::optional<BlpVariant> variant_from_name(std::string_view name);

struct BlpLoaderSettings {
    BlpVariant variant = BlpVariant::WorldArt;
    bool operator==(const BlpLoaderSettings&) const = default;
};

// Width × height RGBA8 pixels (the length is checked when the image is uploaded).
engine::Image cursor_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Image sprite_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Image effect_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
engine::Image map_tile_image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
// The chain's own format and all its levels.
engine::Image world_art_image(gpu_blp::UploadChain chain, bool repeat_u, bool repeat_v);
engine::Image point_sprite_image(gpu_blp::UploadChain chain);

// The samplers the kinds use; world art and point sprites read the process texture filter.
engine::gpu::SamplerDesc clamped_linear_sampler();
engine::gpu::SamplerDesc world_art_sampler(bool repeat_u, bool repeat_v);
engine::gpu::SamplerDesc point_sprite_sampler();

// The whole load on bytes already read: `path` gives the world-art wrap marker. Memory running
// out fails the load with "loading BLP {path}: out of memory".
engine::Result<engine::Image> load_blp_image(std::span<const uint8_t> bytes, BlpVariant variant, std::string_view path);

struct BlpImageLoader final : engine::AssetLoader<engine::Image, BlpLoaderSettings> {
    std::vector<std::string> extensions() const override { return {"blp"}; }
    engine::Result<engine::Image> load(std::vector<uint8_t> bytes, const BlpLoaderSettings& settings,
                                       engine::LoadContext& ctx) override {
        return load_blp_image(bytes, settings.variant, ctx.path());
    }
};

}  // namespace quarnel_assets::blp
