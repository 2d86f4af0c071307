// The logout's server events: the answer to the logout request and the cancelled countdown, and the
// end of the world session, which ends a logout it cut off.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_logout::net {

// LogoutResponse and LogoutCancelled on_narration, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_logout::net
