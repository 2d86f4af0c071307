#include "quarnel_app/session/net/io/writer.hpp"

#include <random>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"

namespace quarnel_app::net::io {

void trace_sends(WorldWriter& writer) {
    // The pairs are taken out as they are written, so the record never outgrows one write.
    for (const auto& [opcode, length] : writer.take_sent()) {
        const auto name = quarnel_protocol::messages::opcode_names::opcode_name(opcode);
        trace::write("out", "{:#06x} {} len={}", opcode, name ? *name : std::string_view("?"), length);
    }
}

namespace {

using Clock = std::chrono::steady_clock;

struct WriterState {
    std::optional<WorldWriter> writer;
    std::optional<Clock::time_point> next_ping;
    uint32_t warnings = 0;
    std::minstd_rand coin{std::random_device{}()};
    const WriterOptions& options;

    explicit WriterState(const WriterOptions& o) : options(o) {}
    bool may_warn() { return warnings++ < options.warning_cap; }

    // A new connection: the old one goes (its reader has already ended), the ping clock and the
    // warning count start again.
    void take(WorldWriter w, const PingHandle& ping, Clock::time_point now) {
        if (writer) writer->shutdown();
        writer = std::move(w);
        if (trace::enabled_for("out")) writer->watch_sends();
        {
            std::lock_guard lock(ping->mutex);
            ping->clock.clear();
        }
        next_ping = now + options.ping_interval;
        warnings = 0;
    }

    void send_ping(const PingHandle& ping, Clock::time_point now) {
        next_ping = now + options.ping_interval;
        PingClock::Ping p{};
        {
            std::lock_guard lock(ping->mutex);
            p = ping->clock.next_ping(now);
        }
        if (auto r = writer->ping(p.sequence, p.latency_ms); !r && may_warn())
            engine::log::warn("net: ping send failed: {}", r.error().to_string());
        trace_sends(*writer);
    }

    void write(ClientCommand command) {
        if (!writer) {
            if (trace::enabled()) trace::write("wire", "DROPPED — no live session: {}", command.debug());
            if (may_warn()) engine::log::warn("net: dropping command — not connected: {}", command.debug());
            return;
        }
        if (auto r = io::dispatch(*writer, std::move(command)); !r) {
            if (trace::enabled()) trace::write("wire", "SEND FAILED: {}", r.error().to_string());
            if (may_warn()) engine::log::warn("net: send failed: {}", r.error().to_string());
        }
        trace_sends(*writer);
    }
};

}  // namespace

void writer_loop(engine::Receiver<ClientCommand> commands, engine::Receiver<WorldWriter> handover, PingHandle ping,
                 WriterOptions options) {
    WriterState s(options);
    bool handover_open = true;
    for (;;) {
        // A waiting hand-over goes before everything else: the session hands its writer over before
        // the application hears of it, so a command sent on the news of a new session is written on
        // that session's connection, never dropped or sent down the old one.
        engine::Select select;
        std::optional<size_t> handover_index;
        if (handover_open) handover_index = select.recv(handover);
        const size_t commands_index = select.recv(commands);
        const std::optional<size_t> ready = s.next_ping ? select.ready_deadline(*s.next_ping) : select.ready();
        const Clock::time_point now = options.clocks.steady();

        if (ready && handover_index && *ready == *handover_index) {
            auto got = handover.try_recv();
            if (got) s.take(std::move(*got), ping, now);
            else if (got.error() == engine::TryRecvError::Disconnected) handover_open = false;
            continue;
        }

        // A due ping and a waiting command are chosen between by a coin: neither starves the other.
        const bool ping_due = s.next_ping && now >= *s.next_ping;
        const bool command_ready = ready && *ready == commands_index;
        if (ping_due && (!command_ready || (s.coin() & 1) == 0)) {
            s.send_ping(ping, now);
            continue;
        }
        if (!command_ready) continue;

        auto got = commands.try_recv();
        if (!got) {
            if (got.error() == engine::TryRecvError::Disconnected) {
                // The application is ending: shutting the connection down wakes the reader, which
                // the exit joins.
                if (s.writer) s.writer->shutdown();
                return;
            }
            continue;
        }
        s.write(std::move(*got));
    }
}

}  // namespace quarnel_app::net::io
