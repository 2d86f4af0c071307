// The logout's server events: the answer to the logout request and the cancelled countdown. The end
// of the world session, which ends a logout it cut off, is read from the session's message by
// end_logout_with_session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_logout::net {

// LogoutResponse and LogoutCancelled on_narration, in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_logout::net
