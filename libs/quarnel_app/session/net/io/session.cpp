/*
 * Runs the client's connection from credentials to the end of play on one thread, over and over.
 * The sequencer calls run, which walks a fresh Session through logon, realm choice, world
 * handshake, character screen and read loop; each step blocks on a request channel or on the
 * network. What happens goes out as events, and the way a session ended comes back as an Outcome
 * that decides whether the loop stops, starts again silently or reports a disconnect first. An
 * abandoned request is noticed by comparing generations after blocking calls. Adapter classes put
 * the protocol library behind the link interfaces that the session uses.
 */
#include "quarnel_app/session/net/io/session.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_protocol/messages/addons.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/world/reader.hpp"
#include "quarnel_protocol/world/session.hpp"

namespace quarnel_app::net::io {

namespace ev = quarnel_protocol::events;
using ev::SessionEventKind;
using std::chrono::milliseconds;

// ---- process-wide inbound accounting ----------------------------------------------------------

namespace {
// Both counters live as long as the process and are not reset between sessions. Relaxed order is
// enough because no other data is published through them.
std::atomic<uint64_t> g_inbound{0};
std::atomic<uint64_t> g_last_inbound_ms{0};

}  // namespace

void note_inbound(const NetClocks& clocks) {
    g_inbound.fetch_add(1, std::memory_order_relaxed);
    g_last_inbound_ms.store(clocks.unix_ms(), std::memory_order_relaxed);
}

// Gives the message count and the milliseconds since the last message, or no age while none has
// been recorded. The two loads are separate, so the count may already include a message whose time
// is not stored yet.
std::pair<uint64_t, std::optional<uint64_t>> inbound_census() {
    const uint64_t count = g_inbound.load(std::memory_order_relaxed);
    const uint64_t last = g_last_inbound_ms.load(std::memory_order_relaxed);
    if (last == 0) return {count, std::nullopt};
    const uint64_t now = NetClocks::system_unix_ms();
    // The system clock can be set back between the two readings; an unsigned subtraction would
    // then wrap to a huge age, so the age is 0 instead.
    return {count, now >= last ? now - last : 0};
}

uint64_t RefuseOnce::pass(uint64_t guid) {
    // The exchange reads and clears the switch in one step, so one call at most gets the replaced
    // guid and the later ones pass theirs through.
    if (armed_.exchange(false)) {
        engine::log::warn("net: QUARNEL_REFUSE_LOGIN — sending this pick with a non-player guid");
        return 0xF130000000000001ull;
    }
    return guid;
}

uint64_t refuse_once(uint64_t guid) {
    // The static is built on the first call, so the switch is read once per process and a later
    // login, even after a reconnect, does not arm it again.
    static RefuseOnce process_switch(quarnel_app::switches::refuse_login.present());
    return process_switch.pass(guid);
}

// Replaces the password and the session key, the key in lower-case hex, upper-case hex and raw
// bytes, wherever they occur in the text. A null key means that no logon exists yet and only the
// password is looked for.
std::string redact(std::string text, std::string_view password, const quarnel_srp::SessionKey* key) {
    auto scrub = [&](std::string_view secret) {
        // An empty secret would be found at every position, and each insertion would lengthen the
        // text as fast as the search moves on, so the loop would not end.
        if (secret.empty()) return;
        // The 10 is the length of "<redacted>": the search goes on behind the marker, so a
        // password such as "red" is not found again inside it. In "bad red key" the match is at 4
        // and the next search starts at 14.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 10))
            text.replace(at, secret.size(), "<redacted>");
    };
    scrub(password);
    if (key) {
        std::string lower, upper;
        for (uint8_t b : *key) {
            lower += fmt::format("{:02x}", b);
            upper += fmt::format("{:02X}", b);
        }
        scrub(lower);
        scrub(upper);
        scrub(std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
    }
    return text;
}

// ---- the protocol backend ---------------------------------------------------------------------

namespace {

namespace ws = quarnel_protocol::world::session;

using quarnel_protocol::transport::native::StopSignal;

// Owns the finished logon, whose session key the world handshake needs and whose realm list can be
// fetched again later.
class ProtocolLogon final : public LogonLink {
public:
    ProtocolLogon(quarnel_protocol::Logon logon, StopSignal* stop) : logon_(std::move(logon)), stop_(stop) {}
    std::vector<RealmInfo>& realms() override { return logon_.realms; }
    bool refresh_realms(milliseconds timeout) override { return logon_.refresh_realms(timeout, stop_); }
    const quarnel_srp::SessionKey& session_key() const override { return logon_.session_key; }

private:
    quarnel_protocol::Logon logon_;
    StopSignal* stop_;  // the backend's, which outlives every logon it made
};

class ProtocolStream final : public WorldStream {
public:
    explicit ProtocolStream(quarnel_protocol::world::reader::WorldReader reader) : reader_(std::move(reader)) {}
    Result<ev::Poll> poll() override { return reader_.poll(); }

private:
    quarnel_protocol::world::reader::WorldReader reader_;
};

class ProtocolWorld final : public WorldLink {
public:
    explicit ProtocolWorld(ws::WorldSession s) : s_(std::move(s)) {}
    Result<std::vector<Character>> char_enum() override { return s_.char_enum(); }
    Result<uint8_t> create_character(const ws::CharCreateRequest& r) override { return s_.create_character(r); }
    Result<uint8_t> delete_character(uint64_t guid) override { return s_.delete_character(guid); }
    Result<void> player_login(uint64_t guid) override { return s_.player_login(guid); }
    Result<void> set_active_mover(uint64_t guid) override { return s_.set_active_mover(guid); }
    // The exchange leaves the session without flags, so a second call returns nothing.
    std::optional<std::vector<uint8_t>> take_tutorial_flags() override { return std::exchange(s_.tutorial_flags, {}); }
    std::optional<std::vector<uint8_t>> addon_states() const override { return s_.addon_states; }
    uint32_t billing_rested() const override { return s_.billing_rested; }
    void shutdown() override { s_.shutdown(); }
    // Moves the session out of this object, so everything else wanted from it has to be read
    // before. The reading half is wrapped for the read loop, and the writing half is handed on as
    // it is.
    Result<std::pair<std::unique_ptr<WorldStream>, WorldWriter>> into_split() override {
        auto split = ws::WorldSession::into_split(std::move(s_));
        if (!split) return std::unexpected(std::move(split.error()));
        return std::pair<std::unique_ptr<WorldStream>, WorldWriter>(
            std::make_unique<ProtocolStream>(std::move(split->first)), std::move(split->second));
    }

private:
    ws::WorldSession s_;
};

// Keeps the options as templates and copies them for each connection, pointing every copy at the
// one stop signal. A single stop_reads therefore reaches the logon, its realm refreshes and the
// world connection alike.
class ProtocolBackend final : public SessionBackend {
public:
    ProtocolBackend(quarnel_protocol::LogonOptions l, ws::SessionOptions w) : logon_(l), world_(w) {}
    Result<std::unique_ptr<LogonLink>> logon(std::string_view realmlist, std::string_view account,
                                             std::string_view password) override {
        quarnel_protocol::LogonOptions options = logon_;
        options.stop = &stop_;
        auto r = quarnel_protocol::logon(realmlist, account, password, options);
        if (!r) return std::unexpected(std::move(r.error()));
        return std::unique_ptr<LogonLink>(std::make_unique<ProtocolLogon>(std::move(*r), &stop_));
    }
    Result<std::unique_ptr<WorldLink>> connect_world(std::string_view address, std::string_view account,
                                                     const quarnel_srp::SessionKey& key,
                                                     QueueCallback on_queue) override {
        ws::SessionOptions options = world_;
        options.stop = &stop_;
        auto r = ws::WorldSession::connect_queued(address, account, key, std::move(on_queue), options);
        if (!r) return std::unexpected(std::move(r.error()));
        return std::unique_ptr<WorldLink>(std::make_unique<ProtocolWorld>(std::move(*r)));
    }

    void stop_reads() override { stop_.stop(); }

private:
    quarnel_protocol::LogonOptions logon_;
    ws::SessionOptions world_;
    StopSignal stop_;
};

}  // namespace

std::unique_ptr<SessionBackend> protocol_backend(quarnel_protocol::LogonOptions logon, ws::SessionOptions world) {
    return std::make_unique<ProtocolBackend>(logon, world);
}

// ---- one session ------------------------------------------------------------------------------

namespace {

// End makes the sequencer return, Restart takes it back to the login screen without a Disconnected
// event, and Failed carries the error that the event's text is made from.
Outcome end() { return {OutcomeKind::End, std::nullopt}; }
Outcome restart() { return {OutcomeKind::Restart, std::nullopt}; }
Outcome failed(Error e) { return {OutcomeKind::Failed, std::move(e)}; }

template <class R>
void drain(engine::Receiver<R>& rx) {
    // The loop stops on a closed channel just as on an empty one; the caller learns of the closing
    // at its next receive.
    while (rx.try_recv()) {
    }
}

// The state of one pass from the login screen onwards. The request is empty until start receives
// one, the logon is null until it succeeded, and the realm stays unset when the server listed
// none.
struct Session {
    NetContext& ctx;
    LoginRequest request;
    std::unique_ptr<LogonLink> logon;
    std::optional<RealmInfo> realm;
    std::string world_address;

    // The request carries the generation it was made under; once the shared counter differs,
    // nobody waits for its result and the session goes back to the start.
    [[nodiscard]] bool abandoned() const { return ctx.abandon->load() != request.generation; }
    // False means that the application's end of the channel is gone; the callers that check it end
    // the thread.
    bool send(SessionEvent e) { return ctx.events.send(std::move(e)).has_value(); }
    // Before the logon succeeds there is no session key, so only the password is scrubbed.
    std::string clean(std::string text) const {
        return redact(std::move(text), request.password, logon ? &logon->session_key() : nullptr);
    }

    // A failure that the login screen shows (and logs); its text carries no secrets. A failure for
    // good names its reason; it is terminal exactly when it has one.
    void login_failed(std::string text, std::optional<quarnel_protocol::DialFailure> dial,
                      std::optional<ev::LoginRefusal> refusal, ev::TerminalReason reason = ev::TerminalReason::None) {
        text = clean(std::move(text));
        const bool terminal = reason != ev::TerminalReason::None;
        send(SessionEvent(SessionEventKind::LoginFailed,
                          ev::LoginFailed{std::move(text), std::move(dial), refusal, terminal, reason}));
    }

    // Used when no realm was chosen: the world is then sought on the host of the realm list
    // address, with kWorldPort given as the port to host_port.
    std::string default_world_address() const {
        const auto [host, port] = quarnel_protocol::host_port(request.realmlist, quarnel_protocol::kWorldPort);
        return fmt::format("{}:{}", host, port);
    }

    Outcome start();
    std::optional<Outcome> realm_list();
    Outcome world();
    Outcome read_loop(std::unique_ptr<WorldStream> stream);
};

Outcome Session::start() {
    engine::log::info("net: parked at the login screen — waiting for credentials");
    // Blocks until the login screen sends credentials; a closed channel means that the application
    // is gone.
    auto got = ctx.parks.login.recv();
    if (!got) return end();
    request = std::move(*got);
    send(SessionEvent(SessionEventKind::LoginStage, ev::LoginStage{0}));

    auto r = ctx.backend->logon(request.realmlist, request.account, request.password);
    if (!r) {
        // A logon ended by the program's exit is no failure to show.
        if (abandoned() || ctx.interrupt->fired()) return restart();
        // The cause decides which detail goes along with the text: a DialFailure when the
        // connection could not be made, the server's code for an AuthReject, and neither for other
        // errors. No terminal reason is passed, so the user may try again.
        const Error& e = r.error();
        std::optional<quarnel_protocol::DialFailure> dial;
        std::optional<ev::LoginRefusal> refusal;
        if (const auto* d = e.cause<quarnel_protocol::DialFailure>()) dial = *d;
        else if (const auto* reject = e.cause<quarnel_protocol::auth::AuthReject>())
            refusal = ev::LoginRefusal{ev::LoginRefusal::Server::Logon, reject->code};
        login_failed(e.to_string(), std::move(dial), refusal);
        return restart();
    }
    logon = std::move(*r);
    // The logon can take long, and the user may have given up meanwhile; without this check a
    // realm list would appear for a login nobody wants any more.
    if (abandoned()) return restart();
    if (!logon->realms().empty()) {
        if (auto out = realm_list()) return *out;
    }
    return world();
}

// At the realm list; nothing when a realm was chosen.
std::optional<Outcome> Session::realm_list() {
    drain(ctx.parks.realm);  // choices made before this list existed do not count
    // The outer loop publishes the list and the inner one waits for an answer, so breaking out of
    // the inner loop is what sends the list again.
    for (;;) {
        if (!send(SessionEvent(SessionEventKind::RealmList, ev::RealmList{logon->realms()}))) return end();
        engine::log::info("net: parked at the realm list — {} realm(s) published", logon->realms().size());
        for (;;) {
            auto got = ctx.parks.realm.recv();
            if (!got) return end();
            if (abandoned()) return restart();
            if (got->kind == RealmRequest::Kind::Cancel) return restart();
            if (got->kind == RealmRequest::Kind::Refresh) {
                // The returned bool is not looked at: whether or not the refresh succeeded, the
                // list as it now stands is published.
                logon->refresh_realms(ctx.options.realm_refresh_timeout);
                break;
            }
            for (const RealmInfo& r : logon->realms())
                if (r.name == got->name) {
                    // The realm is copied, because a later refresh may replace the entries of the
                    // list.
                    realm = r;
                    return std::nullopt;
                }
            break;  // no such realm: publish the list again
        }
    }
}

Outcome Session::world() {
    for (;;) {  // once per chosen realm
        if (realm) {
            engine::log::info("net: realm {:?} ({} of {})", realm->name, realm->address, logon->realms().size());
            world_address = realm->address;
        } else {
            world_address = default_world_address();
        }
        send(SessionEvent(SessionEventKind::LoginStage, ev::LoginStage{2}));

        const std::optional<std::string> realm_name = realm ? std::optional(realm->name) : std::nullopt;
        // Called while the server keeps the client in its queue. The realm name is captured by
        // value, and the return value turns false once the request has been abandoned.
        auto on_queue = [this, realm_name](std::optional<uint32_t> position) {
            send(SessionEvent(SessionEventKind::LoginQueued, ev::LoginQueued{realm_name, position}));
            return !abandoned();
        };
        auto connected = ctx.backend->connect_world(world_address, request.account, logon->session_key(), on_queue);
        // Turns a failed handshake or roster read into a login failure. A WardenRequired refusal
        // is terminal; another world refusal carries the server's result code and is not, and
        // other errors get the prefix that tells which step failed.
        auto world_refused = [&](const Error& e, std::string prefix) {
            if (const auto* refusal = e.cause<quarnel_protocol::world::WorldRefusal>()) {
                if (refusal->kind == quarnel_protocol::world::WorldRefusal::Kind::WardenRequired)
                    login_failed(refusal->text(), std::nullopt, std::nullopt, ev::TerminalReason::ClientModule);
                else
                    login_failed(e.to_string(), std::nullopt, ev::LoginRefusal{ev::LoginRefusal::Server::World, refusal->result});
                return;
            }
            login_failed(prefix + e.to_string(), std::nullopt, std::nullopt);
        };
        if (!connected) {
            // A handshake ended by the program's exit is no failure to show.
            if (!abandoned() && !ctx.interrupt->fired()) world_refused(connected.error(), fmt::format("world handshake with {}: ", world_address));
            return restart();
        }
        if (abandoned()) return restart();
        std::unique_ptr<WorldLink> link = std::move(*connected);
        // While this thread holds the session, the application's exit can wake it from any read.
        struct Armed {
            Interrupt& interrupt;
            ~Armed() { interrupt.disarm(); }
        } armed{*ctx.interrupt};
        ctx.interrupt->arm(link.get());
        auto roster = link->char_enum();
        if (!roster) {
            if (!abandoned() && !ctx.interrupt->fired()) world_refused(roster.error(), "character roster: ");
            return restart();
        }
        if (abandoned()) return restart();
        std::vector<Character> characters = std::move(*roster);
        // Requests queued before this roster was shown refer to an earlier screen; left in place,
        // an old pick or realm change would be acted on at once.
        drain(ctx.parks.chars);
        drain(ctx.parks.realm);

        // The character screen.
        if (!send(SessionEvent(SessionEventKind::CharacterList, ev::CharacterList{characters, realm}))) return end();
        engine::log::info("net: parked at character select");
        bool change_realm = false;
        while (!change_realm) {
            engine::Select select;
            select.recv(ctx.parks.realm);
            select.recv(ctx.parks.chars);
            // Waits until one of the two channels has something but takes nothing from it, which
            // is why both are read with try_recv below.
            select.ready();
            // The realm channel is looked at first each time the thread wakes.
            if (auto rr = ctx.parks.realm.try_recv()) {
                if (rr->kind == RealmRequest::Kind::Refresh) {
                    logon->refresh_realms(ctx.options.realm_refresh_timeout);
                    if (!send(SessionEvent(SessionEventKind::RealmList, ev::RealmList{logon->realms(), false}))) return end();
                } else if (rr->kind == RealmRequest::Kind::Name) {
                    // A name that is not in the list changes nothing here, and neither does a
                    // Cancel; the character screen simply goes on waiting.
                    for (const RealmInfo& r : logon->realms())
                        if (r.name == rr->name) {
                            realm = r;
                            change_realm = true;
                            break;
                        }
                }
                continue;
            } else if (rr.error() == engine::TryRecvError::Disconnected) {
                return end();
            }
            auto cr = ctx.parks.chars.try_recv();
            // An empty channel is normal here, since the wake-up may have been for the other one;
            // only a closed channel ends the thread.
            if (!cr) {
                if (cr.error() == engine::TryRecvError::Disconnected) return end();
                continue;
            }
            switch (cr->kind) {
                case CharRequest::Kind::Leave: return restart();
                case CharRequest::Kind::Create:
                case CharRequest::Kind::Delete: {
                    const bool create = cr->kind == CharRequest::Kind::Create;
                    auto code = create ? link->create_character(cr->create) : link->delete_character(cr->guid);
                    // From here on an error is returned as failed, so the application gets a
                    // Disconnected event, whereas the handshake and the first roster read report a
                    // login failure.
                    if (!code) return failed(std::move(code.error()));
                    // The roster is read again only after code 46 for a create or 57 for a delete.
                    // The new list goes out before the result, so the application already holds it
                    // when the result arrives; with another code just the result is sent.
                    if (*code == (create ? 46 : 57)) {
                        auto again = link->char_enum();
                        if (!again) return failed(std::move(again.error()));
                        characters = std::move(*again);
                        if (!send(SessionEvent(SessionEventKind::CharacterList, ev::CharacterList{characters, realm})))
                            return end();
                    }
                    if (!send(SessionEvent(SessionEventKind::CharActionResult,
                                           ev::CharActionResult{uint8_t(create ? 0 : 1), *code})))
                        return end();
                    break;
                }
                case CharRequest::Kind::Login: {
                    // The name stays empty if the guid is not in the last roster; the login is
                    // still sent.
                    std::string name;
                    for (const Character& c : characters)
                        if (c.guid == cr->guid) {
                            name = c.name;
                            break;
                        }
                    // Only the login message may carry the replaced guid; the active mover and the
                    // Connected event keep the one that was picked.
                    if (auto r = link->player_login(refuse_once(cr->guid)); !r) return failed(std::move(r.error()));
                    if (auto r = link->set_active_mover(cr->guid); !r) return failed(std::move(r.error()));
                    std::optional<std::vector<std::string>> hidden;
                    if (auto states = link->addon_states()) {
                        hidden = quarnel_protocol::messages::addons::hidden_from_reply(
                            *states, quarnel_protocol::messages::addons::builtin_addons());
                        engine::log::info("net: SMSG_ADDON_INFO — {} record(s), {} hidden from the AddOn index space",
                                          states->size(), hidden->size());
                    } else {
                        engine::log::warn("net: no SMSG_ADDON_INFO — GetNumAddOns() stays 0");
                    }
                    // The flags and the rested value must be taken before the split, which moves
                    // the session out of the link.
                    auto tutorial = link->take_tutorial_flags();
                    const uint32_t rested = link->billing_rested();
                    // This must come before the split and the reset, because the interrupt holds a
                    // raw pointer to the link.
                    ctx.interrupt->disarm();  // the writer's shutdown wakes the reader from here on
                    auto split = link->into_split();
                    if (!split) return failed(std::move(split.error()));
                    link.reset();
                    // The writer gets the session before the application hears of it, so the first
                    // commands the application sends in the world have a connection to go out on.
                    if (!ctx.handover.send(std::move(split->second))) return end();
                    if (!send(SessionEvent(SessionEventKind::Connected,
                                           ev::Connected{name, cr->guid, std::move(tutorial), rested, std::move(hidden)})))
                        return end();
                    engine::log::info("net: connected to {}", world_address);
                    return read_loop(std::move(split->first));
                }
            }
        }
        // Another realm: the world connection closes with `link`; the logon stays for refreshes.
    }
}

Outcome Session::read_loop(std::unique_ptr<WorldStream> stream) {
    // The skipped count covers malformed messages in a row and is cleared by a good one. The
    // warned count runs for the whole connection, so the log lines stay limited even when good and
    // bad messages alternate.
    uint32_t skipped = 0, warned = 0;
    for (;;) {
        // No read time-out in the world: the read waits for the next message however long the
        // server stays silent. The reader's error already reads "world stream closed: …".
        auto polled = stream->poll();
        if (!polled) return failed(std::move(polled.error()));
        // Malformed messages count too, since they show just as well that the server is still
        // sending.
        note_inbound(ctx.options.clocks);
        ev::Poll& p = *polled;
        const auto name = quarnel_protocol::messages::opcode_names::opcode_name(p.opcode);
        const std::string_view opname = name ? *name : std::string_view("?");
        if (p.kind == ev::Poll::Kind::Malformed) {
            ++skipped;
            trace::write("skip", "opcode={:#06x} {}", p.opcode, p.text);
            if (warned < ctx.options.max_skip_warnings) {
                engine::log::warn("net: skipping unparseable packet — {}", p.text);
            }
            ++warned;
            if (!send(SessionEvent(SessionEventKind::PacketDropped, ev::PacketDropped{p.opcode, true}))) return end();
            // The limit itself is still allowed: with max_skipped at 3, the fourth malformed
            // message in a row ends the session, after its own PacketDropped event.
            if (skipped > ctx.options.max_skipped)
                return failed(Error(fmt::format("world stream desynced after {} skipped packets", ctx.options.max_skipped)));
            continue;
        }
        skipped = 0;
        // The opcode is inserted only when bytes were left over. The set belongs to the context,
        // not to the session, so a reconnect does not announce the same opcode again.
        if (p.unread > 0 && ctx.announced.insert(p.opcode).second)
            engine::log::info(
                "net: opcode {} ({:#06x}) left {} trailing byte(s) after decode (first occurrence; announced once per "
                "opcode)",
                opname, p.opcode, p.unread);
        trace::write("in", "{:#06x} {} ev={}", p.opcode, opname, p.events.size());
        for (SessionEvent& e : p.events) {
            switch (e.kind()) {
                // Pongs stop here and are not passed on to the application, which reads the
                // latency from the shared clock. The lock covers only the record, so the log call
                // does not hold up the other threads.
                case SessionEventKind::Pong: {
                    const auto* pong = e.get<quarnel_protocol::messages::Pong>();
                    if (!pong) break;
                    std::optional<uint32_t> rtt;
                    {
                        std::lock_guard lock(ctx.ping->mutex);
                        rtt = ctx.ping->clock.record_pong(pong->sequence, ctx.options.clocks.steady());
                    }
                    if (rtt) engine::log::debug("net: pong seq={} rtt={}ms", pong->sequence, *rtt);
                    break;
                }
                // The event is sent before the return, so the application hears the refusal first
                // and the sequencer's Disconnected afterwards. Events behind it in the same
                // message are dropped, as they are after a logout.
                case SessionEventKind::CharacterLoginFailed:
                    if (!send(std::move(e))) return end();
                    return {OutcomeKind::CharacterLoginRefused, std::nullopt};
                case SessionEventKind::LoggedOut:
                    if (!send(std::move(e))) return end();
                    return {OutcomeKind::LoggedOut, std::nullopt};
                default:
                    if (!send(std::move(e))) return end();
            }
        }
    }
}

}  // namespace

// The error text is cleaned here, while the session still holds the password and the key; the
// sequencer logs it and sends it on when both are gone.
Outcome run(NetContext& context) {
    Session s{context, {}, {}, {}, {}};
    Outcome out = s.start();
    if (out.error) out.error = Error(s.clean(out.error->to_string()));
    return out;
}

// The thread's main loop. It returns only on an End outcome or when the event channel is closed.
void sequencer(NetContext& context) {
    for (;;) {
        {
            // Each session starts with an empty clock, so samples from the last connection do not
            // enter the new average. The lock is released before run, which takes the same mutex
            // for pongs.
            std::lock_guard lock(context.ping->mutex);
            context.ping->clock.clear();
        }
        Outcome out = run(context);
        std::string reason;
        switch (out.kind) {
            case OutcomeKind::End: return;
            // Goes straight to the next login without an event: the failure has already been
            // shown, or the user left or gave up.
            case OutcomeKind::Restart: continue;
            case OutcomeKind::LoggedOut: reason = "logged out"; break;
            case OutcomeKind::CharacterLoginRefused: reason = "character login refused"; break;
            case OutcomeKind::Failed:
                // The error can be read unchecked because failed is what makes this outcome, and
                // it always fills the error in.
                engine::log::error("net: {}", out.error->to_string());
                reason = "disconnected: " + out.error->to_string();
                break;
        }
        if (!context.events.send(SessionEvent(SessionEventKind::Disconnected, ev::Disconnected{reason}))) return;
    }
}

}  // namespace quarnel_app::net::io
