// One placed model turned into entities: per part its lane (static-geometry pass, static merge or
// an entity of its own labelled with the reason), its materials and fade twin, its box and fade
// record, and the model's animation host when it needs one. All spawning goes through the
// caller's command buffer; ids are reserved at once, so the result is usable immediately.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/lanes.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/static_gx/store.hpp"

namespace quarnel_world::placements {

// Why a part is drawn as an entity of its own.
struct EntityPathWhy {
    const char* why = "";
};

// The placed models' material cache, emptied with the streamed world.
struct PlacementMaterials {
    model_mat::ModelMaterials cache;
};

// An optional room (portal instance and group list) and the world bounding sphere.
struct FadeRecord {
    std::optional<std::pair<engine::Entity, GroupList>> room;
    glm::vec4 sphere{0.0f};  // centre, radius
};

struct PlacementHost {
    engine::Entity entity;
    std::vector<std::pair<uint16_t, engine::Entity>> anchors;
    std::optional<engine::Entity> anchor(uint16_t id) const;
};

struct ModelSpawn {
    std::vector<engine::Entity> entities;
    std::vector<std::optional<engine::Entity>> part_entities;
    std::optional<PlacementHost> host;
};

// The shared inputs of every assembly in one run.
struct AssemblyInputs {
    engine::Commands& commands;
    model_mat::ModelMaterials& cache;
    model_mat::MaterialStore& store;
    model_mat::LightBinding light;
    // The static-geometry store; none while the pass is switched off.
    static_gx::StaticGx* gx = nullptr;
    StaticMerge* merge = nullptr;
    // The material-animation lanes; animated parts are drawn without one when absent.
    doodad_anim::UvAnimMaterials* uv = nullptr;
    mat_anim_table::MatAnimTable* lanes = nullptr;
    doodad_anim::TintAnimMaterials* tint = nullptr;
    // The pass's fade lane: small doodad parts are offered with their fade data only while it is on.
    bool gx_fade_lane = !static_gx::fade_lane_disabled();
};

struct AssemblyRequest {
    std::span<const quarnel_assets::model::ModelSubmesh> parts;
    const std::vector<StaticForm>* static_forms = nullptr;
    const std::vector<engine::Handle<engine::Mesh>>* skinned_forms = nullptr;
    engine::Transform transform;
    SharedObject object;  // its WMO flag says whether the model is a WMO
    model_mat::ShadeSel shade = model_mat::ShadeSel::Matte;
    std::optional<uint16_t> probe_slot;
    std::optional<FadeRecord> fade;
    glm::vec3 local_centre{0.0f};
    float local_radius = 0;
    std::optional<engine::Aabb> anim_box;
    const quarnel_assets::m2::M2Model* rig = nullptr;
    float start_phase = 0;
    bool def_lit = false;
    std::optional<engine::Entity> root;
    MergeSite merge_site;
    GxSite gx_site;
};

// Radius above 7 yards is big; 7 itself is small.
inline constexpr float kBigRadius = 7.0f;

ModelSpawn spawn_model_entities(AssemblyInputs& in, const AssemblyRequest& request);

// The tag word of a part: full alpha, and with a probe slot the slot in bits 6-18 and bit 30, the
// mark of geometry lit through probe slots (which the shader also reads as the interior-fog gate;
// the room's visibility pass keeps that bit up to date afterwards).
uint32_t part_tag(std::optional<uint16_t> slot);

}  // namespace quarnel_world::placements
