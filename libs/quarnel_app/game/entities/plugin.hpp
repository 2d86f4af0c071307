// The entity plug-in: turns replicated objects into drawn entities. Its build registers the
// display catalogs' start-up loader, the caches, and the chained visuals sequence that gives every
// entity its model, dress, effects, mount and live display changes, after the network stage.
//
// Files:
//   attach            the plain attach step (the dressing benchmark's baseline): display parts, or the stand-in box
//   carried_light     the point lights a model carries, following their joints
//   catalogs          the display catalogs loaded at start-up, the built-display caches, the stand-in box
//   chr_classes (session floor)  the class table, read once at start-up
//   collision_height  a unit's height in yards from its display's model and scale
//   conform           ground conforming: tilting units along the slope they stand on
//   corpse            corpses: the dead character's display, then its race's skeleton
//   creature_types    the creature type of a unit for tracking, targeting and the interface
//   dest_fx           spell effects that stand on the ground
//   display           a display: the drawable form of one model, shared by every unit showing it
//   forms             the box of one drawn part (the meshes are the world's shared model forms)
//   live_display      keeping a shown unit in line with its fields: display, scale, collision height
//   messages          messages the entity display writes for other features
//   missile           spell missiles held until their caster lets go, and what they tell
//   mount             mounts: the mount drawn under the rider, the rider seated on it
//   plugin            this plug-in and its visuals chain table
//   selection         display model selection, once a frame, into the right cache
//   skin_composite    character skin composites painted as background jobs and landed each frame
//   spell_fx          spell effects on entities: colour curves, effect animation, effect parts
//   wmo_props         the doodads of a game object drawn as a WMO, spawned as its children
//   world_units       the hand-over to the world renderer: WorldUnit, ViewerUnit, material alpha
//   equipment/        what the attachment leaves on a posed unit (attachment points, markers)
// Systems, in order: Startup setup_entities (after AssetSet). Update, after the network stage:
// publish_world_units (before the input stage), evict_display_caches, scope_entity_art,
// stamp_arrivals, land_skin_composites (after evict_display_caches), stamp_collision_heights,
// furnish_display_forms (only without the terrain plug-in, whose furnish serves the displays
// otherwise), then the visuals chain in EntityVisualsSet (the table in plugin.cpp,
// visuals_chain, in running order), and apply_unit_mat_alpha between the world's fades and the
// player's self fade, followed by the aura chain (aura_visual/chain.hpp) before that self fade.
// PostUpdate conform_units before transform propagation.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::entities {

inline const engine::SetLabel EntityVisualsSet = engine::declare_set("quarnel_app::entities::EntityVisualsSet");
inline const engine::SetLabel DisplayBuildSet = engine::declare_set("quarnel_app::entities::DisplayBuildSet");

// One member of the visuals sequence: its name (under quarnel_app::entities::) and how to make its
// system under its full name.
struct ChainMember {
    std::string_view name;
    engine::SystemConfigs (*make)(std::string full_name);
};
// One step of the visuals sequence: its systems run after every system of the step before and are
// unordered among themselves (the last step's three are chained among themselves).
struct VisualsStep {
    std::vector<ChainMember> systems;
    bool chained = false;
};
// The twenty steps in running order.
const std::vector<VisualsStep>& visuals_chain();
// The steps as one chained sequence. A member without a maker is a set-up error reported on `world`
// and left out, so that the others keep their order.
engine::SystemConfigs visuals_sequence(engine::World& world, std::span<const VisualsStep> steps);

struct EntitiesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::entities::EntitiesPlugin"; }
    void build(engine::App& app) override;
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::entities
