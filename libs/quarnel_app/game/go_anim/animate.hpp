// Game-object animation: the clip a door, chest or other animated game object shows follows its
// replicated state (or the lid state the player's own actions predict), with one-shot transitions
// between states, the server's custom and despawn animations, the model's event markers fired as
// sound events and the despawn pin held while the despawn clip plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/anim/player.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/go_anim/clips.hpp"
#include "quarnel_app/game/go_anim/messages.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/world_touch/lid.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::go_anim {

using world_touch::GoAnim;

// One "goa" trace line for a clip started (only while that tag is on).
void trace_arm(engine::Entity entity, std::string_view kind, uint16_t requested, uint16_t played, bool frozen,
               uint16_t roll, const quarnel_assets::model::anims::AnimClip& clip);

// The replicated state becomes the state to show: at the object's first frame and on every change
// of its state field.
void sync_wire_go_state(engine::Query<engine::Entity, engine::Mut<GoAnim>, engine::Opt<const net::ObjectStore>> objects,
                        engine::MessageReader<net::FieldChanged> changes);
// A lock-opening spell aimed at an object opens its lid at once.
void open_go_lid(engine::Option<engine::Res<ui_action::Spells>> spells, engine::Option<engine::Res<net::GuidIndex>> index,
                 engine::MessageReader<world_touch::GoLidOpen> lids, engine::Query<engine::Mut<GoAnim>> objects);
// The loot window closing (or moving to another source) closes the lid of the object it was on.
void close_go_lid(engine::Option<engine::Res<ui_loot::LootState>> loot, engine::Option<engine::Res<net::GuidIndex>> index,
                  engine::Query<engine::Mut<GoAnim>> objects, engine::Local<std::optional<uint64_t>> last);
// The server's custom animations 0 to 3 wait for the driver.
void queue_custom_anim(engine::MessageReader<net::GoCustomAnim> customs, engine::Option<engine::Res<net::GuidIndex>> index,
                       engine::Query<engine::Mut<GoAnim>> objects);
// An announced despawn animation waits for the driver.
void arm_despawn_anim(engine::Query<engine::Mut<GoAnim>, engine::Changed<net::DespawnAnimAnnounced>> objects);
// A finished one-shot or steady clip lets the driver choose the state's clip again.
void retire_transient_anim(engine::Query<engine::Entity, engine::Mut<GoAnim>, const engine::AnimationPlayer&> objects,
                           engine::MessageWriter<GoStateDispatch> dispatches);
// Plays the state's clip and the pending custom animation of every object whose state moved.
void drive_go_anim(engine::Query<engine::Entity, engine::Mut<GoAnim>, const Anims&, engine::Mut<engine::AnimationPlayer>,
                                 engine::Mut<engine::AnimationTransitions>, engine::Changed<GoAnim>>
                       objects,
                   engine::ResMut<quarnel_assets::anim_rng::AnimRng> rng, engine::MessageWriter<GoStateDispatch> dispatches);
// Tears down every destroyed object waiting with PendingDestroy unless its despawn clip is the one
// playing. It runs after the driver in the same frame, so an announcement and a destruction that
// arrive together still play the clip; a model without the clip goes at once.
void release_despawn_pin(engine::World& w);
// The markers the current clip passed this frame, as AnimSoundEvent.
void fire_go_anim_events(
    engine::Query<engine::Entity, const Anims&, const engine::AnimationPlayer&, const engine::GlobalTransform&,
                  engine::Opt<const quarnel_world::rig_anim::RigPose>, engine::Opt<const quarnel_world::rig_anim::AnimParked>,
                  engine::With<GoAnim>>
        objects,
    engine::Query<const engine::GlobalTransform&> worlds, engine::MessageWriter<creature_anim::AnimSoundEvent> out,
    engine::Local<creature_anim::events::TrackMap> tracks);

}  // namespace quarnel_app::go_anim
