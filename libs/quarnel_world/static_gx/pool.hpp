// The render side's bookkeeping of the static-geometry pass that needs no device: the per-item
// records the shader reads, the draw runs of a cell, and the texture pool's ledger of array
// classes and layers (which textures live where).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_world/static_gx/store.hpp"

namespace quarnel_world::static_gx {

inline constexpr uint32_t kRecMasked = 1u;
inline constexpr uint32_t kRecInteriorFog = 1u << 14;

struct GxRun {
    uint16_t slot = 0;
    uint32_t index_start = 0, index_end = 0;
    std::optional<uint16_t> group;
    uint8_t cutout = 0, two_sided = 0;
    bool operator==(const GxRun&) const = default;
};

bool mask_bit(std::span<const uint64_t> mask, size_t i);

// One record per item: layer, batch order, window colour, probe slot * 2 | masked (bit 14: fog).
std::vector<glm::uvec4> item_records(std::span<const GxItemDraw> items, std::span<const uint16_t> layers,
                                     std::span<const uint64_t> mask);
// Rewrites bit 0 from the mask; returns whether any record changed.
bool apply_mask(std::vector<glm::uvec4>& records, std::span<const uint64_t> mask);
// Rewrites bit 14 from the view's interior-fog bytes by each item's group key.
void apply_fog(std::vector<glm::uvec4>& records, std::span<const GxItemDraw> items, std::span<const uint8_t> fog);

// Runs of neighbouring unmasked items that share slot, pipeline variant and group.
std::vector<GxRun> build_runs(std::span<const GxItemDraw> items, std::span<const uint16_t> item_slots,
                              std::span<const uint64_t> mask);

// The extent of mip level m of a pooled layer: the level's true size. A compressed level smaller
// than its block (2x2, 1x1) is copied with that size; a block-rounded extent is rejected by GL.
glm::uvec2 mip_copy_extent(uint32_t width, uint32_t height, uint32_t level);

// A pool class's key: texture format (an opaque number), size, depth and mip count.
struct GxPoolKey {
    uint32_t format = 0;
    uint32_t width = 0, height = 0, depth = 1, mip_count = 1;
    auto operator<=>(const GxPoolKey&) const = default;
};

struct GxPoolClassLedger {
    GxPoolKey key;
    uint32_t capacity = 0;
    uint32_t used = 0;  // layers handed out in order 0, 1, 2, ... and never given back
};

struct GxLayer {
    uint16_t cls = 0, layer = 0;
    bool operator==(const GxLayer&) const = default;
};

// Where every pooled texture lives. A texture keeps its layer for the life of the pool, even when
// no cell uses it any more; the pool goes as a whole once no cell is published.
class GxPoolLedger {
public:
    explicit GxPoolLedger(uint32_t max_layers = 2048) : max_layers_(max_layers) {}

    // The class that takes the next texture of `key`, and whether it is new (its texture must be
    // created with `capacity` layers).
    std::pair<uint16_t, bool> class_with_room(const GxPoolKey& key);
    // The layer of a texture, taken when new (and then `fresh` tells the caller to copy it in).
    struct Placed {
        GxLayer at;
        bool fresh = false;
        bool new_class = false;
    };
    Placed place(TextureId texture, const GxPoolKey& key);
    // The 1x1 white layer untextured items (and textures that failed to load) sample.
    Placed white(uint32_t white_format);
    // The layer an item samples: none while its texture still loads (the cell waits), the white
    // layer once its load failed, so a broken texture does not defer its cell forever.
    enum class Source : uint8_t { Ready, Loading, Failed };
    std::optional<Placed> resolve(std::optional<TextureId> texture, Source source, const GxPoolKey& key,
                                  uint32_t white_format);
    // A layer whose class could not be made or whose copy failed stays the texture's (or the white
    // texel's), but is filled again the next time it is asked for: left as it is, it would be
    // sampled as garbage for good.
    void unfilled_white();
    void unfilled(TextureId texture);
    void clear();

    const std::vector<GxPoolClassLedger>& classes() const { return classes_; }
    std::optional<GxLayer> find(TextureId texture) const;

private:
    // The next layer of a class with room for `key`.
    Placed take_layer(const GxPoolKey& key);
    uint32_t max_layers_;
    std::vector<GxPoolClassLedger> classes_;
    std::map<TextureId, GxLayer> layers_, unfilled_;
    std::optional<GxLayer> white_;
    bool white_unfilled_ = false;
};

// Estimated bytes of an array class (the timing line's arrays_mb).
uint64_t pool_class_bytes(const GxPoolKey& key, uint32_t capacity, uint32_t bytes_per_texel_x2);

}  // namespace quarnel_world::static_gx
