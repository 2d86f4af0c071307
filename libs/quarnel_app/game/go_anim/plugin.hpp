// The game-object animation plug-in: doors, chests and every other animated game object show the
// clip of their state, play their transitions, custom and despawn clips and fire their models'
// event markers; door colliders follow the doors' state, and a ghost walks through doors.
//
// Files:
//   clips       the clip table, the availability test and the fallbacks (pure)
//   animate     the animation systems and the despawn pin
//   colliders   the collider switch and the ghost's door exclusions
//   messages    GoStateDispatch
//   plugin      this plug-in
// Systems: Update, WorldStage::Present, one chain: {sync_wire_go_state, open_go_lid, close_go_lid
// (after TargetUpdate), queue_custom_anim, arm_despawn_anim, retire_transient_anim} →
// {drive_go_anim, drive_go_collision} → release_despawn_pin → fire_go_anim_events;
// Update, WorldStage::Input: publish_ghost_door_exclusions.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::go_anim {

void plugin(engine::App& app);

}  // namespace quarnel_app::go_anim
