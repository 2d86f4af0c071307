/*
 * Moves the client between the login screen, the character list and the world in answer to session
 * messages, and registers the state, resources, messages and systems of the character screen. Each
 * transition reads its own message queue and only requests a state through `NextState`. Those that
 * lead out of a login or the world also drop the roster's login in flight, which the roster policy
 * and the server-down banner both read. `build` fixes the order that this shared roster needs:
 * network stage, list policy, transitions, remembered row, then the screen's own chain, so the
 * screen shows what arrived in the same frame.
 */
#include "quarnel_app/screens/char_select/plugin.hpp"

#include <array>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/addons_input.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/char_select/input.hpp"
#include "quarnel_app/screens/char_select/policy.hpp"
#include "quarnel_app/screens/char_select/refresh.hpp"
#include "quarnel_app/screens/char_select/runs.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::char_select {

using char_select::ClientState;

namespace {

// `key` finds the glue string and `fallback` is the English text used without it. Both view string
// literals, so they stay valid for the whole run.
struct RefusalText {
    std::string_view key, fallback;
};
// By refusal code; every other code reads as the general failure.
constexpr std::array<RefusalText, 7> kRefusalTexts = {{
    {"CHAR_LOGIN_FAILED", "Login failed"},
    {"CHAR_LOGIN_NO_WORLD", "World server is down"},
    {"CHAR_LOGIN_DUPLICATE_CHARACTER", "A character with that name already exists"},
    {"CHAR_LOGIN_NO_INSTANCES", "No instance servers are available"},
    {"CHAR_LOGIN_DISABLED", "Login for that race, class, or character is currently disabled."},
    {"CHAR_LOGIN_NO_CHARACTER", "Character not found"},
    {"CHAR_LOGIN_LOCKED_FOR_TRANSFER",
     "Your character is currently locked as part of the paid character transfer process."},
}};

// No login is in flight any more; the roster is marked changed only when one was.
void drop_pending(engine::ResMut<Roster>& roster) {
    if (roster.get().pending) roster.edit().pending.reset();
}

}  // namespace

void publish_world_live(engine::Option<engine::Res<engine::State<ClientState>>> state,
                        engine::ResMut<quarnel_world::schedule::WorldLive> live) {
    // With no state resource the test stops at its first half and gives false, so the world counts
    // as not live.
    const bool in_world = state && (*state)->current == ClientState::InWorld;
    live.set_if_neq(quarnel_world::schedule::WorldLive{in_world});
}

void enter_on_connected(engine::MessageReader<net::EnteredWorldMessage> entered,
                        engine::ResMut<engine::NextState<ClientState>> next) {
    // The login in flight is left in place here, unlike in the other transitions:
    // `persist_last_character` runs later in the same chain and finds the row by that pending
    // guid.
    if (entered.next()) next->set(ClientState::InWorld);
}

void back_on_logout(engine::MessageReader<net::LoggedOutMessage> logged_out, engine::ResMut<Roster> roster,
                    engine::ResMut<engine::NextState<ClientState>> next) {
    if (!logged_out.next()) return;
    // A login left pending would be sent again by `apply_roster_policy` as soon as the next
    // character list arrives, right after the player logged out.
    drop_pending(roster);
    next->set(ClientState::CharSelect);
}

std::string char_login_failure_text(const glue_strings::GlueStrings* strings, uint8_t code) {
    // The code is used as the index, so the order of the table's rows is part of its meaning. Code
    // 5 gives "Character not found"; 7 and above are past the end and take row 0, "Login failed".
    const RefusalText& t = code < kRefusalTexts.size() ? kRefusalTexts[code] : kRefusalTexts[0];
    return strings ? strings->text(t.key, t.fallback) : std::string(t.fallback);
}

void back_on_login_refused(engine::MessageReader<net::CharacterLoginFailedMessage> refusals,
                           engine::ResMut<Roster> roster, engine::ResMut<engine::NextState<ClientState>> next,
                           engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                           engine::Option<engine::ResMut<glue::dialog::GlueDialog>> dialog) {
    // The queue is drained on purpose. A refusal left unread would act in a later frame, dropping
    // a login sent since then and requesting the character list again. With codes 1 and 5 waiting,
    // both are consumed and only the text for 5 is shown.
    const net::CharacterLoginFailedMessage* last = nullptr;
    while (const net::CharacterLoginFailedMessage* m = refusals.next()) last = m;
    if (!last) return;
    drop_pending(roster);
    next->set(ClientState::CharSelect);
    // Without the glue plug-in (the arena) there is no dialog to show the text in.
    if (dialog) (*dialog)->open_error(char_login_failure_text(strings ? &**strings : nullptr, last->result));
}

void back_on_disconnect(engine::MessageReader<net::DisconnectedMessage> disconnects, engine::ResMut<Roster> roster,
                        engine::ResMut<engine::NextState<ClientState>> next) {
    bool asks_dialog = false;
    // A disconnection that does not ask for the dialog is consumed here without touching the
    // roster or the state.
    while (const net::DisconnectedMessage* m = disconnects.next()) {
        if (m->show_dialog) {
            asks_dialog = true;
            break;
        }
    }
    if (!asks_dialog) return;
    drop_pending(roster);
    next->set(ClientState::Login);
}

void stamp_select_entry(engine::Commands commands, engine::Option<engine::Res<engine::FrameTime>> time) {
    // Without a frame clock the stamp is 0, so the resource is there for its readers either way.
    commands.insert_resource(CharSelectEnteredAt{time ? (*time)->elapsed_secs() : 0.0f});
}

void clear_select_entry(engine::Commands commands) { commands.remove_resource<CharSelectEnteredAt>(); }

void CharSelectPlugin::build(engine::App& app) {
    namespace ws = quarnel_world::schedule;
    // `initial` is read once, here, so an application that starts in another state than Login has
    // to set it before the plug-in is built.
    app.init_state(initial);
    // The condition sits on the set, so a system that joins `InWorldGated` in Update needs no
    // state check of its own.
    app.configure_sets(engine::Update, engine::sets({char_select::InWorldGated}).run_if(engine::in_state(ClientState::InWorld)));
    // The roster, the preview and the world flag are plain parameters of systems registered below,
    // not `Option` ones, so they have to exist before those systems first run.
    app.init_resource<Roster>();
    // The portrait part renders what this names; the screen writes it whether or not that part runs.
    app.init_resource<portrait::glue_booth::GluePreview>();
    app.init_resource<addons::AddonsPanel>();
    app.init_resource<delete_dialog::DeleteDialog>();
    app.init_resource<ws::WorldLive>();
    // Registering the messages here gives the readers below their queues without relying on a
    // sender being part of the application.
    app.add_message<net::CharListMessage>();
    app.add_message<net::EnteredWorldMessage>();
    app.add_message<net::LoggedOutMessage>();
    app.add_message<net::CharacterLoginFailedMessage>();
    app.add_message<net::DisconnectedMessage>();
    app.add_message<net::CharActionResultMessage>();
    app.add_message<engine::platform::KeyboardInput>();
    app.add_message<engine::platform::WindowCloseRequested>();
    // The network stage sees the flag of the state that is current when the frame's Update begins.
    // The transitions run after that stage, so a state they request is published in the next frame
    // at the earliest.
    app.add_systems(engine::Update, engine::system<&publish_world_live>("quarnel_app::char_select::publish_world_live")
                                        .before(ws::WorldStage::Net));
    // No order is declared between the two entry systems, nor between the three exit systems
    // below, so none of them may count on another having run first.
    app.add_systems(engine::OnEnter(ClientState::CharSelect),
                    engine::system<&stamp_select_entry>("quarnel_app::char_select::stamp_select_entry"));
    app.add_systems(engine::OnEnter(ClientState::CharSelect),
                    engine::system<&screen::enter_select>("quarnel_app::char_select::enter_select"));
    app.add_systems(engine::OnExit(ClientState::CharSelect),
                    engine::system<&clear_select_entry>("quarnel_app::char_select::clear_select_entry"));
    app.add_systems(engine::OnExit(ClientState::CharSelect),
                    engine::system<&screen::exit_select>("quarnel_app::char_select::exit_select"));
    app.add_systems(engine::OnExit(ClientState::CharSelect),
                    engine::system<&addons::leave_addons_panel>("quarnel_app::char_select::addons::leave_addons_panel"));
    app.add_systems(engine::Update, engine::system<&runs::debug_glue_roundtrip>("quarnel_app::char_select::runs::debug_glue_roundtrip"));
    app.add_systems(engine::Update, engine::system<&runs::debug_logout_smoke>("quarnel_app::char_select::runs::debug_logout_smoke"));
    // This group has no state condition, because logouts and disconnections arrive while the world
    // is shown. `persist_last_character` comes last, after the systems that drop a login, so a
    // login refused in this frame no longer has its row written.
    auto policy = engine::group(
        engine::system<&apply_roster_policy>("quarnel_app::char_select::apply_roster_policy"),
        engine::system<&enter_on_connected>("quarnel_app::char_select::enter_on_connected"),
        engine::system<&back_on_logout>("quarnel_app::char_select::back_on_logout"),
        engine::system<&back_on_login_refused>("quarnel_app::char_select::back_on_login_refused"),
        engine::system<&back_on_disconnect>("quarnel_app::char_select::back_on_disconnect"),
        engine::system<&persist_last_character>("quarnel_app::char_select::persist_last_character"));
    // The screen is drawn with the glue toolkit; its input, the delete confirmation, the addon list
    // and the unattended runs work between the build and the refresh.
    auto screen = engine::group(
        engine::system<&screen::materialize_screen>("quarnel_app::char_select::screen::materialize_screen"),
        engine::system<&input::select_input>("quarnel_app::char_select::input::select_input"),
        engine::system<&input::rotate_model>("quarnel_app::char_select::input::rotate_model"),
        engine::system<&runs::debug_select_dialog>("quarnel_app::char_select::runs::debug_select_dialog"),
        engine::system<&delete_dialog::drive_delete_dialog>("quarnel_app::char_select::delete_dialog::drive_delete_dialog"),
        engine::system<&delete_dialog::delete_result>("quarnel_app::char_select::delete_dialog::delete_result"),
        engine::system<&glue::dialog::drive_glue_dialog>("quarnel_app::char_select::drive_glue_dialog"),
        engine::system<&runs::debug_select_addons>("quarnel_app::char_select::runs::debug_select_addons"),
        engine::system<&runs::debug_select_walk>("quarnel_app::char_select::runs::debug_select_walk"),
        engine::system<&addons::drive_addons_panel>("quarnel_app::char_select::addons::drive_addons_panel"),
        engine::system<&refresh::refresh_list>("quarnel_app::char_select::refresh::refresh_list"),
        engine::system<&refresh::refresh_banner_and_buttons>("quarnel_app::char_select::refresh::refresh_banner_and_buttons"),
        engine::system<&refresh::feed_glue_preview>("quarnel_app::char_select::refresh::feed_glue_preview"),
        engine::system<&runs::debug_select_shot>("quarnel_app::char_select::runs::debug_select_shot"));
    // The outer chain puts the policy group ahead of the screen group, so rows, banner and buttons
    // are refreshed from this frame's list and not the previous one. Both `run_if` conditions
    // belong to the screen group alone; lists and transitions are handled even when there is no
    // glue art.
    app.add_systems(engine::Update,
                    engine::group(std::move(policy).chain(),
                                  std::move(screen)
                                      .chain()
                                      .run_if(engine::in_state(ClientState::CharSelect))
                                      .run_if(engine::resource_exists<glue::art::GlueArt>())
                                      .after(UiInput)
                                      .before(glue::GlueVisuals))
                        .chain()
                        .after(ws::WorldStage::Net));
    // Kept out of the chain above because it has to follow the world's Present stage, while the
    // chain only has to follow Net.
    app.add_systems(engine::Update,
                    engine::system<&screen::hide_under_world_cover>("quarnel_app::char_select::screen::hide_under_world_cover")
                        .run_if(engine::in_state(ClientState::CharSelect))
                        .after(ws::WorldStage::Present));
}

}  // namespace quarnel_app::char_select
