// Translucent parts on the other side of a water surface from the camera wear a far-side twin of
// their material: the same material with its depth bias lowered by 40000.99, which moves it ahead
// in the back-to-front order so it draws beyond the water pass, and with the far-copy marker bit
// that tells the shader which half of a straddling part to keep. classify_water_side decides, mostly
// incrementally, which parts are far, which straddle, and swaps their materials.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat {

struct WaterClips;

struct AssetIdHash {
    size_t operator()(MaterialId id) const { return std::hash<uint64_t>{}(uint64_t(id.gen) << 32 | id.index); }
};

// Source id → twin (strong) and twin id → source (strong), added and removed together.
struct FarSideTwins {
    std::unordered_map<MaterialId, MaterialHandle, AssetIdHash> far;
    std::unordered_map<MaterialId, MaterialHandle, AssetIdHash> near;
    uint64_t edits = 0;  // pairs added or removed, so the resource is marked changed only on real edits

    std::optional<MaterialHandle> far_of(const MaterialHandle& h) const;
    std::optional<MaterialId> near_of(MaterialId twin) const;
};

struct FarSideOfWater {};
struct StraddlesWater {};
// On straddle twins, which water-side classification leaves alone.
struct StraddleTwinOf {
    engine::Entity part;
};

ModelMaterial far_twin_of(const ModelMaterial& source);
// The existing twin or a new one (the source must be in the store).
MaterialHandle far_twin(FarSideTwins& twins, MaterialStore& store, const MaterialHandle& source);
// The twin when the part is far and one exists, else the handle itself.
MaterialHandle far_resolved(const MaterialHandle& h, bool far, const FarSideTwins& twins);

// A source was modified: its twin is rebuilt in place (same id). `far` holds the twin strongly,
// so the id cannot go stale; if it has, the invariant is broken and the program stops.
void refresh_twin(FarSideTwins& twins, MaterialStore& store, MaterialId source);

// Once a frame, in Update after the submersion verdict and before the model visibility set; the
// water surfaces are the liquids' (water index, chunk records, the eye's verdict, units' rooms).
struct ClassifyState {
    std::optional<bool> under;
    std::optional<float> sweep_at;
    std::optional<engine::Tick> index_tick;  // the water index's change tick at the last run
    engine::MessageCursor events, removed;  // material asset events, material removals
};
void classify_water_side(engine::World& w, ClassifyState& st);

}  // namespace quarnel_world::model_mat
