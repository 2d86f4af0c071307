/*
 * Carries a logout from the interface's request to its end, with LogoutState as the shared record.
 * drain_logout sends the request and raises awaiting_response; the server's answer then queues
 * signals that feed_logout turns into interface events. The logout ends in one of two systems:
 * exit_on_logout_complete handles the confirmation and exits for a quit, and
 * end_logout_with_session handles a session that ended without one.
 */
#include "quarnel_app/interface/ui_logout/systems.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_app::ui_logout {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::session::SessionRequest;

// False both when there is no channel and when the channel does not accept the command, so the
// caller treats the two alike.
template <qnet::ClientCommandKind Kind>
bool send(qnet::NetCommands* commands) {
    return commands && commands->send(qnet::ClientCommand::make<Kind>());
}

}  // namespace

void drain_logout(ScriptHost vm, engine::ResMut<LogoutState> state, engine::Option<engine::Res<qnet::SelfGuid>> self,
                  engine::Option<engine::ResMut<qnet::NetCommands>> commands, engine::MessageWriter<engine::AppExit> exit,
                  engine::ResMut<ui_script::ReloadUiPending> reload,
                  engine::Option<engine::ResMut<cinematic::Cinematic>> cinematic,
                  engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade) {
    // Returning before the take matters: without an interface there is no queue to empty.
    if (!vm) return;
    const std::vector<SessionRequest> requests = (*vm).bypass_change_detection().take_session_requests();
    if (requests.empty()) return;
    qnet::NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;
    // A selected world character is what counts as being in the world; a channel alone is not
    // enough for Logout or ForceLogout.
    const bool in_world = self && (*self)->guid.has_value();
    for (const SessionRequest request : requests) {
        switch (request) {
            case SessionRequest::Logout:
            case SessionRequest::Quit: {
                // Leaves the switch, not the loop, so later requests of the batch are still heard.
                // With Logout, Logout, ForceQuit queued, the first sends, the second is ignored
                // and the third exits.
                if (state->awaiting_response) break;
                const bool quit = request == SessionRequest::Quit;
                LogoutState& s = state.edit();
                // Set before the answer can arrive, since apply_response picks Quitting or Camping
                // by this flag.
                s.quitting = quit;
                // Awaiting starts only when the command was accepted; otherwise later requests
                // would be ignored while no answer is on its way.
                if (in_world && send<qnet::ClientCommandKind::Logout>(sender)) {
                    s.awaiting_response = true;
                    engine::log::info("logout: requested (quitting={}) — awaiting SMSG_LOGOUT_RESPONSE", quit);
                } else if (quit) {
                    engine::log::info("logout: quit with no world session — exiting");
                    exit.write(engine::AppExit::success());
                } else {
                    engine::log::warn("logout: no world session — logout dropped");
                    s.quitting = false;
                }
                break;
            }
            // The flags drop at once instead of waiting for the server, so a Quit later in the
            // same batch is sent as a new request. The interface hears LOGOUT_CANCEL when the
            // server's cancellation event arrives, not from here.
            case SessionRequest::CancelLogout: {
                LogoutState& s = state.edit();
                s.quitting = false;
                s.awaiting_response = false;
                (void)send<qnet::ClientCommandKind::LogoutCancel>(sender);
                break;
            }
            case SessionRequest::ForceQuit:
                engine::log::info("logout: force quit");
                exit.write(engine::AppExit::success());
                break;
            // Leaves LogoutState untouched: the confirmation that follows exits the program only
            // if a quit was already in progress.
            case SessionRequest::ForceLogout:
                if (!in_world) break;
                engine::log::info("logout: forced");
                (void)send<qnet::ClientCommandKind::ForceLogout>(sender);
                break;
            case SessionRequest::ReloadUI:
                reload.edit().pending = true;
                break;
            case SessionRequest::StopCinematic:
                if (!cinematic) break;
                // The sender and the fade may both be null here; a missing fade does not keep the
                // cinematic from being stopped.
                cinematic::stop((*cinematic).edit(), sender, fade ? &(*fade).edit() : nullptr);
                break;
        }
    }
}

void feed_logout(ScriptHost vm, engine::ResMut<LogoutState> state, ui_action::MessageSink sink) {
    // Checked before edit() so that a frame with nothing to tell leaves the state unedited, and
    // signals wait in the state while there is no interface.
    if (!vm || state->signals.empty()) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    // The list is taken out before any event fires, so the state's own list is already empty while
    // the interface reacts.
    const std::vector<LogoutSignal> signals = std::move(state.edit().signals);
    state.edit().signals.clear();
    for (const LogoutSignal signal : signals) {
        switch (signal) {
            case LogoutSignal::Camping: ui.fire_event("PLAYER_CAMPING", {}); break;
            case LogoutSignal::Quitting: ui.fire_event("PLAYER_QUITING", {}); break;
            case LogoutSignal::Cancelled: ui.fire_event("LOGOUT_CANCEL", {}); break;
            // A refusal has no event of its own; it is shown as a message line looked up by its
            // key.
            case LogoutSignal::Failed:
                ui_action::show_messages(ui, sink, "ui_logout", ui_action::keyed_line(ui, "ERR_LOGOUT_FAILED"));
                break;
        }
    }
}

void exit_on_logout_complete(engine::MessageReader<qnet::LoggedOutMessage> logged_out, engine::ResMut<LogoutState> state,
                             engine::MessageWriter<engine::AppExit> exit) {
    if (logged_out.read().empty()) return;
    LogoutState& s = state.edit();
    // Cleared for a plain logout too, so that the next Logout or Quit is heard.
    s.awaiting_response = false;
    if (!s.quitting) return;
    // Reset before the exit is written, so a further confirmation does not ask for a second exit.
    s.quitting = false;
    engine::log::info("logout: world session ended — exiting");
    exit.write(engine::AppExit::success());
}

void end_logout_with_session(engine::MessageReader<qnet::DisconnectedMessage> ended,
                             engine::MessageReader<qnet::LoggedOutMessage> logged_out,
                             engine::ResMut<LogoutState> state) {
    // Both readers are read on each run before any return, so a confirmation seen now is not left
    // over to hide a later disconnect.
    const bool session_ended = !ended.read().empty();
    // A confirmed logout is exit_on_logout_complete's to answer.
    if (!logged_out.read().empty() || !session_ended) return;
    // Looks through get() first, so a disconnect with no logout pending does not edit the state.
    if (!state.get().quitting && !state.get().awaiting_response) return;
    engine::log::info("logout: the world session ended with a logout pending — logout abandoned");
    state.edit().end_session();
}

}  // namespace quarnel_app::ui_logout
