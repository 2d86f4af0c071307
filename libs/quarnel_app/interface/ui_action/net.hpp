// The action plug-in's server-event handler: the mount and dismount results the server refuses are
// queued for the interface's error line.
//
// This namespace hides the session's `net` from every header of the action module parsed after it:
// include this header last.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
class App;
}

namespace quarnel_app::ui_action::net {

// Registers on_mount_result for MountResult.
void register_handlers(engine::App& app);

// A mount result other than 10 or a dismount result other than 3 is logged and queued as
// (mount, code) on `MountErrors`; a success does nothing.
void on_mount_result(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<MountErrors> errors);

}  // namespace quarnel_app::ui_action::net
