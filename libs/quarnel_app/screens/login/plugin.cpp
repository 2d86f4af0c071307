/*
 * Wires the login state into the application: the resources and message types its systems use,
 * then the systems for entering and leaving Login, then one ordered chain in Update. That chain
 * runs the policy group, the screen group and the instruments, after the network stage and before
 * GlueVisuals. The groups share the intent, the form and the dialog, so their order decides which
 * changes a later system sees in the same frame.
 */
#include "quarnel_app/screens/login/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/driver.hpp"
#include "quarnel_app/screens/login/flow.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/screens/login/policy.hpp"
#include "quarnel_app/screens/login/screen.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::login {

using char_select::ClientState;

void LoginPlugin::build(engine::App& app) {
    engine::World& w = app.world();
    // A resource that already exists is kept, so values inserted before this plug-in is built
    // survive it.
    if (!w.has_resource<LoginIntent>()) app.insert_resource(LoginIntent{});
    if (!w.has_resource<LoginForm>()) app.insert_resource(LoginForm{});
    // The portrait part renders what this names; the screens write it whether or not that part runs.
    if (!w.has_resource<portrait::glue_booth::GluePreview>()) app.insert_resource(portrait::glue_booth::GluePreview{});
    // The systems below take readers and writers of these types; login_input, for one, reads
    // KeyboardInput and writes GlueSound.
    app.add_message<net::LoginStageMessage>();
    app.add_message<net::LoginQueuedMessage>();
    app.add_message<net::LoginFailedMessage>();
    app.add_message<net::DisconnectedMessage>();
    app.add_message<net::CharListMessage>();
    app.add_message<glue::dialog::GlueDialogAnswer>();
    app.add_message<sound::glue::GlueSound>();
    app.add_message<engine::platform::KeyboardInput>();

    // Runs on the transition and not in Update, so the form is filled once per entry and typing is
    // not overwritten each frame.
    app.add_systems(engine::OnEnter(ClientState::Login), engine::system<&enter_login>("quarnel_app::login::enter_login"));
    app.add_systems(engine::OnExit(ClientState::Login), engine::system<&screen::exit_login>("quarnel_app::login::screen::exit_login"));

    // The network's messages are applied before the screen reads its input in the same frame.
    engine::SystemConfigs policy =
        engine::group(engine::system<&drive_policy>("quarnel_app::login::drive_policy"),
                      engine::system<&to_select_on_roster>("quarnel_app::login::to_select_on_roster"),
                      engine::system<&drive_quit>("quarnel_app::login::drive_quit"))
            .chain();
    // Input comes before the caret and the refresh steps, so a key press can show in the frame
    // that read it. For the same reason answer_dialog, which may change the dialog, stands ahead
    // of refresh_dialog_box.
    engine::SystemConfigs screen =
        engine::group(engine::system<&screen::materialize_screen>("quarnel_app::login::screen::materialize_screen"),
                      engine::system<&login_input>("quarnel_app::login::login_input"),
                      engine::system<&tick_login_caret>("quarnel_app::login::tick_login_caret"),
                      engine::system<&screen::refresh_boxes>("quarnel_app::login::screen::refresh_boxes"),
                      engine::system<&screen::refresh_checkbox>("quarnel_app::login::screen::refresh_checkbox"),
                      engine::system<&glue::dialog::drive_glue_dialog>("quarnel_app::login::drive_glue_dialog"),
                      engine::system<&answer_dialog>("quarnel_app::login::answer_dialog"),
                      // The last pair has no order between them.
                      engine::group(engine::system<&glue::dialog::refresh_dialog_box>("quarnel_app::login::refresh_dialog_box"),
                                    engine::system<&screen::refresh_realmlist>("quarnel_app::login::screen::refresh_realmlist")))
            .chain()
            .run_if(engine::in_state(ClientState::Login))
            .after(quarnel_app::UiInput)
            .before(glue::GlueVisuals);
    // The login driver's run joins the instruments here, before the shot.
    engine::SystemConfigs instruments = engine::system<&screen::debug_login_shot>("quarnel_app::login::screen::debug_login_shot");
    // The old value moves into the new group before the assignment replaces it, which puts
    // debug_login_smoke ahead of debug_login_shot.
    instruments = engine::group(engine::system<&driver::debug_login_smoke>("quarnel_app::login::driver::debug_login_smoke"),
                                std::move(instruments))
                      .chain();
    // The Login condition sits on the screen group alone, so the policy and the instruments run in
    // other states too; a disconnect after character selection still reaches drive_policy.
    app.add_systems(engine::Update, engine::group(std::move(policy), std::move(screen), std::move(instruments))
                                        .chain()
                                        .after(quarnel_world::schedule::WorldStage::Net)
                                        .before(glue::GlueVisuals));
}

}  // namespace quarnel_app::login
