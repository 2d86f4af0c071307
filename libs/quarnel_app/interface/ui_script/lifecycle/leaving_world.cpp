/*
 * Raises the flag that the session code takes when it ends a session, once a local player entity
 * appears.
 */
#include "quarnel_app/interface/ui_script/lifecycle/leaving_world.hpp"

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"

namespace quarnel_app::ui_script::lifecycle {

void arm_leaving_world_on_self_create(engine::Query<engine::Entity, engine::Added<net::SelfPlayer>> created,
                                      engine::ResMut<LeavingWorldArmed> armed) {
    // A flag already raised is not written again.
    if (!created.is_empty() && !armed->armed) armed.edit().armed = true;
}

}  // namespace quarnel_app::ui_script::lifecycle
