// The instance messages of the server: raid-instance warnings and welcome, the saved notice, the
// reset results, the last instance and the instance ownership.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_instance::net {

// on_packet for RaidInstanceMessage, InstanceSaveCreated, InstanceReset, InstanceResetFailed,
// UpdateLastInstance and UpdateInstanceOwnership; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_instance::net
