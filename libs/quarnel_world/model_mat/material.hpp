// The one constructor of model materials. A batch's draw facts become a cache key; identical keys
// share one material (one pipeline key, one bind group) however many parts draw it. New materials
// are parked (see parked.hpp) until a part that uses them is in view.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/spatial_cache.hpp"
#include "quarnel_m2/models/key_anim.hpp"

namespace quarnel_world::model_mat {

using ModelMaterial = engine::ExtendedMaterial<quarnel_assets::materials::GameModelExt>;
using MaterialHandle = engine::Handle<ModelMaterial>;
using MaterialId = engine::AssetId<ModelMaterial>;
using MaterialStore = engine::Assets<ModelMaterial>;
using UvTrack = std::shared_ptr<const quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>>;
using ColourTrack = std::shared_ptr<const quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>;

enum class BlendClass : uint8_t { Opaque = 0, AlphaKey = 1, Alpha = 2, Mod = 3, Mod2x = 4 };
enum class FogPolicy : uint8_t { Scene = 0, Black = 1, White = 2, Grey = 3, Unfogged = 4 };
enum class ShadeSel : uint8_t { Lit = 0, Matte = 1, Shadowed = 2, Rig = 3 };
enum class WmoBatchClass : uint8_t { Trans = 0, Int = 1, Ext = 2 };
enum class PartClass : uint8_t { Doodad = 0, Wmo = 1, Creature = 2, GameObject = 3 };

// A batch's blend class byte as the format readers set it (the file's blend mode already mapped,
// its additive modes carried by the batch's own additive flag); a byte past Mod2x reads as Mod2x.
inline BlendClass blend_class_of(uint8_t blend) { return BlendClass(std::min<uint8_t>(blend, 4)); }

// Every entity that draws a model batch with a model material.
struct ModelPart {
    PartClass cls = PartClass::Doodad;
    BlendClass lane = BlendClass::Opaque;
    bool operator==(const ModelPart&) const = default;
};

// What the material binds of the shared light buffer: its generation (a rebuilt buffer gives new
// keys, so old materials are no longer handed out). Put into the main world by the lighting set-up.
struct LightBinding {
    uint32_t generation = 0;
};

// The facts of one batch, as model_material takes them.
struct MatFacts {
    BlendClass blend = BlendClass::Opaque;
    bool two_sided = false, wmo = false, interior = false, unlit = false, additive = false, fade_twin = false,
         no_depth_write = false, depth_always = false;
    FogPolicy fog = FogPolicy::Scene;
    bool env_mapped = false;
    ShadeSel shade = ShadeSel::Lit;
    uint16_t order = 0;
    UvTrack uv_track;
    ColourTrack colour_track;
    std::optional<WmoBatchClass> wmo_class;
    std::optional<std::array<uint8_t, 3>> emissive;
    bool window = false, sky_depth = false;
    std::optional<engine::Entity> owner;
};

// The cache key. The animation tracks are held, not named by address: a key that only remembered
// an address would match a later track allocated where a freed one lived, and hand out a material
// seeded from the wrong animation. Holding the track keeps its address unique for the key's life,
// so comparing and hashing the pointer stays constant-time.
struct MatKey {
    uint32_t light_generation = 0;
    std::optional<engine::AssetId<engine::Image>> texture;
    BlendClass blend = BlendClass::Opaque;
    bool two_sided = false, wmo = false, interior = false, unlit = false, additive = false, fade_twin = false,
         no_depth_write = false, depth_always = false;
    FogPolicy fog = FogPolicy::Scene;
    bool env_mapped = false;
    ShadeSel shade = ShadeSel::Lit;
    uint16_t order = 0;
    UvTrack uv_track;
    ColourTrack colour_track;
    std::optional<WmoBatchClass> wmo_class;
    std::optional<std::array<uint8_t, 3>> emissive;
    bool window = false, prefill = false, sky_depth = false;
    std::optional<engine::Entity> owner;

    static MatKey of(const MatFacts& f, std::optional<engine::AssetId<engine::Image>> texture, uint32_t light_generation);
    bool operator==(const MatKey&) const = default;
};

struct MatKeyHash {
    size_t operator()(const MatKey& k) const;
};

// The cache: a spatial cache of world art (a hit clears the entry's scope stamp; the art scope
// drops entries stamped far away, on the ground plane, and at least 30 seconds ago). Holds strong
// handles, so a cached material lives at least as long as its entry.
struct ModelMaterials : quarnel_assets::spatial_cache::SpatialCache<MatKey, MaterialHandle, MatKeyHash> {};

// The map-change step: with at least one unread map-change message, logs "model materials
// evicted: <entries>" once and clears the cache (parts keep their materials). Returns whether it
// cleared.
bool evict_model_materials(ModelMaterials& cache, size_t unread_map_changes);

// QUARNEL_NO_ALPHATEST present (any value, the empty one too); read once.
bool alphatest_disabled();
// QUARNEL_WMO_BIAS exactly "0"; read once.
bool wmo_bias_off();

// The batch marker bits and the six extension vectors model_material writes for a key.
uint32_t marker_bits(const MatKey& k);
ModelMaterial build_material(const MatKey& k, std::optional<engine::Handle<engine::Image>> texture);

// The material for a batch: the cached one when the key is known (the passed texture is released),
// else a new one, parked and cached.
MaterialHandle model_material(ModelMaterials& cache, MaterialStore& store,
                              std::optional<engine::Handle<engine::Image>> texture, const MatFacts& facts,
                              LightBinding light);

// The depth-only pre-fill twin of a part's material: writes depth with colour masked; an alpha-keyed
// source also discards its cut-out texels first. Cached and parked like model_material.
MaterialHandle zfill_material(ModelMaterials& cache, MaterialStore& store,
                              std::optional<engine::Handle<engine::Image>> texture, bool two_sided, bool alpha_keyed,
                              LightBinding light);

}  // namespace quarnel_world::model_mat
