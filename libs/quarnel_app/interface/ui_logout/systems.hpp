// The logout's per-frame systems: the drain that turns the interface's session requests into the
// logout exchange, the program's exit, an interface reload or the cinematic's end; the feed that
// tells the interface of the countdown, its cancelling and its failure; and the exit once a quit
// has completed.
#pragma once

#include "engine/app/app_exit.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
struct SelfGuid;
struct LoggedOutMessage;
struct DisconnectedMessage;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_script {
struct ReloadUiPending;
}
namespace quarnel_app::cinematic {
struct Cinematic;
}
namespace quarnel_app::screen_fade {
struct ScreenFade;
}

namespace quarnel_app::ui_logout {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

// After UiInput and the chat's idle handler. Every queued session request, in call order; the one
// system that takes them (a reload request arms ReloadUiPending for the next frame's reload).
void drain_logout(ScriptHost vm, engine::ResMut<LogoutState> state,
                  engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                  engine::MessageWriter<engine::AppExit> exit, engine::ResMut<ui_script::ReloadUiPending> reload,
                  engine::Option<engine::ResMut<cinematic::Cinematic>> cinematic,
                  engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade);

// UiFeed. "PLAYER_CAMPING", "PLAYER_QUITING", "LOGOUT_CANCEL" and the failure line, in order; kept
// until an interface exists.
void feed_logout(ScriptHost vm, engine::ResMut<LogoutState> state, ui_action::MessageSink sink);

// After UiInput. The server's logout confirmation ends the awaited logout; a quit exits.
void exit_on_logout_complete(engine::MessageReader<::quarnel_app::net::LoggedOutMessage> logged_out,
                             engine::ResMut<LogoutState> state, engine::MessageWriter<engine::AppExit> exit);

// After UiInput. A world session that ended without the logout's confirmation has cut the awaited
// logout off: it is over, so the next Logout or Quit is heard instead of waiting for a confirmation
// that cannot come.
void end_logout_with_session(engine::MessageReader<::quarnel_app::net::DisconnectedMessage> ended,
                             engine::MessageReader<::quarnel_app::net::LoggedOutMessage> logged_out,
                             engine::ResMut<LogoutState> state);

}  // namespace quarnel_app::ui_logout
