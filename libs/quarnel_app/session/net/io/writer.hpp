// The writer thread's loop: client commands in sending order on the current world connection, and a
// ping every 30 seconds while it holds one. It also watches the connection for silence: a world
// server that sends nothing (not even the pong to the ping) for 90 seconds has its connection shut
// down, which wakes the reader and ends the session.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/ping_clock.hpp"

namespace quarnel_app::net::io {

using std::chrono::milliseconds;

// What the reader and the writer of one session share.
struct SessionWatch {
    // When the last world message arrived (steady clock, nanoseconds since its epoch).
    std::atomic<int64_t> last_inbound_ns{0};
    // Set by the writer when it shut the connection for silence.
    std::atomic<bool> silenced{false};

    void note_inbound(SteadyInstant now) { last_inbound_ns.store(now.time_since_epoch().count()); }
};

// A new write half (with the session's watch), or the end of the session (no writer): the writer
// then shuts the old connection down and drops it, so nothing more goes to a torn-down session.
struct WriterHandover {
    std::optional<WorldWriter> writer;
    std::shared_ptr<SessionWatch> watch;
};

struct WriterOptions {
    milliseconds ping_interval = std::chrono::seconds(30);
    milliseconds silence_limit = std::chrono::seconds(90);
    // The most warnings after start-up and after each new connection.
    uint32_t warning_cap = 8;
    // The instant stamped on pings and compared with the last inbound message; the waits
    // themselves follow the steady clock.
    NetClocks clocks{};
};

// Returns when the command channel closes (every NetCommands sender is gone).
void writer_loop(engine::Receiver<ClientCommand> commands, engine::Receiver<WriterHandover> handover, PingHandle ping,
                 WriterOptions options = {});

// Writes the trace lines of the packets recorded past `traced`, and moves `traced` to the end.
void trace_sends(const WorldWriter& writer, size_t& traced);

}  // namespace quarnel_app::net::io

namespace quarnel_app::net {
// The sending end of the client-command channel: a send never blocks, and fails (handing the command
// back) only when the writer thread does not exist.
struct NetCommands {
    engine::Sender<ClientCommand> tx;
    bool send(ClientCommand command) { return tx.send(std::move(command)).has_value(); }
};
}  // namespace quarnel_app::net
