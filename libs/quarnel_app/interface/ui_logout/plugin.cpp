/*
 * Wires the logout into the app: the server event handlers, the shared LogoutState, the messages
 * and resources its systems take as parameters, and the systems themselves. Interface requests
 * enter through drain_logout, server answers through the net handlers, and both meet in
 * LogoutState, from which feed_logout tells the interface.
 */
#include "quarnel_app/interface/ui_logout/plugin.hpp"

#include "engine/app/app_exit.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/idle.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/interface/ui_logout/systems.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_logout/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_logout {

void UiLogoutPlugin::build(engine::App& app) {
    using engine::system;
    // The handlers edit LogoutState, which is set up on the next line, before the app runs.
    net::register_handlers(app);
    app.init_resource<LogoutState>();
    app.add_message<engine::AppExit>();
    app.add_message<::quarnel_app::net::LoggedOutMessage>();
    app.add_message<::quarnel_app::net::DisconnectedMessage>();
    app.init_resource<ui_script::ReloadUiPending>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_systems(engine::Update, system<&feed_logout>("quarnel_app::ui_logout::feed_logout").in_set(UiFeed));
    // Running after UiInput and the idle handler lets drain_logout take requests queued there in
    // the same frame. end_logout_with_session reads the logout confirmation itself, so its
    // decision does not depend on whether exit_on_logout_complete ran first.
    app.add_systems(engine::Update,
                    engine::group(system<&drain_logout>("quarnel_app::ui_logout::drain_logout"),
                                  system<&exit_on_logout_complete>("quarnel_app::ui_logout::exit_on_logout_complete"),
                                  system<&end_logout_with_session>("quarnel_app::ui_logout::end_logout_with_session"))
                        .after(UiInput)
                        .after<&ui_chat::idle::idle_handler>());
}

}  // namespace quarnel_app::ui_logout
