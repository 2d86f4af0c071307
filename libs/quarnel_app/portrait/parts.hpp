// What the portrait booths and model panes mirror of a dressed unit. Every spawned part, card,
// hung item and effect model leaves one of these records on its entity; a booth that poses the
// unit again in its own little scene copies the meshes and materials from them instead of walking
// the display caches a second time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::portrait {

using MaterialHandle = engine::Handle<quarnel_world::model_mat::ModelMaterial>;

// On every spawned part of a unit. The re-dressing rewrites `material` when it re-points the part.
struct PortraitPart {
    engine::Handle<engine::Mesh> mesh;
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;
    MaterialHandle material;
};

// On the pivot of a camera-facing card: the booth rebuilds the card around the same joint.
struct PortraitBillboard {
    uint16_t joint = 0;
    uint8_t kind = 0;
    std::optional<glm::vec3> pivot_offset;
    uint32_t attach = 0;   // the attachment id of a hung item's card; 0 for a body card
    bool changed = false;  // set when a held item moved to another attachment
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
};

// On a part that rides a joint of the unit (hung items, effect models): the booth hangs a copy of
// it on the same joint with the same offset.
struct PortraitRider {
    engine::Handle<engine::Mesh> mesh;
    std::vector<MaterialHandle> materials;
    uint16_t joint = 0;
    uint32_t attach = 0;
    glm::vec3 offset{0};
    bool changed = true;
};

// The particle emitters of a hung model, for booths that run their own copies.
struct PortraitEffects {
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    bool changed = true;
    uint32_t attach = 0;
    glm::vec3 offset{0};
    uint16_t joint = 0;
};

}  // namespace quarnel_app::portrait
