// The login state's own systems: what entering the login screen does to the form and the preview,
// the mouse and keyboard handling of the form, the blinking caret, the answers of the glue dialog,
// the step to character selection when the character list arrives, and the delayed quit.
#pragma once

#include <string>
#include <string_view>

#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::login {

// Seconds between the quit sound and the exit.
inline constexpr float kQuitDelaySeconds = 0.4f;
// The glue fields' caret blink period in seconds.
inline constexpr float kCaretBlinkSeconds = 0.5f;
// Shown under the realm-list editor when the typed address is unusable.
inline constexpr std::string_view kRealmlistHint =
    "That is not a server address.\nTry  logon.example.net  or  127.0.0.1:3724";

// Moves the keyboard to one field: the other loses its selection, this one is wholly selected with
// its caret shown and the blink restarted.
void focus_field(LoginForm& form, bool password);

// Fills the form from the remembered account and shows the login scene with no character.
void enter_login(engine::ResMut<LoginForm> form,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

struct LoginInputs {
    engine::Option<engine::Res<realm_select::Realms>> realms;
    engine::Query<engine::Entity, const LoginAction&, const engine::Interaction&,
                  engine::Changed<engine::Interaction>>
        pressed;
    engine::Query<engine::Entity, const LoginAction&> actions;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    engine::MessageReader<engine::platform::KeyboardInput> keys;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::ResMut<textinput::clipboard::HostClipboard>> clipboard;
    engine::Option<engine::Res<bindings::layout::LayoutNames>> names;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Res<engine::FrameTime> clock;
    using bundle = engine::Bundle<decltype(realms), decltype(pressed), decltype(actions), decltype(clicks),
                                  decltype(keys), decltype(input), decltype(clipboard), decltype(names),
                                  decltype(strings), engine::Res<engine::FrameTime>>;
};
struct LoginOutputs {
    engine::Commands& commands;
    engine::ResMut<LoginForm> form;
    engine::ResMut<glue::dialog::GlueDialog> dialog;
    engine::MessageWriter<sound::glue::GlueSound> sounds;
    using bundle = engine::Bundle<engine::Commands&, decltype(form), decltype(dialog), decltype(sounds)>;
};
// What login_input keeps between frames.
struct LoginInputMemo {
    bool quit_requested = false;  // once per run
    bool realms_open = false;     // the realm list as this input saw it last frame
    textinput::clipboard::HostClipboard no_clipboard;  // stands in when the host has none
};

// Every frame in Login: the screen's buttons, the keys, the logon request and the quit request.
// Nothing while the realm list is open, nor on the frame it closed (its keys run earlier in the
// frame), but a cancelled list ends the logon that opened it.
void login_input(LoginInputs in, LoginOutputs out, Attempt attempt, engine::Local<LoginInputMemo> memo);

// Blinks the caret of the realm-list editor while it is open, else of the focused field.
void tick_login_caret(engine::Res<engine::FrameTime> clock, engine::ResMut<LoginForm> form,
                      engine::ResMut<glue::dialog::GlueDialog> dialog);

// The glue dialog's answers as the login screen takes them: a new realm-list address, or the
// abandon of the running logon.
void answer_dialog(engine::MessageReader<glue::dialog::GlueDialogAnswer> answers, engine::Commands& commands,
                   engine::ResMut<glue::dialog::GlueDialog> dialog,
                   engine::Option<engine::Res<net::LoginAbandon>> abandon, engine::ResMut<LoginIntent> intent,
                   engine::ResMut<realmlist::Realmlist> realmlist,
                   engine::Option<engine::Res<ui_script::InstalledHost>> script);

// The first character list of a logon ends the attempt and, from Login, asks for CharSelect.
void to_select_on_roster(engine::MessageReader<net::CharListMessage> lists, engine::ResMut<LoginIntent> intent,
                         engine::ResMut<glue::dialog::GlueDialog> dialog,
                         engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                         engine::Option<engine::ResMut<engine::NextState<char_select::ClientState>>> next);

// Exits once the armed quit time is reached.
void drive_quit(engine::Option<engine::Res<QuitArm>> arm, engine::Res<engine::FrameTime> clock,
                engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::login
