#include "quarnel_app/session/net/io/writer.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"

namespace quarnel_app::net::io {

void trace_sends(const WorldWriter& writer, size_t& traced) {
    // The writer keeps its record for its whole life; `traced` says how much of it has been written.
    if (!writer.sent()) return;
    const auto& record = *writer.sent();
    for (size_t i = traced; i < record.size(); ++i) {
        const auto [opcode, length] = record[i];
        const auto name = quarnel_protocol::messages::opcode_names::opcode_name(opcode);
        trace::write("out", "{:#06x} {} len={}", opcode, name ? *name : std::string_view("?"), length);
    }
    traced = record.size();
}

namespace {

using Clock = std::chrono::steady_clock;

struct WriterState {
    std::optional<WorldWriter> writer;
    std::shared_ptr<SessionWatch> watch;
    std::optional<Clock::time_point> next_ping;
    uint32_t warnings = 0;
    size_t traced = 0;
    const WriterOptions& options;

    explicit WriterState(const WriterOptions& o) : options(o) {}
    bool may_warn() { return warnings++ < options.warning_cap; }

    void drop_writer() {
        if (writer) writer->shutdown();
        writer.reset();
        watch.reset();
        next_ping.reset();
        traced = 0;
    }
};

}  // namespace

void writer_loop(engine::Receiver<ClientCommand> commands, engine::Receiver<WriterHandover> handover, PingHandle ping,
                 WriterOptions options) {
    WriterState s(options);
    bool handover_open = true;
    for (;;) {
        // The handover is looked at first: a command the application sent once it heard of a new
        // session must find that session's writer, not be dropped for want of it.
        engine::Select select;
        std::optional<size_t> handover_index;
        if (handover_open) handover_index = select.recv(handover);
        const size_t commands_index = select.recv(commands);

        std::optional<Clock::time_point> deadline = s.next_ping;
        if (s.writer && s.watch) {
            const Clock::time_point silent_at =
                Clock::time_point(Clock::duration(s.watch->last_inbound_ns.load())) + options.silence_limit;
            if (!deadline || silent_at < *deadline) deadline = silent_at;
        }
        const std::optional<size_t> ready = deadline ? select.ready_deadline(*deadline) : select.ready();
        const Clock::time_point now = options.clocks.steady();

        if (!ready) {
            // A timer: the silence watch first (a dead connection needs no ping), then the ping.
            if (s.writer && s.watch &&
                now >= Clock::time_point(Clock::duration(s.watch->last_inbound_ns.load())) + options.silence_limit) {
                engine::log::warn("net: the world server sent nothing for {} ms — closing the connection",
                                  options.silence_limit.count());
                s.watch->silenced.store(true);
                s.drop_writer();
                continue;
            }
            if (s.next_ping && now >= *s.next_ping) {
                s.next_ping = now + options.ping_interval;
                PingClock::Ping p{};
                {
                    std::lock_guard lock(ping->mutex);
                    p = ping->clock.next_ping(now);
                }
                if (auto r = s.writer->ping(p.sequence, p.latency_ms); !r && s.may_warn())
                    engine::log::warn("net: ping send failed: {}", r.error().to_string());
                trace_sends(*s.writer, s.traced);
            }
            continue;
        }

        if (handover_index && *ready == *handover_index) {
            auto got = handover.try_recv();
            if (!got) {
                if (got.error() == engine::TryRecvError::Disconnected) handover_open = false;
                continue;
            }
            s.drop_writer();
            if (!got->writer) continue;  // the session ended
            s.writer = std::move(got->writer);
            s.watch = got->watch ? std::move(got->watch) : std::make_shared<SessionWatch>();
            if (s.watch->last_inbound_ns.load() == 0) s.watch->note_inbound(now);
            if (trace::enabled_for("out")) s.writer->watch_sends();
            {
                std::lock_guard lock(ping->mutex);
                ping->clock.clear();
            }
            s.next_ping = now + options.ping_interval;
            s.warnings = 0;
            continue;
        }

        if (*ready == commands_index) {
            auto got = commands.try_recv();
            if (!got) {
                if (got.error() == engine::TryRecvError::Disconnected) {
                    // The application is ending: wake the reader and go.
                    s.drop_writer();
                    return;
                }
                continue;
            }
            if (!s.writer) {
                if (trace::enabled()) trace::write("wire", "DROPPED — no live session: {}", got->debug());
                if (s.may_warn()) engine::log::warn("net: dropping command — not connected: {}", got->debug());
                continue;
            }
            if (auto r = io::dispatch(*s.writer, std::move(*got)); !r) {
                if (trace::enabled()) trace::write("wire", "SEND FAILED: {}", r.error().to_string());
                if (s.may_warn()) engine::log::warn("net: send failed: {}", r.error().to_string());
            }
            trace_sends(*s.writer, s.traced);
        }
    }
}

}  // namespace quarnel_app::net::io
