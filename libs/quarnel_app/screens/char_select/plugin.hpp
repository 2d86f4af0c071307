// The client's top-level state machine and the character screen's plug-in: `ClientState` registered
// with the state the application starts in (the login screen for the online client, the world for
// the arena), the in-world gate `InWorldGated`, the world-shown flag that follows the state, the
// roster and its policy, and the moves between states that the session's messages cause: into the
// world when it reports the entry, back to the character list on a logout or a refused character
// login, back to the login screen when a lost connection asks for its dialog.
//
// Files:
//   state (session floor)   the state type and the in-world gate
//   roster (session floor)  the account's characters, the selection and the login in flight; `send_pick`
//   policy                  what an arriving character list does to the roster; the remembered row
//   screen                  the screen's tree, the preview's reset on entry, the screen's removal
//   refresh                 the rows, the banner, the buttons and the preview kept in step with the roster
//   input                   the screen's clicks and keys (select_input) and the model's turning
//                           (rotate_model)
//   delete_dialog           the delete confirmation (drive_delete_dialog) and the delete results
//                           (delete_result)
//   addons, addons_panel, addons_input  the addon list: its model, its tree and its driver
//   runs                    the unattended runs switched on by the environment
//   plugin                  this plug-in and the transitions
// Systems, in order (Update): publish_world_live before the network stage; after it one chain:
// group A in every state (apply_roster_policy, enter_on_connected, back_on_logout,
// back_on_login_refused, back_on_disconnect, persist_last_character), then group B while the state
// is CharSelect, between the interface input and the glue drawing (materialize_screen, select_input,
// rotate_model, debug_select_dialog, drive_delete_dialog, delete_result, drive_glue_dialog,
// debug_select_addons, debug_select_walk, drive_addons_panel, refresh_list,
// refresh_banner_and_buttons, feed_glue_preview, debug_select_shot). In every state:
// debug_glue_roundtrip, debug_logout_smoke. On entering CharSelect stamp_select_entry and
// enter_select, on leaving it clear_select_entry, exit_select and leave_addons_panel.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_world/schedule.hpp"

namespace engine {
class FrameTime;
}
namespace quarnel_app::glue_strings {
struct GlueStrings;
}
namespace quarnel_app::glue::dialog {
struct GlueDialog;
}

namespace quarnel_app::char_select {

// Present only while the state is CharSelect: the frame clock's elapsed seconds when it was entered.
struct CharSelectEnteredAt {
    float secs = 0;
};

// Sets WorldLive to whether the state is InWorld, writing only when the flag changes.
void publish_world_live(engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                        engine::ResMut<quarnel_world::schedule::WorldLive> live);

// The oldest unread world entry requests InWorld; later ones wait for the next frames.
void enter_on_connected(engine::MessageReader<net::EnteredWorldMessage> entered,
                        engine::ResMut<engine::NextState<char_select::ClientState>> next);

// The oldest unread logout drops the login in flight and requests CharSelect.
void back_on_logout(engine::MessageReader<net::LoggedOutMessage> logged_out, engine::ResMut<Roster> roster,
                    engine::ResMut<engine::NextState<char_select::ClientState>> next);

// The error text of a refused character login: the code's glue string, or its English fallback.
[[nodiscard]] std::string char_login_failure_text(const glue_strings::GlueStrings* strings, uint8_t code);

// Every unread refusal is taken; the last one's text opens the error dialog over the character list.
void back_on_login_refused(engine::MessageReader<net::CharacterLoginFailedMessage> refusals,
                           engine::ResMut<Roster> roster,
                           engine::ResMut<engine::NextState<char_select::ClientState>> next,
                           engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                           engine::Option<engine::ResMut<glue::dialog::GlueDialog>> dialog);

// Reads disconnections up to the first that asks for the dialog (the rest wait for the next frame);
// that one drops the login in flight and requests Login.
void back_on_disconnect(engine::MessageReader<net::DisconnectedMessage> disconnects, engine::ResMut<Roster> roster,
                        engine::ResMut<engine::NextState<char_select::ClientState>> next);

void stamp_select_entry(engine::Commands commands, engine::Option<engine::Res<engine::FrameTime>> time);
void clear_select_entry(engine::Commands commands);

struct CharSelectPlugin final : engine::Plugin {
    char_select::ClientState initial = char_select::ClientState::Login;

    std::string name() const override { return "quarnel_app::char_select::CharSelectPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::char_select
