// The drawable parts of an attached model: one entity per part group (a camera-facing card as a
// pivot node under the unit plus a free card that goes with it), with the materials of its skin
// slot or its own, and for game-object parts with animated materials copies of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_world::doodad_anim {
struct UvAnimMaterials;
struct TintAnimMaterials;
}  // namespace quarnel_world::doodad_anim
namespace quarnel_world::mat_anim_table {
struct MatAnimTable;
}

namespace quarnel_app::dressing {

struct ObjectDescription {
    std::string label, detail;
    uint32_t display = 0;
    uint8_t flags = 2;  // 3 for a game object
};

struct SpawnContext {
    std::optional<entities::forms::PartBounds> stand_bound;
    std::unordered_map<uint16_t, engine::Entity> anchors;
    engine::Entity unit;
    const CharSkinMaterials* skins = nullptr;
    ObjectDescription object;
    // The unit's appear fade as its new parts follow it: shown, waiting to be armed, or running.
    quarnel_world::model_mat::PartFade fade;
    glm::vec3 body_center{0.0f};
    float now = 0;
    uint16_t rig_slot = 0;
    bool skeleton = false;
    uint8_t kind_flags = 2;
};

struct MaterialResources {
    quarnel_world::doodad_anim::UvAnimMaterials* uv = nullptr;
    quarnel_world::doodad_anim::TintAnimMaterials* tint = nullptr;
    quarnel_world::mat_anim_table::MatAnimTable* table = nullptr;
    quarnel_world::model_mat::MaterialStore* store = nullptr;
};

// The fade a part spawned now follows: its unit's appear fade while it waits or runs, else none.
quarnel_world::model_mat::PartFade fade_following(const quarnel_world::model_mat::UnitAppearFade* appear);

// The set a part draws with: the skin set of its slot when present, else its own.
MaterialSet part_material_set(const EntityPart& part, const CharSkinMaterials* skins);

// A material copy of its own, no material-animation lane yet; none when the source is unknown.
std::optional<MaterialHandle> copy_material(const MaterialHandle& source, quarnel_world::model_mat::MaterialStore& store);

// For a game-object part with texture or tint animation, copies of its materials (variant 5
// shared) registered for those lanes; none otherwise.
std::optional<MaterialSet> own_per_sequence_materials(const EntityPart& part, const SpawnContext& ctx,
                                                      MaterialResources& res);

// Whether a part's material is animated: its texture loops, or a set of its own.
bool mat_animated(const EntityPart& part, bool owned);

// Spawns one group; true when the spawned part fades in.
bool spawn_group(engine::Commands& cmds, const EntityPart& part, const std::vector<uint32_t>& indices,
                 const SpawnContext& ctx, MaterialResources& res);

}  // namespace quarnel_app::dressing
