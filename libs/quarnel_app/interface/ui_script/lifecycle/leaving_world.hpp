// "PLAYER_LEAVING_WORLD" is announced at a session's end only when the local player's own object
// appeared in that session; this system arms it.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::net {
struct SelfPlayer;
}
namespace quarnel_app::ui_script {
struct LeavingWorldArmed;
}

namespace quarnel_app::ui_script::lifecycle {

// Update, in no set: arms LeavingWorldArmed when an entity became the local player since the last run.
void arm_leaving_world_on_self_create(engine::Query<engine::Entity, engine::Added<net::SelfPlayer>> created,
                                      engine::ResMut<LeavingWorldArmed> armed);

}  // namespace quarnel_app::ui_script::lifecycle
