// The steps of attaching one entity's visuals, one function each (or one for a few steps that share
// their state), in the order `attach_one` calls them: the gate and the display choice, the stand-in,
// the worn set and the look, then the drawn model's components, parts, stamps and effects. Every
// step queues its commands on the caller's queue, so the order of effects is the order of the list.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/commands.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/parts.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/game/entities/forms.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/characters/geosets.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace engine {
class AssetServer;
class TaskPool;
}  // namespace engine
namespace quarnel_world::rig_palette {
struct RigPalettes;
}
namespace quarnel_app::entities {
struct CubeAssets;
struct ItemDisplays;
struct SkinSections;
struct Characters;
}  // namespace quarnel_app::entities

namespace quarnel_app::dressing::attach_steps {

using entities::display::DisplayModel;
using quarnel_app::net::EntityKind;
using Rig = std::pair<quarnel_world::rig_anim::RigPose, uint16_t>;

// The resources of one attach run, read once for every entity of the run.
struct Resources {
    const entities::CubeAssets* cubes;
    const entities::ItemDisplays* items;
    const entities::SkinSections* sections;
    const entities::Characters* characters;
    entities::skin_composite::SkinComposites* composites;
    engine::AssetServer* server;
    engine::Assets<engine::Image>* images;
    engine::Assets<engine::Mesh>* meshes;
    MergedFormsCache* merged;
    quarnel_world::rig_palette::RigPalettes* palettes;
    std::optional<quarnel_world::model_mat::M2BatchMaterials> materials;
    MaterialResources mat;
    engine::TaskPool* pool;
    float now = 0;
};

// What attaching one entity reads from it before any step runs.
struct AttachInputs {
    const net::NetEntity* entity = nullptr;
    const net::ObjectStore* store = nullptr;
    const Equipment* equipment = nullptr;
    float appear = 0;  // when the unit arrived (its fade starts there)
    bool reattached = false;
};
AttachInputs gather_attach(const engine::World& w, const Resources& r, engine::Entity e);

// Players wait for their whole worn set, corpses for theirs.
bool ready_to_attach(EntityKind kind, const Equipment* equipment);

// The display an entity shows: a model, none, or not decided yet (wait).
struct Choice {
    const DisplayModel* model = nullptr;
    bool wait = false;
    AppliedDisplay applied;
};
Choice choose_display(const engine::World& w, const net::NetEntity& ne, const net::ObjectStore* store);
bool model_usable(const DisplayModel* m);

// An entity without a usable model: the stand-in box for players and units, a debug line (and no
// collision body) for the rest.
void attach_stand_in(engine::World& w, engine::Commands& cmds, const Resources& r, engine::Entity e,
                     const net::NetEntity& ne, Choice& choice);
// The stamps every handled entity ends with; a player or unit records the mount id its store holds
// now, since the rider was brought in line with it here.
void finish_attach(engine::Commands& cmds, engine::Entity e, const net::NetEntity& ne, const net::ObjectStore* store,
                   const AppliedDisplay& applied);

// 5–6: the worn set, the look and the body atlas; pending while the atlas is being composited.
struct Look {
    WornEquip worn;
    std::optional<CharLook> look;
    std::optional<engine::Handle<engine::Image>> atlas;
    bool pending = false;
};
Look resolve_look(const engine::World& w, const Resources& r, engine::Entity e, const net::NetEntity& ne,
                  const AttachInputs& in, const DisplayModel& model);

// 7: a mounted player or unit spawns its mount and waits (pending) until the mount's visuals are
// attached; then it is seated on the mount's attachment 0 (the seat hosts its rig), or, when the
// mount has no such point, it stands. Seating edits the world at once, so the components read
// before it are read again after. Any other entity loses an old mount entity.
struct MountSeat {
    bool pending = false;
    std::optional<engine::Entity> seat;
};
MountSeat seat_on_mount(engine::World& w, engine::Commands& cmds, engine::Entity e, const AttachInputs& in);
// A unit no longer mounted (or not a rider at all) loses its old mount entity.
void drop_old_mount(const engine::World& w, engine::Commands& cmds, engine::Entity e);

// 8–10: the lighting markers, and what picking shows of the object.
void stamp_lighting(const engine::World& w, engine::EntityCommands& unit, engine::Entity e, EntityKind kind,
                    const DisplayModel& model);
ObjectDescription describe_object(const net::NetEntity& ne, const DisplayModel& model);
// Whether a game object's model stands still; other kinds always do.
bool stands_still(const net::NetEntity& ne, const net::ObjectStore* store);

// 11: whether the entity gets a skeleton, and the skeleton instance (on the mount's seat when the
// rider is seated, else on a conform node when the model tilts to the ground).
bool wants_skeleton(EntityKind kind, bool joints, const quarnel_assets::model::anims::ModelAnimations* anims,
                    bool go_static);
std::optional<Rig> make_skeleton(const engine::World& w, engine::Commands& cmds, const Resources& r, engine::Entity e,
                                 EntityKind kind, const DisplayModel& model, std::optional<engine::Entity> seat);

// 12: the animation components; a moving game object starts on its idle.
void insert_animation(engine::EntityCommands& unit, EntityKind kind,
                      const quarnel_assets::model::anims::ModelAnimations& anims, bool go_static);

// 13: attachment points and markers, and the twist over the key and head joints (none when
// neither is a joint of the model).
BoneAttach bone_attach_of(const DisplayModel& model);
std::optional<BodyTwist> body_twist_of(const DisplayModel& model);

// 14: geosets and skin materials of a character.
struct Dress {
    std::optional<quarnel_formats::characters::geosets::VisibleGeosets> visible;
    CharSkinMaterials skins;
};
Dress dress_character(Resources& r, const Look& look, const DisplayModel& model);

// 16: what every part group spawns with, the anchors of the camera-facing cards included.
SpawnContext spawn_context(engine::Commands& cmds, const Resources& r, engine::Entity e, const AttachInputs& in,
                           const DisplayModel& model, std::optional<Rig>& rig, const Dress& dress,
                           const ObjectDescription& object);

// 17: the part groups; the unit fades in when any group does.
void spawn_part_groups(engine::Commands& cmds, engine::EntityCommands& unit, Resources& r,
                       const DisplayModel& model, const Dress& dress, const SpawnContext& ctx, const AttachInputs& in);

// 18: scale. Returns the unit's placement that the effects spawn at.
engine::Transform apply_scale(const engine::World& w, engine::EntityCommands& unit, engine::Entity e,
                              const net::NetEntity& ne);

// 19: the stamps the rest of the program reads.
void stamp_unit(engine::EntityCommands& unit, const net::NetEntity& ne, const Equipment* equipment,
                const DisplayModel& model);

// 20: emitters, lights and ribbons, on their joints' anchors when the unit has a skeleton.
void spawn_effects(engine::Commands& cmds, engine::Entity e, const net::NetEntity& ne, const DisplayModel& model,
                   std::optional<Rig>& rig, const engine::Transform& placement);

// 21: the pose goes on the unit, its palette rows seeded at rest.
void seat_rig(engine::Commands& cmds, engine::EntityCommands& unit, engine::Entity e, const DisplayModel& model,
              std::optional<Rig>& rig);

// The box of two corners; none when it is flat or inside out.
std::optional<entities::forms::PartBounds> box_of(glm::vec3 lo, glm::vec3 hi);
// The box of the model's moving stand clip, which skinned parts are culled by whenever a unit is
// dressed or re-dressed; none without such a clip or when its box is flat.
std::optional<entities::forms::PartBounds> stand_bound(const DisplayModel& model);

// A game object's collision body from its display's shape, in the object's frame with its scale.
void place_body(engine::World& w, engine::Commands& cmds, engine::Entity e, const DisplayModel* model, float scale);

}  // namespace quarnel_app::dressing::attach_steps
