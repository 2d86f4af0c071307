/*
 * Schedules the work of the login screen. The resources and message queues are set up first, then
 * one system is bound to entering the login state and two chained groups to each frame. After the
 * network stage the policy group runs, then the screen group, which takes input, drives the dialog
 * and refreshes its box.
 */
#include "quarnel_app/login/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/char_select/state.hpp"
#include "quarnel_app/glue.hpp"
#include "quarnel_app/glue/art.hpp"
#include "quarnel_app/glue/dialog.hpp"
#include "quarnel_app/login/flow.hpp"
#include "quarnel_app/login/form.hpp"
#include "quarnel_app/login/intent.hpp"
#include "quarnel_app/login/policy.hpp"
#include "quarnel_app/net/messages.hpp"
#include "quarnel_app/sound/glue.hpp"
#include "quarnel_app/ui_sets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::login {

using char_select::ClientState;

void LoginPlugin::build(engine::App& app) {
    engine::World& w = app.world();
    // Inserted only when absent, so an intent or form placed in the world before this plug-in is
    // built keeps its contents.
    if (!w.has_resource<LoginIntent>()) app.insert_resource(LoginIntent{});
    if (!w.has_resource<LoginForm>()) app.insert_resource(LoginForm{});
    // `NetPlugin::build` registers these first five as well.
    app.add_message<net::LoginStageMessage>();
    app.add_message<net::LoginQueuedMessage>();
    app.add_message<net::LoginFailedMessage>();
    app.add_message<net::DisconnectedMessage>();
    app.add_message<net::CharListMessage>();
    app.add_message<glue::dialog::GlueDialogAnswer>();
    app.add_message<sound::glue::GlueSound>();
    app.add_message<engine::platform::KeyboardInput>();

    // Runs on the change into the login state, not per frame, so coming back to the login screen
    // runs it again.
    app.add_systems(engine::OnEnter(ClientState::Login), engine::system<&enter_login>("quarnel_app::login::enter_login"));

    // The network's messages are applied before the screen reads its input in the same frame.
    engine::SystemConfigs policy =
        engine::group(engine::system<&drive_policy>("quarnel_app::login::drive_policy"),
                      engine::system<&to_select_on_roster>("quarnel_app::login::to_select_on_roster"),
                      engine::system<&drive_quit>("quarnel_app::login::drive_quit"))
            .chain();
    // The refresh is last in the chain so that it sees what input and the dialog's answer changed
    // in this frame.
    engine::SystemConfigs screen =
        engine::group(engine::system<&login_input>("quarnel_app::login::login_input"),
                      engine::system<&tick_login_caret>("quarnel_app::login::tick_login_caret"),
                      engine::system<&glue::dialog::drive_glue_dialog>("quarnel_app::login::drive_glue_dialog"),
                      engine::system<&answer_dialog>("quarnel_app::login::answer_dialog"),
                      engine::system<&glue::dialog::refresh_dialog_box>("quarnel_app::login::refresh_dialog_box"))
            .chain()
            .run_if(engine::in_state(ClientState::Login))
            .after(quarnel_app::UiInput)
            .before(glue::GlueVisuals);
    // Only the screen half carries the login-state condition; the policy half has none and also
    // runs in the other client states.
    app.add_systems(engine::Update, engine::group(std::move(policy), std::move(screen))
                                        .chain()
                                        .after(quarnel_world::schedule::WorldStage::Net));
}

}  // namespace quarnel_app::login
