// Spell effects on entities: the colour curves that per-instance effect materials play, the life
// state of an effect model's animation, and the one place that turns an effect model into drawn
// parts under a root entity (used by enchantment glows, spell effects on units, missiles and ground
// effects). The instances kits ask for live in spell_fx_instances.hpp, the animation legs in
// spell_fx_lifecycle.hpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class AnimationPlayer;
struct SkinnedMeshInverseBindposes;
template <class T>
class Assets;
}  // namespace engine
namespace quarnel_assets::model::anims {
struct AnimClip;
}
namespace quarnel_world::doodad_anim {
struct UvAnimMaterials;
}
namespace quarnel_world::mat_anim_table {
struct MatAnimTable;
}
namespace quarnel_world::rig_palette {
struct RigPalettes;
}
namespace quarnel_app::entities::display {
struct DisplayModel;
struct EntityPart;
}  // namespace quarnel_app::entities::display

namespace quarnel_app::entities::spell_fx {

// One running tint: the part's colour curve, from the moment its material was made.
struct FxTint {
    quarnel_world::model_mat::ColourTrack curve;
    float start = 0;  // frame-clock elapsed seconds
};

// By the id of the per-instance material the tint is written to.
struct FxTintAnims {
    std::map<quarnel_world::model_mat::MaterialId, FxTint> running;
};

// The life kind that arms no life cycle: the model only plays its first clip (enchantment glows).
inline constexpr uint8_t kNoLife = 255;

// On the root of an effect model whose animation has legs (birth, hold, death), always with a copy
// of the model's animations. `parked`: no further change of leg is expected; `node`: the graph node
// of the clip now played.
struct FxAnimLife {
    bool parked = true;
    uint32_t node = 0;

    // Starts the clip's node on the player, repeating forever for life kind 2 or a looping clip
    // (else once); parked unless the life kind is 1.
    static FxAnimLife arm(engine::AnimationPlayer& player, const quarnel_assets::model::anims::AnimClip& clip,
                          uint8_t life);
    bool operator==(const FxAnimLife&) const = default;
};

// The world's material and rig resources an effect instance draws on; any may be absent, and then
// the part keeps its shared material or the model its rigid meshes.
struct FxResources {
    quarnel_world::model_mat::MaterialStore* materials = nullptr;
    FxTintAnims* tints = nullptr;
    quarnel_world::doodad_anim::UvAnimMaterials* uv = nullptr;
    quarnel_world::mat_anim_table::MatAnimTable* table = nullptr;
    quarnel_world::rig_palette::RigPalettes* palettes = nullptr;
    const engine::Assets<engine::SkinnedMeshInverseBindposes>* bindposes = nullptr;

    // Untracked access to the world's resources.
    static FxResources of(engine::World& w);
};

// The material a part of one effect instance draws with: the shared one, or (for a part with a
// colour curve or texture scrolling) a copy of its own whose colour and scroll start at `start`.
quarnel_world::model_mat::MaterialHandle fx_part_material(const display::EntityPart& part, float start,
                                                          engine::Entity root, FxResources& res);

// Instantiates a built effect model under `root` (which must exist; its transform is the caller's):
// joints, the preferred clip (or the first clip of id 0, or the first clip) on a new player, skin,
// mesh parts, camera-facing cards, ground decals, particle emitters and ribbons, all through
// `cmds`. With `owner` the root gets ParentModel naming it. A life kind other than kNoLife also
// arms FxAnimLife with a copy of the model's animations. With `ground_level` the model's ground
// quads are projected onto the ground as decals (with their shared material) instead of being
// drawn as mesh parts. False, with nothing done, while the model is not built.
bool attach_effect_visuals(engine::Commands& cmds, engine::Entity root, const display::DisplayModel& model, float start,
                           bool ground_level, std::optional<engine::Entity> owner, uint8_t life, FxResources& res,
                           std::optional<uint16_t> preferred = std::nullopt);

// Plays the running colour curves into their materials (written only when the colour changes) and
// drops the entries whose material is gone.
void tick_fx_tint(engine::World& w);

}  // namespace quarnel_app::entities::spell_fx
