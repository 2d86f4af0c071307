// The keys that decide whether a booth must be built again: what a unit portrait was last built
// from (LookKey) and what a body booth was last built from (SnapKey). Assets are compared by id, so
// a strong handle and an id-only handle of the same asset give the same key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/dressing/types.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::portrait {

// One drawn mesh with its material.
using MeshKey = std::pair<engine::AssetId<engine::Mesh>, engine::AssetId<quarnel_world::model_mat::ModelMaterial>>;

// One emitter set: its joint, the raw bits of its offset and the number of emitter records.
struct EffectKey {
    uint16_t joint = 0;
    std::array<uint32_t, 3> offset_bits{};
    uint32_t count = 0;
    auto operator<=>(const EffectKey&) const = default;
};

struct LookKey {
    std::vector<MeshKey> meshes;  // parts, then riders, then billboards, in collection order
    std::vector<EffectKey> effects;
    bool operator==(const LookKey&) const = default;
};

struct SnapKey {
    std::vector<MeshKey> meshes;  // sorted; riders and cards on hand or sheath points left out
    std::vector<EffectKey> effects;
    std::optional<dressing::DressKey> dress;
    engine::Entity entity{};
    uint32_t revision = 0;
    uint32_t pane_epoch = 0;
    uint32_t aspect_bits = 0;
    bool operator==(const SnapKey&) const = default;
};

}  // namespace quarnel_app::portrait
