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

// On every drawn mesh of a unit's own body. `material` is the world's own material, before any
// booth lighting; the re-dressing rewrites it when it re-points the part.
struct PortraitPart {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;  // the same part skinned, when it is
};

// On a non-skinned mesh hung on one joint (a held item, an attached model): the booth hangs a copy
// on the same joint with the same offset. `offset` is in the joint's frame, engine axes;
// `attachment` is the model's attachment-point id, absent when the mesh hangs on no such point.
struct PortraitRider {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
    std::optional<uint16_t> attachment;
};

// On a camera-facing card. The cards of an attachment (item glows) carry their position in the
// joint's frame; a model's own cards carry neither offset nor attachment.
struct PortraitBillboard {
    std::optional<glm::vec3> offset;
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    std::optional<uint16_t> attachment;
    uint16_t joint = 0;
    uint8_t kind = 0;  // the billboard type as the model's bones give it
};

// On the holder of one attachment's particle emitters, for booths that run their own copies.
struct PortraitEffects {
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    std::optional<uint16_t> attachment;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
};

// Marks the hidden root of a stand-in model built from a creature display alone; its children's
// description records come from that display's loaded model.
struct PortraitStandIn {
    uint32_t display = 0;
};

}  // namespace quarnel_app::portrait
