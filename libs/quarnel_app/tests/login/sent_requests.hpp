// The logon requests a login test's channel received so far, taken out in order.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/net/io/session.hpp"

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

}  // namespace login_requests
