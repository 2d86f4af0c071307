// A recording command channel for the player's movement tests: what the writer thread would have
// received, in order.
#pragma once

#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include <string>

namespace player_test {

using quarnel_app::net::ClientCommand;
using quarnel_app::net::ClientCommandKind;
using quarnel_app::net::MoveKind;

struct Recorder {
    quarnel_app::net::NetCommands commands;
    engine::Receiver<ClientCommand> rx;
    Recorder() : Recorder(engine::unbounded<ClientCommand>()) {}
    explicit Recorder(std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> ch)
        : commands{std::move(ch.first)}, rx(std::move(ch.second)) {}
    std::vector<ClientCommand> take() {
        std::vector<ClientCommand> out;
        while (auto c = rx.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

// The fields of a Move command, or null.
inline const quarnel_app::net::CommandArgs<ClientCommandKind::Move>* as_move(const ClientCommand& c) {
    return c.get<ClientCommandKind::Move>();
}

// A compact spelling of a command list: "StartForward" for a Move, else the command's kind name.
inline std::vector<std::string> names(const std::vector<ClientCommand>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) {
        if (const auto* m = as_move(c))
            out.emplace_back(quarnel_app::player::move_trace::name(std::get<0>(*m)));
        else
            out.emplace_back(quarnel_app::net::to_string(c.kind()));
    }
    return out;
}

}  // namespace player_test
