// What the systems under test sent to the world server: the commands waiting at the test's end of
// the command channel, taken in the order they were sent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/command.hpp"

namespace app_test {

inline std::vector<quarnel_app::net::ClientCommand> take_sent(engine::Receiver<quarnel_app::net::ClientCommand>& from) {
    std::vector<quarnel_app::net::ClientCommand> out;
    while (auto c = from.try_recv()) out.push_back(std::move(*c));
    return out;
}

inline std::vector<quarnel_app::net::ClientCommandKind> take_sent_kinds(
    engine::Receiver<quarnel_app::net::ClientCommand>& from) {
    std::vector<quarnel_app::net::ClientCommandKind> out;
    for (const auto& c : take_sent(from)) out.push_back(c.kind());
    return out;
}

}  // namespace app_test
