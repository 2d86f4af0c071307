// The logout countdown: whether a logout was asked for and has not completed or failed yet. While
// one is pending, further logout requests are ignored.
#pragma once

namespace quarnel_app::ui_logout {

struct LogoutState {
    bool pending = false;
};

}  // namespace quarnel_app::ui_logout
