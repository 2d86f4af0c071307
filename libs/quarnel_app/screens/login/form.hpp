// What the login screen holds between frames: the two fields and the remember box, which field has
// the keyboard, the quit that was asked for, and the action value on the screen's buttons.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/textinput/edit_box.hpp"

namespace quarnel_app::login {

// Letters each login field takes.
inline constexpr size_t kLoginFieldLetters = 16;

// Never written to a file: the password lives only in its field and, after a submit, in the attempt.
struct LoginForm {
    textinput::EditBoxState account;   // plain, at most 16 letters
    textinput::EditBoxState password;  // masked, at most 16 letters
    bool password_focused = false;     // false: the account field has the keyboard
    bool remember = false;             // the remember-account box

    LoginForm();
};

// Inserted when the player quits: the application exits once the frame clock reaches quit_at.
struct QuitArm {
    std::optional<float> quit_at;
};

// On the login screen's buttons and fields.
struct LoginAction {
    enum Value : uint8_t { Account = 0, Password = 1, Login = 2, Quit = 3, Remember = 4, RealmList = 5 };
    Value v = Account;
    bool operator==(const LoginAction&) const = default;
};

}  // namespace quarnel_app::login
