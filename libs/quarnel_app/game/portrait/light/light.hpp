// Booth lighting. A world model material reads the world's shared light buffer; a booth lights its
// model with a light of its own, so every material drawn in a booth is a variant: a copy of the
// world material that reads the booth's light buffer, optionally switched to the rig shading lane.
// Variants are cached by their base material and forgotten when the base material is removed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/resources.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::portrait::light {

using quarnel_world::model_mat::MaterialHandle;
using quarnel_world::model_mat::MaterialId;
using quarnel_world::model_mat::MaterialStore;
using LightBuffer = std::shared_ptr<const engine::gpu::Buffer>;

// Base material id -> its variant. One cache serves one light buffer and one shading lane.
using VariantCache = std::map<MaterialId, MaterialHandle>;

// How a variant shades: keep the base material's lane, or the rig lane (light from the buffer's
// probe slot 0) unfogged or with the base material's fog policy.
enum class ShadingLane : uint8_t { Keep = 0, RigUnfogged = 1, RigFogged = 2 };

// The variant of `base` reading `light`, cached in `cache`. A cached variant is handed out again as
// it stands, even when the base has changed since. None while the base material has no value in
// the store (parked values are realised first). A store that refuses the fresh index is a broken
// invariant: the program stops.
std::optional<MaterialHandle> material_variant(VariantCache& cache, const LightBuffer& light, const MaterialHandle& base,
                                               MaterialStore& materials, ShadingLane lane);

// A booth light rig: its light buffer (absent until the booth set-up made it) and its variants.
struct BoothRig {
    VariantCache variants;
    LightBuffer light;
    // A variant could not be made although the rig has its buffer; the booth sync that reads it
    // clears it and bakes again later.
    bool missed = false;

    // The variant of `base` in the rig's own lane, or `base` itself: without a buffer (the part is
    // drawn lit by the world light) or when the variant cannot be made yet (then `missed` is set).
    MaterialHandle variant(const MaterialHandle& base, MaterialStore& materials);
};

// The booth lights: the portrait rig (unit portraits, buffer "game_portrait_light") and the
// model-pane rig (body booths and dress-up, buffer "game_model_pane_light").
struct BoothLight {
    std::array<BoothRig, 2> rigs;

    BoothRig& portrait() { return rigs[0]; }
    BoothRig& model_pane() { return rigs[1]; }
    const BoothRig& portrait() const { return rigs[0]; }
    const BoothRig& model_pane() const { return rigs[1]; }

    // The booth set-up's light from its two buffers (either may still be missing).
    static BoothLight with_buffers(std::optional<engine::gpu::Buffer> portrait, std::optional<engine::gpu::Buffer> model_pane);
};

// Every frame: for each removed model material since the last run, drops its entries from both
// rigs' caches (their variants go with the last handle); the resource is marked changed only then.
void reap_dead_variants(engine::MessageReader<engine::AssetEvent<quarnel_world::model_mat::ModelMaterial>> events,
                        engine::ResMut<BoothLight> light);

}  // namespace quarnel_app::portrait::light
