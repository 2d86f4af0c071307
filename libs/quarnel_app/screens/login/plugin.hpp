// The login state's plug-in: the attempt and the form, the entry into Login, and one chain after
// the network stage: the policy, the step to character selection and the quit in every state, then
// the login screen's own systems while the state is Login.
//
// Files:
//   account    the remembered account name
//   driver     the unattended login driver (QUARNEL_LOGIN_SMOKE)
//   fail_text  the login screen's text for a failed logon
//   flow       entering Login, the form's input, the caret, the dialog's answers, the roster step, the quit
//   form       the form, the armed quit and the screen's action value
//   intent     the logon attempt and its send
//   policy     the network's logon messages turned into dialogs, resubmits and exits
//   queue      the login queue's estimate
// Systems, in order (Update, after WorldStage::Net): drive_policy -> to_select_on_roster ->
// drive_quit in every state; then, in Login, after UiInput and before GlueVisuals: login_input ->
// tick_login_caret -> drive_glue_dialog -> answer_dialog -> refresh_dialog_box. On entering Login
// enter_login.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::login {

struct LoginPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::login::LoginPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::login
