/*
 * Opens a world connection, authenticates it and runs the character-screen exchanges, logout and
 * simple movement until the session is split into a reader and a writer. Incoming packets after
 * the handshake's challenge pass through receive, which advances the decrypter and records addon
 * states and tutorial data on the way. Operations with a deadline narrow the socket's read
 * time-out and put it back from read_timeout_, which mirrors the setting outside such operations.
 * char_enum should precede player_login, which picks the chat language from the races it stored.
 */
#include "quarnel_protocol/world/session.hpp"

#include <array>

#include <fmt/format.h>

#include "quarnel_protocol/logon.hpp"
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"

namespace quarnel_protocol::world::session {

namespace {

using messages::packet::PacketKind;
namespace pk = messages::packet;

constexpr uint16_t kAuthSession = 0x1ED;
constexpr uint16_t kCharEnum = 0x037;
constexpr uint16_t kCharCreate = 0x036;
constexpr uint16_t kCharDelete = 0x038;
constexpr uint16_t kPlayerLogin = 0x03D;
constexpr uint16_t kLogoutRequest = 0x04B;
constexpr uint16_t kWardenData = 0x2E6;
constexpr uint16_t kTutorialFlags = 0x0FD;
// These two results steer the login loop in connect_queued; any other result is returned as a
// refusal.
constexpr uint8_t kAuthOk = 0x0C;
constexpr uint8_t kAuthQueued = 0x1B;

// The packet is recognised by opcode among the unparsed ones, so this test would stop matching if
// the parser gained a type for it.
bool is_warden(const ServerPacket& p) {
    auto* u = p.get<pk::Unparsed>();
    return u && u->opcode == kWardenData;
}

// Must be given a failed result, since it reads the error unconditionally. `context` is added last
// and so stands outermost in the text, in front of the general time-out wording.
Error timeout_error(std::string_view context, transport::IoResult<void> r) {
    return Error(r.error()).with_context("setting world socket read timeout").with_context(std::string(context));
}

std::vector<uint8_t> u64_body(uint64_t v) {
    std::vector<uint8_t> b;
    wire::write_u64_le(b, v);
    return b;
}

}  // namespace

Result<WorldSession> WorldSession::connect(std::string_view realm_address, std::string_view account,
                                           const quarnel_srp::SessionKey& session_key, const SessionOptions& options) {
    // The callback accepts every queue position, so this form waits in a login queue for as long
    // as answers keep arriving within queue_timeout.
    return connect_queued(realm_address, account, session_key, [](std::optional<uint32_t>) { return true; }, options);
}

Result<WorldSession> WorldSession::connect_queued(std::string_view realm_address, std::string_view account,
                                                  const quarnel_srp::SessionKey& session_key, QueueCallback on_queue,
                                                  const SessionOptions& options) {
    const auto [host, port] = host_port(realm_address, kWorldPort);
    // A stop that was already requested is answered before any address is resolved or dialled.
    if (options.stop && options.stop->stopped())
        return std::unexpected(Error("the world connection was stopped").with_context("connecting to world server"));
    // The socket's own error under the one context, without the logon dial's "connecting: …" and
    // "nothing answered at …" layers: the world address is already in the caller's text.
    auto dialled = connect_any(host, port, options.stop, options.connect_timeout);
    if (!dialled) {
        using Kind = ConnectFailure::Kind;
        const ConnectFailure& f = dialled.error();
        std::string why = f.kind == Kind::Stopped     ? std::string("the world connection was stopped")
                          : f.kind == Kind::NoAddress ? std::string("could not resolve to any addresses")
                                                      : f.text;
        return std::unexpected(Error(std::move(why)).with_context("connecting to world server"));
    }
    transport::native::Conn conn = std::move(*dialled);
    // Declared after the connection it watches, so that it ends first.
    auto watch = transport::native::StopSignal::watch(options.stop, conn);
    if (auto r = conn.set_nodelay(true); !r)
        return std::unexpected(Error(r.error()).with_context("disabling Nagle (TCP_NODELAY) on the world socket"));
    if (auto r = conn.set_read_timeout(options.read_timeout); !r)
        return std::unexpected(Error(r.error()).with_context("setting handshake read timeout"));

    // No cipher yet: the challenge arrives with a plain header, and its seed is an input to the
    // keys derived below.
    auto challenge = recv_packet(conn, nullptr);
    if (!challenge) return std::unexpected(std::move(challenge.error()));
    auto* seed = challenge->get<messages::AuthChallenge>();
    if (!seed) return std::unexpected(Error(fmt::format("expected SMSG_AUTH_CHALLENGE, got {}", challenge->name())));

    auto user = quarnel_srp::NormalizedString::create(account);
    if (!user) return std::unexpected(Error(fmt::format("invalid username: {}", user.error().text())));
    auto proof = quarnel_srp::vanilla_header::ProofSeed::random(options.random ? *options.random
                                                                                : quarnel_srp::system_random());
    // Has to be read before the next statement, which moves `proof` away. The server needs this
    // seed to check the digest computed from it.
    const uint32_t client_seed = proof.value();
    auto [digest, crypto] = std::move(proof).into_client_header_crypto(*user, session_key, seed->seed);
    const auto body = messages::client::auth_session(kBuild, account, client_seed, digest,
                                                     messages::addons::builtin_addons());
    // Sent through send_packet with a null encrypter because this header is still plain. The
    // session's own send would encipher it; every frame after this one goes that way.
    if (auto r = send_packet(conn, nullptr, kAuthSession, body); !r)
        return std::unexpected(std::move(r.error()).with_context("sending CMSG_AUTH_SESSION"));

    WorldSession s(std::move(conn), std::move(crypto), options);
    // The watch moves after the session that now holds the connection, so it still ends first; the
    // session's later reads are woken by its `shutdown`.
    auto session_watch = std::move(watch);
    // Records what the socket was set to above, so that receive and restore_timeout work from the
    // true setting.
    s.read_timeout_ = options.read_timeout;
    bool queued = false;
    for (;;) {
        auto p = s.receive();
        if (!p) return std::unexpected(std::move(p.error()));
        if (is_warden(*p)) return std::unexpected(Error::from(world::WorldRefusal::warden_required()));
        auto* answer = p->get<messages::AuthResponse>();
        // Other packets may arrive before the answer and are skipped, though receive has already
        // kept any addon states they carried.
        if (!answer) continue;
        if (answer->result == kAuthOk) {
            s.billing_rested = answer->billing_rested.value_or(0);
            // Only a session that waited in the queue runs with the relaxed time-out, so only then
            // is there something to put back.
            if (queued) {
                if (auto r = s.conn_.set_read_timeout(options.read_timeout); !r)
                    return std::unexpected(timeout_error("restoring the handshake read timeout after the queue", r));
                s.read_timeout_ = options.read_timeout;
            }
            return s;
        }
        if (answer->result == kAuthQueued) {
            // Runs for the first queued answer only. Later ones just report a new position, and
            // the longer time-out applies to each wait between answers, not to the queue as a
            // whole.
            if (!queued) {
                queued = true;
                if (auto r = s.conn_.set_read_timeout(options.queue_timeout); !r)
                    return std::unexpected(timeout_error("relaxing the read timeout for the login queue", r));
                s.read_timeout_ = options.queue_timeout;
            }
            // An empty callback means keep waiting. A callback that returns false gives up the
            // attempt, and the local session is destroyed with its connection.
            if (on_queue && !on_queue(answer->queue_position)) return std::unexpected(Error("login queue abandoned"));
            continue;
        }
        return std::unexpected(Error::from(world::WorldRefusal::auth_reject(answer->result)));
    }
}

// Reads and parses one packet. With a deadline it leaves the socket on a shortened time-out, so
// the caller must call restore_timeout when its operation ends; without one the socket's current
// setting applies.
Result<ServerPacket> WorldSession::receive(std::optional<Clock::time_point> deadline) {
    if (deadline) {
        // The operation's deadline bounds this read as well as the socket's own time-out does.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        // The cast drops fractions, so 0.9 ms left counts as 0 and is a time-out. The error is
        // built to look like a header read that timed out, which logout relies on when it inspects
        // the cause.
        if (left.count() <= 0)
            return std::unexpected(Error(IoError::timed_out()).with_context("reading world header"));
        // The shorter limit wins: with a read time-out of 30 s and 5 s left, this read waits at
        // most 5 s. Without a read time-out the remaining time alone counts. At least 1 ms is left
        // at this point, so the floor below matters only for a read_timeout_ under that.
        auto wait = read_timeout_ ? std::min(*read_timeout_, left) : left;
        if (auto r = conn_.set_read_timeout(std::max(wait, std::chrono::milliseconds(1))); !r)
            return std::unexpected(Error(r.error()).with_context("setting world socket read timeout"));
    }
    // Cleared before each read, so a value found afterwards belongs to the packet just returned
    // and not to an earlier one.
    last_tutorial_body_.reset();
    auto f = read_frame(conn_, &crypto_.decrypter);
    if (!f) return std::unexpected(frame_read_error(f.error()));
    auto p = parse_frame(*f);
    if (p) {
        if (auto* a = p->get<pk::AddonInfo>()) addon_states = a->states;
        // The raw body is kept beside the parsed packet for char_enum to pick up. It is moved out
        // only after parsing, which needs it, and only when parsing succeeded.
        if (f->opcode == kTutorialFlags) last_tutorial_body_ = std::move(f->body);
    }
    return p;
}

// Undoes the shortening done by receive. Callers that already have an error to report ignore this
// result, so the first failure is the one returned.
Result<void> WorldSession::restore_timeout() {
    if (auto r = conn_.set_read_timeout(read_timeout_); !r)
        return std::unexpected(Error(r.error()).with_context("setting world socket read timeout"));
    return {};
}

Result<std::vector<Character>> WorldSession::char_enum() {
    if (auto r = send(kCharEnum, {}); !r) return std::unexpected(std::move(r.error()));
    // One deadline covers the whole exchange: unrelated packets use up the time and do not extend
    // it.
    const auto deadline = Clock::now() + options_.operation_deadline;
    for (;;) {
        auto p = receive(deadline);
        if (!p) {
            (void)restore_timeout();
            return std::unexpected(std::move(p.error()));
        }
        if (last_tutorial_body_) {
            tutorial_flags = std::move(last_tutorial_body_);
            // A moved-from optional still holds a value, so it has to be emptied explicitly.
            last_tutorial_body_.reset();
            continue;
        }
        if (is_warden(*p)) {
            (void)restore_timeout();
            return std::unexpected(Error::from(world::WorldRefusal::warden_required()));
        }
        if (auto* list = p->get<pk::CharEnum>()) {
            // Replaces what an earlier list left, so deleted characters do not linger. The races
            // are copied out before the list is moved to the caller below.
            races.clear();
            for (const auto& c : list->characters) races[c.guid] = c.race;
            if (auto r = restore_timeout(); !r) return std::unexpected(std::move(r.error()));
            return std::move(list->characters);
        }
    }
}

// Sends a request and skips packets until one of type Reply arrives or the deadline passes. Reply
// must have a `result` that fits uint8_t. The code is returned as it came: a server that declines
// gives a value here, and the error side is kept for failed I/O, refused bodies and time-outs.
template <class Reply>
Result<uint8_t> WorldSession::request_result(uint16_t opcode, std::span<const uint8_t> body) {
    if (auto r = send(opcode, body); !r) return std::unexpected(std::move(r.error()));
    const auto deadline = Clock::now() + options_.operation_deadline;
    for (;;) {
        auto p = receive(deadline);
        if (!p) {
            (void)restore_timeout();
            return std::unexpected(std::move(p.error()));
        }
        if (auto* c = p->get<Reply>()) {
            if (auto r = restore_timeout(); !r) return std::unexpected(std::move(r.error()));
            return c->result;
        }
    }
}

Result<uint8_t> WorldSession::create_character(const CharCreateRequest& request) {
    return request_result<messages::CharCreate>(kCharCreate, messages::client::char_create(request));
}

Result<uint8_t> WorldSession::delete_character(uint64_t guid) {
    return request_result<messages::CharDelete>(kCharDelete, u64_body(guid));
}

// Sets the session's chat language and sends the login without waiting for an answer; the caller
// reads what follows. A GUID missing from the last character list is still sent, with language 7.
Result<void> WorldSession::player_login(uint64_t guid) {
    static constexpr std::array<uint32_t, 7> kLanguage{1, 7, 7, 1, 1, 7, 1};  // by race - 2
    language = 7;
    // Race 5 gives index 3 and so language 1. Race 1 and races above 8 fall outside the table and
    // keep 7; testing for at least 2 first prevents a negative index.
    if (auto it = races.find(guid); it != races.end() && it->second >= 2 && it->second - 2 < int(kLanguage.size()))
        language = kLanguage[size_t(it->second - 2)];
    return send(kPlayerLogin, u64_body(guid));
}

Result<void> WorldSession::logout(std::chrono::milliseconds timeout) {
    if (auto r = send(kLogoutRequest, {}); !r) return r;
    const auto deadline = Clock::now() + timeout;
    bool refused = false;
    // A timeout of zero or less skips the loop: the request has been sent, but no answer is read
    // and an error is returned.
    while (Clock::now() < deadline) {
        auto p = receive(deadline);
        if (!p) {
            // A time-out is waited through; a connection that has ended will never bring the answer,
            // so waiting on would only spin until the deadline.
            const auto* io = p.error().cause<IoError>();
            // An error without an I/O cause, such as a body the parser refused, does not end the
            // wait either; its frame is already consumed, so the next read starts at a fresh
            // header.
            if (io && io->kind != IoError::Kind::TimedOut) break;
            continue;
        }
        if (p->kind() == PacketKind::LogoutComplete) {
            (void)restore_timeout();
            return {};
        }
        // A refusal is only noted and the loop goes on, so a completion that still arrives counts
        // as success. If several responses come, the last one decides which error is returned.
        if (auto* r = p->get<messages::LogoutResponse>()) refused = r->reason != 0;
    }
    (void)restore_timeout();
    if (refused) return std::unexpected(Error("logout refused by server (in combat / not allowed)"));
    return std::unexpected(Error("timed out waiting for SMSG_LOGOUT_COMPLETE"));
}

// An empty timeout removes the limit from plain reads; operations with a deadline stay bounded by
// it.
Result<void> WorldSession::set_read_timeout(std::optional<std::chrono::milliseconds> timeout) {
    if (auto r = conn_.set_read_timeout(timeout); !r)
        return std::unexpected(Error(r.error()).with_context("setting world socket read timeout"));
    // Stored only once the socket has accepted it, so a failed call leaves the recorded value as
    // it was.
    read_timeout_ = timeout;
    return {};
}

// The write path beneath the inherited requests. Frames must leave in the order they were
// enciphered, so all sending on the session goes through this one encrypter.
Result<void> WorldSession::send(uint16_t opcode, std::span<const uint8_t> body) {
    return send_packet(conn_, &crypto_.encrypter, opcode, body);
}

// Without a deadline, so the wait is limited only by the socket's current read time-out.
Result<ServerPacket> WorldSession::recv() { return receive(); }

// Consumes the session even on failure: it is moved into a local first, so an error destroys the
// connection and the caller's object is not usable for a retry.
Result<std::pair<reader::WorldReader, writer::WorldWriter>> WorldSession::into_split(WorldSession&& session) {
    WorldSession s = std::move(session);
    // A handshake limit left in place would turn a quiet spell in the world into a read error for
    // the reader.
    if (auto r = s.conn_.set_read_timeout(std::nullopt); !r)
        return std::unexpected(Error(r.error()).with_context("clearing handshake read timeout"));
    auto halves = std::move(s.conn_).split();
    if (!halves) return std::unexpected(Error(halves.error()).with_context("splitting the world connection"));
    // Each half takes its own cipher direction, so the two share no cipher state. The writer gets
    // `language` as it stands now, which is why player_login belongs before the split.
    return std::pair{reader::WorldReader(std::move(halves->first), std::move(s.crypto_.decrypter)),
                     writer::WorldWriter(std::move(halves->second), std::move(s.crypto_.encrypter), s.language)};
}

Result<void> WorldSession::use_item(uint8_t bag, uint8_t slot, uint8_t spell_index) {
    return send(opcodes::CMSG_USE_ITEM,
                messages::items::use_item(bag, slot, spell_index, messages::items::SelfImplicit{}));
}

Result<void> WorldSession::send_chat_kind(uint32_t chat_type, std::optional<std::string_view> target,
                                          std::string_view text) {
    // Uses the session's current language, which player_login may have changed. An absent target
    // is passed as such, and a text or target the builder refuses is returned without a frame
    // being sent.
    return send_built(opcodes::CMSG_MESSAGECHAT, messages::client::messagechat_kind(chat_type, language, target, text));
}

Result<void> WorldSession::send_addon_message(uint32_t chat_type, std::optional<std::string_view> target,
                                              std::string_view text) {
    // Same opcode and builder as ordinary chat; the fixed addon language in place of the session's
    // is what sets these messages apart.
    return send_built(opcodes::CMSG_MESSAGECHAT,
                      messages::client::messagechat_kind(chat_type, messages::client::kAddonLanguage, target, text));
}

namespace {
// Flag carried by start_forward and heartbeat; stop sends 0, which clears it.
constexpr uint32_t kMovingForward = 0x00000001;
}

Result<void> WorldSession::start_forward(const writer::Vector3d& position, float facing) {
    return send(opcodes::MSG_MOVE_START_FORWARD,
                messages::client::movement(movement::movement_info(position, facing, kMovingForward)));
}

Result<void> WorldSession::stop(const writer::Vector3d& position, float facing) {
    return send(opcodes::MSG_MOVE_STOP, messages::client::movement(movement::movement_info(position, facing, 0)));
}

// Reports the position with the forward flag set, so it suits only a character that is moving
// forward. One that has stopped would be announced as moving again.
Result<void> WorldSession::heartbeat(const writer::Vector3d& position, float facing) {
    return send(opcodes::MSG_MOVE_HEARTBEAT,
                messages::client::movement(movement::movement_info(position, facing, kMovingForward)));
}

// Sent with no movement flags, like stop, and with the caller's spline_id naming the finished
// path.
Result<void> WorldSession::move_spline_done(const writer::Vector3d& position, float facing, uint32_t spline_id) {
    return send(opcodes::CMSG_MOVE_SPLINE_DONE,
                messages::client::move_spline_done(movement::movement_info(position, facing, 0), spline_id));
}

// The opcode depends on which speed changed, while the body has one shape for all kinds. The block
// carries no movement flags, so it describes a character standing at `position`.
Result<void> WorldSession::force_speed_ack(messages::movement::SpeedKind kind, uint64_t mover, uint32_t counter,
                                           float speed, const writer::Vector3d& position, float facing) {
    return send(writer::speed_ack_opcode(kind),
                messages::client::force_speed_ack(mover, counter, movement::movement_info(position, facing, 0), speed));
}

}  // namespace quarnel_protocol::world::session
