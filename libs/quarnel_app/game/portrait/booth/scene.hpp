// A booth's model: the parts, hung items, camera-facing cards and particle effects of one model,
// spawned under the booth's stage root on the booth's render layers, with the rig that poses them.
// Every booth builds its model through these operations: gather the records, spawn_booth_model,
// one of the two effect spawns with the returned rig, then finish. All of it goes through the
// caller's deferred commands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_m2/models/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::creature_anim {
struct AnimData;
}

namespace quarnel_app::portrait::booth {

using quarnel_world::model_mat::MaterialHandle;

// The twins of a part, item or card while the booth fades (alpha below 1): drawn with `blend`
// instead of the material, `prefill` laying down depth first.
struct BoothTwins {
    std::optional<MaterialHandle> blend;
    std::optional<MaterialHandle> prefill;
};

// One drawable part of the model.
struct BoothPart {
    engine::Handle<engine::Mesh> mesh;  // unskinned
    MaterialHandle material;            // normally the booth's variant already
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;
    BoothTwins twins;
    std::shared_ptr<const quarnel_m2::models::mat_anim::AlphaAnim> alpha_track;  // null: none
    bool animated_material = false;  // texture or colour animation
};

// A non-skinned mesh hung on one joint; `offset` in the joint's frame, engine axes.
struct BoothRider {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    BoothTwins twins;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
};

// A camera-facing card hung on a joint.
struct BoothBillboardSpec {
    engine::Handle<engine::Mesh> mesh;
    MaterialHandle material;
    BoothTwins twins;
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
    uint8_t kind = 0;  // the billboard type as the model's bones give it
};

// The particle emitters of one attachment.
struct BoothEffects {
    std::vector<quarnel_assets::m2::ModelEmitter> emitters;
    glm::vec3 offset{0.0f};  // in the joint's frame
    uint16_t joint = 0;
};

// The model side of the rig. No joints: a static model.
struct BoothModel {
    std::span<const quarnel_assets::model::ModelJoint> joints;
    engine::Handle<engine::SkinnedMeshInverseBindposes> skin;
    const quarnel_assets::model::anims::ModelAnimations* animations = nullptr;
};

// What spawn_booth_model built: the pose (none for a static model) with the joint anchors made for
// items and cards, the root, and the skinning-palette slot (0: none).
struct BoothRig {
    std::optional<quarnel_world::rig_anim::RigPose> pose;
    engine::Entity root;
    uint16_t palette_slot = 0;

    // Puts the pose with StageRig on the root; nothing for a static model.
    void finish(engine::Commands& commands) &&;
};

// On every booth card and on every billboard holder of an emitter: the billboard type.
struct BoothBillboard {
    uint8_t kind = 0;
};

// On a part whose transparency track drives its mesh-tag alpha.
struct BoothMatAlpha {};

struct BoothInstance {
    // The fade set of a spawned entity: none at full opacity or without a blend twin.
    [[nodiscard]] static std::optional<quarnel_world::model_mat::FadeMaterials> fade_materials(float alpha,
                                                                                             const MaterialHandle& material,
                                                                                             const BoothTwins& twins);
};

// Builds the model under `root` after stripping what a previous build left on it. `grips`: low
// byte a right-hand item is held, high byte a left-hand item. `alpha` is the booth's fade (1 opaque).
// The pose is not inserted: the caller spawns its effects with the rig, then finishes it.
[[nodiscard]] BoothRig spawn_booth_model(engine::Commands& commands, quarnel_world::rig_palette::RigPalettes& palettes,
                                         engine::Entity root, engine::RenderLayers layers,
                                         std::span<const BoothPart> parts, std::span<const BoothRider> riders,
                                         const BoothModel& model, const creature_anim::AnimData* anim_data,
                                         bool animate, uint16_t grips, std::span<const BoothBillboardSpec> billboards,
                                         float alpha);

// Queues the despawn of everything under `root` as it stands when the commands are applied; the
// root itself stays. A root gone by then warns.
void despawn_stage_children(engine::Commands& commands, engine::Entity root);

// Queues the removal of a rig's components from `root` (player, graph, animations, global-sequence
// drive, pose, parking, StageRig, palette skin).
void clear_booth_rig(engine::Commands& commands, engine::Entity root);

struct SpawnedEffects {
    size_t emitters = 0;
    size_t billboard_holders = 0;
    std::vector<engine::Entity> entities;  // the emitter entities, in spawn order
};

// The emitters gathered from attachments, each set on a holder at its joint's anchor; `light` null:
// the particles keep the world light.
SpawnedEffects spawn_booth_effects(engine::Commands& commands, BoothRig& rig, engine::RenderLayers layers,
                                   const quarnel_world::lane::LightBuffer* light, std::span<const BoothEffects> effects,
                                   float alpha);

// A model's own emitters, lit by the booth light. An emitter under a billboarded joint emits from a
// card that face_booth_billboards turns toward the booth camera; with `billboard_cards` false (a
// scene no booth camera looks at, such as a model-frame tile) it follows its own joint like the rest.
SpawnedEffects spawn_booth_own_emitters(engine::Commands& commands, BoothRig& rig, engine::Entity root,
                                        engine::RenderLayers layers, const quarnel_world::lane::LightBuffer& light,
                                        std::span<const quarnel_assets::m2::ModelEmitter> emitters,
                                        bool billboard_cards = true);

}  // namespace quarnel_app::portrait::booth
