// What keeps a booth's model alive after it is built: the short turn animations a booth asks for,
// crossfading back to standing; the cards facing the booth's own camera; and the animated
// transparency of parts pushed into their mesh tags and visibility.
#pragma once

#include <cstdint>

#include "engine/anim/player.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"

namespace quarnel_app::portrait::booth {

// How long a turn animation is held after the last request for it, in seconds.
inline constexpr double kTurnHoldSecs = 0.1;

// Arms animation `id` on the player, crossfading from what plays over the clip's blend time.
// False when the model lacks that animation (no fallback is played) or it has no variation.
bool arm_turn(engine::AnimationPlayer& player, const quarnel_assets::model::anims::ModelAnimations& animations,
              const creature_anim::AnimData& anim_data, quarnel_assets::anim_rng::AnimRng& rng, BoothTurn& turn,
              uint16_t id, double now);

using TurnRigs = engine::Query<engine::Entity, engine::Mut<engine::AnimationPlayer>,
                               const quarnel_assets::model::anims::ModelAnimations&>;

// Per model-pane booth: takes the turn request, holds it, returns to Stand and runs the crossfade.
void drive_booth_turn(engine::Option<engine::Res<engine::RealTime>> clock, engine::ResMut<Booths> booths,
                      engine::Option<engine::Res<creature_anim::AnimData>> anim_data, TurnRigs rigs,
                      engine::Option<engine::ResMut<quarnel_assets::anim_rng::AnimRng>> rng);

using CardCameras =
    engine::Query<const BoothCam&, const engine::GlobalTransform&, const engine::RenderLayers&, const engine::Camera&>;
using CardParents = engine::Query<const engine::GlobalTransform&>;
using Cards = engine::Query<const BoothBillboard&, const engine::ChildOf&, const engine::RenderLayers&,
                            engine::Mut<engine::Transform>>;

// Turns every booth card toward the first active booth camera that shares a layer with it.
void face_booth_billboards(CardCameras cameras, CardParents parents, Cards cards);

using AlphaParts = engine::Query<const quarnel_world::doodad_anim::MatAnim&, engine::Mut<engine::MeshTag>,
                                 engine::Mut<engine::Visibility>, engine::With<BoothMatAlpha>>;

// The sampled track alpha of booth parts into their mesh tags; alpha 0 hides the part.
void push_booth_mat_alpha(AlphaParts parts);

}  // namespace quarnel_app::portrait::booth
