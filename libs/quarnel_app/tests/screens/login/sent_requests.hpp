// What the login tests share: the logon requests their channel received so far, and a key press.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/session/net/io/session.hpp"

namespace login_requests {

inline std::vector<quarnel_app::net::io::LoginRequest> take_sent(
    std::optional<engine::Receiver<quarnel_app::net::io::LoginRequest>>& rx) {
    std::vector<quarnel_app::net::io::LoginRequest> out;
    while (rx)
        if (auto r = rx->try_recv())
            out.push_back(std::move(*r));
        else
            break;
    return out;
}

// A press of `code` that typed `text`, if anything.
inline engine::platform::KeyboardInput key_press(engine::platform::KeyCode code, std::optional<std::string> text) {
    engine::platform::KeyboardInput key;
    key.code = code;
    key.pressed = true;
    key.text = std::move(text);
    return key;
}

}  // namespace login_requests
