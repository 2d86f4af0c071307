// The resource through which the interface, the pre-game screens, sound and the world renderer
// reach the game's files outside the asset server: the patch chain, the loose addon folder, and the
// caches of world textures and interface images. Present only when an installation was found; it
// comes into being in AssetSet.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/spatial_cache.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_assets {

inline const engine::SetLabel AssetSet = engine::declare_set("AssetSet");

namespace world_assets {

using ImageHandle = engine::Handle<engine::Image>;
using Images = engine::Assets<engine::Image>;

// Decoded RGBA8 pixels, row by row.
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const DecodedImage&) const = default;
};

// A world texture: normalised path and the two wrap flags.
struct TextureKey {
    std::string path;
    bool repeat_u = false;
    bool repeat_v = false;
    bool operator==(const TextureKey&) const = default;
};
struct TextureKeyHash {
    size_t operator()(const TextureKey& k) const;
};

// One ground-clutter model material. The cutoff and fade are quantised so that nearly equal float
// parameters share one material.
struct MaterialKey {
    struct Textured {
        std::string path;
        uint8_t blend = 0;  // 0 opaque, 1 alpha-tested, 2..4 blended
        bool two_sided = false;
        uint8_t cutoff = 0;
        uint16_t fade = 0;
        bool wmo = false;
        bool fade_twin = false;
        bool repeat_u = false;
        bool repeat_v = false;
        bool operator==(const Textured&) const = default;
    };
    // Keyed by everything that shapes the material, so a later caller with another fade, cutoff
    // or twin flag does not get the first caller's untextured material.
    struct Untextured {
        uint8_t blend = 0;
        bool two_sided = false;
        uint8_t cutoff = 0;
        uint16_t fade = 0;
        bool wmo = false;
        bool fade_twin = false;
        bool operator==(const Untextured&) const = default;
    };
    std::variant<Textured, Untextured> key;
    bool operator==(const MaterialKey&) const = default;

    // The key model_material builds: textured when the texture resolved.
    static MaterialKey make(std::optional<std::string> normalised_path, uint8_t blend, bool two_sided,
                            std::optional<float> alpha_cutoff, std::optional<float> clutter_far, bool wmo,
                            bool fade_twin, bool repeat_u, bool repeat_v);
};
struct MaterialKeyHash {
    size_t operator()(const MaterialKey& k) const;
};

// '/' becomes '\' and ASCII letters lower case; nothing else changes.
std::string normalize_path(std::string_view path);
// The loose file an "interface\addons\..." path ('\' between its pieces, the prefix in any letter
// case; a normalised path is one) names under `root`, each piece matched ignoring letter case by
// `find_ignoring_case` (world_assets/any_case.hpp: the exact name first, else the first one the
// folder lists); none for any other path, for a piece that is empty, starts with '.' or is not a plain
// name, and for anything that resolves outside the root (symlinks included).
std::optional<std::filesystem::path> loose_addon_file(const std::filesystem::path& root, std::string_view path);
// The archive first (the path as given), then the loose addon folder.
std::optional<std::vector<uint8_t>> read_chain_or_loose(const quarnel_formats::chain::Chain* chain,
                                                        const std::optional<std::filesystem::path>& root,
                                                        std::string_view path);

// Interface images: the key drops a trailing three-letter extension of the normalised path; the
// candidates are key.blp and key.tga, the .tga first when the path ends in ".tga".
std::string sprite_key(std::string_view path);
std::array<std::string, 2> sprite_candidates(std::string_view path);
// Tries the candidates (archive, then loose folder, each decoded by its content: "BLP2" or TGA);
// warns once per call when none decodes.
std::optional<DecodedImage> decode_sprite(const quarnel_formats::chain::Chain* chain,
                                          const std::optional<std::filesystem::path>& root, std::string_view path);
std::optional<std::pair<uint32_t, uint32_t>> sprite_dimensions(const quarnel_formats::chain::Chain* chain,
                                                               const std::optional<std::filesystem::path>& root,
                                                               std::string_view path);

}  // namespace world_assets

namespace materials {
class SharedLightBuffer;
}

namespace world_assets {
using ModelMaterial = engine::ExtendedMaterial<materials::GameModelExt>;
using ModelMaterialHandle = engine::Handle<ModelMaterial>;
using ModelMaterials = engine::Assets<ModelMaterial>;
}  // namespace world_assets

struct WorldAssets {
    WorldAssets() = default;
    // Takes the opened chain; every cache empty, no loose root.
    explicit WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain> opened) : chain(std::move(opened)) {}
    static WorldAssets open(std::shared_ptr<const quarnel_formats::chain::Chain> opened) {
        return WorldAssets(std::move(opened));
    }

    // Reads through the chain are independent positioned reads, so readers share it without a lock.
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    std::optional<std::filesystem::path> loose_addon_root;

    using Handle = world_assets::ImageHandle;
    spatial_cache::SpatialCache<world_assets::TextureKey, Handle, world_assets::TextureKeyHash> textures;
    // An empty value is a cached failure: looked for, missing or undecodable, not looked for again.
    std::unordered_map<std::string, std::optional<Handle>> sprites;
    std::map<std::tuple<std::string, bool, bool>, std::optional<Handle>> wrapped_sprites;
    std::map<std::tuple<std::string, uint32_t, uint32_t>, std::optional<Handle>> resampled_sprites;
    std::unordered_map<std::string, std::optional<world_assets::DecodedImage>> resample_sources;
    std::unordered_map<std::string, std::optional<Handle>> portraits;
    std::unordered_map<std::string, std::optional<Handle>> masks;
    std::unordered_map<std::string, Handle> generated_sprites;
    spatial_cache::SpatialCache<world_assets::MaterialKey, world_assets::ModelMaterialHandle, world_assets::MaterialKeyHash>
        materials;
    // The shared world light record. The engine binds it to every extended material through the
    // render world's shared storage, so the materials made here carry no copy of their own; it is
    // held here for the callers that write or inspect it.
    std::shared_ptr<materials::SharedLightBuffer> light_buffer;

    std::optional<std::vector<uint8_t>> read_file_or_loose(std::string_view path) const;
    // A new root drops the cached failures of sprites, portraits, masks and wrapped sprites.
    void set_loose_addon_root(std::optional<std::filesystem::path> root);
    // A world texture (all mip levels; DXT blocks kept when the device takes them and the sides are
    // multiples of 4, else RGBA8; wrapping per flag, filtering by the texture-filter setting);
    // failures are not cached.
    std::optional<Handle> texture(std::string_view path, bool repeat_u, bool repeat_v, world_assets::Images& images);
    // A ground-clutter model material, one per key (the float parameters quantised). The texture is
    // asked for on every call, so it stays marked in use; one that does not load gives the
    // untextured opaque material. blend: 0 opaque, 1 alpha-tested at the cutoff (224/255 when
    // none), 2..4 blended, anything else alpha-tested.
    world_assets::ModelMaterialHandle model_material(std::optional<std::string_view> texture_path, uint8_t blend,
                                                     bool two_sided, std::optional<float> alpha_cutoff,
                                                     std::optional<float> clutter_far, bool wmo, bool fade_twin,
                                                     bool repeat_u, bool repeat_v, world_assets::Images& images,
                                                     world_assets::ModelMaterials& store);

    std::optional<world_assets::DecodedImage> decode_rgba(std::string_view path) const;
    std::optional<Handle> sprite_texture(std::string_view path, world_assets::Images& images);
    std::optional<Handle> sprite_texture_wrapped(std::string_view path, bool repeat_u, bool repeat_v,
                                                 world_assets::Images& images);
    std::optional<Handle> sprite_texture_tiled(std::string_view path, world_assets::Images& images) {
        return sprite_texture_wrapped(path, true, true, images);
    }
    std::optional<Handle> mask_texture(std::string_view path, world_assets::Images& images);
    std::optional<Handle> portrait_texture(std::string_view path, world_assets::Images& images);
    std::optional<Handle> emblem_mask_texture(std::string_view path, world_assets::Images& images);
    std::optional<Handle> decode_cursor(std::string_view path, world_assets::Images& images) const;
    Handle generated_sprite(const std::string& name, const std::function<world_assets::DecodedImage()>& pixels,
                            world_assets::Images& images);
    using Resampler = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h,
                                                         uint32_t to_w, uint32_t to_h)>;
    std::optional<Handle> resampled_sprite(const std::string& path, uint32_t width, uint32_t height,
                                           const Resampler& resample, world_assets::Images& images);
};

}  // namespace quarnel_assets
