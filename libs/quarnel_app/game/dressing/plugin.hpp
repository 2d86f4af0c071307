// The dressing's share of the entities plug-in: its resources, the landing of skin composites, the
// despawn links and the body twist. The chained visual systems themselves are rows of the
// entities plug-in's visuals chain.
//
// Files:
//   attach        the visual attachment: a known display becomes a drawn, posed and dressed model
//   char_skin     a character's skin: look, key, composited body texture, geoset inputs, materials
//   equipment     the update fields turned into the worn set, the geosets and the held items
//   glows         item glows: the visual a held item shows and its effect models
//   held          held items hung on their attachment points, one root per slot
//   item_models   the one loader of weapon, shield, helm, shoulder, ammunition and quiver models
//   merged        merged body forms: parts sharing a merge key drawn as one, guarded and cached
//   parts         the drawable parts of an attached model and their materials
//   plugin        this plug-in
//   preview       the still previews of the pre-game screens and the dressing room
//   redress       re-dressing a player in place when its equipment changes
//   sheath        the sheathing ceremony: weapons between hand and sheath
//   skeleton      the skeleton instance of an attached unit and its inspection label
//   twist         the body twist spread over two spine joints
//   types         the components of a dressed unit
// Systems, in order: the visual steps are rows of the entities plug-in's visuals chain
// (entities/plugin.cpp, visuals_chain); here: Update despawn_orphans after EntityVisualsSet;
// PostUpdate follow_kinematic_bodies after transform propagation, apply_body_twist in the rig's
// PosePost set.
#pragma once

#include "engine/app/plugin.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/equipment.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/held.hpp"
#include "quarnel_app/game/dressing/preview.hpp"
#include "quarnel_app/game/dressing/redress.hpp"

namespace quarnel_app::dressing {

void plugin(engine::App& app);

}  // namespace quarnel_app::dressing
