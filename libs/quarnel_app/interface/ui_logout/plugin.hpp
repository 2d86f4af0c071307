// Logout, camping and quit: the interface's session requests, the server's logout exchange and its
// course told to the interface, and the program's exit once a quit has completed.
//
// Files:
//   state    LogoutState: the awaited logout, whether it is a quit, the signals for the interface
//   net      the server's answer and the cancelled countdown
//   systems  drain_logout, feed_logout, exit_on_logout_complete and end_logout_with_session
// Systems: feed_logout (UiFeed); drain_logout, exit_on_logout_complete and end_logout_with_session
// (after UiInput and the chat's idle handler, which may queue a logout in the same frame); one-shot
// handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_logout {

struct UiLogoutPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_logout::UiLogoutPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_logout
