// The writer thread's loop: client commands in sending order on the current world connection, and a
// ping every 30 seconds while it holds one. It keeps the last write half it was handed until a newer
// one replaces it: after a session ends, commands and pings still go to the old connection and fail
// there.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/ping_clock.hpp"

namespace quarnel_app::net::io {

using std::chrono::milliseconds;

struct WriterOptions {
    milliseconds ping_interval = std::chrono::seconds(30);
    // The most warnings after start-up and after each new connection.
    uint32_t warning_cap = 8;
    // The instant stamped on pings and compared with the ping timer; the waits themselves follow the
    // steady clock.
    NetClocks clocks{};
};

// Returns when the command channel closes (every NetCommands sender is gone).
void writer_loop(engine::Receiver<ClientCommand> commands, engine::Receiver<WorldWriter> handover, PingHandle ping,
                 WriterOptions options = {});

// Writes the trace lines of the packets recorded since the last call, taking them out of the record.
void trace_sends(WorldWriter& writer);

}  // namespace quarnel_app::net::io

namespace quarnel_app::net {
// The sending end of the client-command channel: a send never blocks, and fails (handing the command
// back) only when the writer thread does not exist.
struct NetCommands {
    engine::Sender<ClientCommand> tx;
    bool send(ClientCommand command) { return tx.send(std::move(command)).has_value(); }
};
}  // namespace quarnel_app::net
