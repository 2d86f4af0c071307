/*
 * Builds both fields with the same letter limit and masks the password field alone.
 */
#include "quarnel_app/screens/login/form.hpp"

#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::login {

LoginForm::LoginForm()
    : account(textinput::field(kLoginFieldLetters, false)), password(textinput::field(kLoginFieldLetters, true)) {}

}  // namespace quarnel_app::login
