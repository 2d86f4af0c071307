// The "quarnel-net" thread: one session after another, from the credentials of the login screen through
// the logon, the realm list, the world handshake and the character screen into the world, where it
// reads and decodes world messages until the session ends. The protocol is reached through a
// SessionBackend, so the sequencer can be driven by scripted outcomes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/ping_clock.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_protocol/events/poll.hpp"
#include "quarnel_protocol/logon.hpp"
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_protocol/world/session.hpp"

namespace quarnel_app::net {

struct RealmRequest {
    enum class Kind : uint8_t { Name, Refresh, Cancel };
    Kind kind = Kind::Cancel;
    std::string name;
};

struct CharRequest {
    enum class Kind : uint8_t { Login, Create, Delete, Leave };
    Kind kind = Kind::Leave;
    uint64_t guid = 0;
    quarnel_protocol::messages::client::CharCreateRequest create;
};

}  // namespace quarnel_app::net

namespace quarnel_app::net::io {

using quarnel_protocol::Error;
using quarnel_protocol::RealmInfo;
using quarnel_protocol::Result;
using quarnel_protocol::events::SessionEvent;
using quarnel_protocol::messages::roster::Character;

struct LoginRequest {
    std::string account;
    std::string password;
    std::string realmlist;
    uint64_t generation = 0;  // the abandon counter when the request was made
};

// The receiving ends of the three request channels.
struct Parks {
    engine::Receiver<LoginRequest> login;
    engine::Receiver<RealmRequest> realm;
    engine::Receiver<CharRequest> chars;
};

using AbandonCounter = std::shared_ptr<std::atomic<uint64_t>>;

// ---- the protocol seam ------------------------------------------------------------------------

// A logged-on account: its realm list, its session key and the connection kept for refreshes.
class LogonLink {
public:
    virtual ~LogonLink() = default;
    virtual std::vector<RealmInfo>& realms() = 0;
    virtual bool refresh_realms(std::chrono::milliseconds timeout) = 0;
    [[nodiscard]] virtual const quarnel_srp::SessionKey& session_key() const = 0;
};

// The read half of a world connection in the world.
class WorldStream {
public:
    virtual ~WorldStream() = default;
    virtual Result<quarnel_protocol::events::Poll> poll() = 0;
};

// An authenticated world session before it is split.
class WorldLink {
public:
    virtual ~WorldLink() = default;
    virtual Result<std::vector<Character>> char_enum() = 0;
    virtual Result<uint8_t> create_character(const quarnel_protocol::messages::client::CharCreateRequest& request) = 0;
    virtual Result<uint8_t> delete_character(uint64_t guid) = 0;
    virtual Result<void> player_login(uint64_t guid) = 0;
    virtual Result<void> set_active_mover(uint64_t guid) = 0;
    virtual std::optional<std::vector<uint8_t>> take_tutorial_flags() = 0;
    [[nodiscard]] virtual std::optional<std::vector<uint8_t>> addon_states() const = 0;
    [[nodiscard]] virtual uint32_t billing_rested() const = 0;
    virtual Result<std::pair<std::unique_ptr<WorldStream>, WorldWriter>> into_split() = 0;
    // Ends both directions of the connection, from any thread: a read blocked on it returns.
    virtual void shutdown() = 0;
};

// Lets another thread wake the network thread out of a blocking read of the world session it holds
// (the application's exit while a character-screen answer is awaited). The reads of the logon and
// of the world handshake, before the thread holds a session, are woken by the backend's `stop_reads`.
class Interrupt {
public:
    void arm(WorldLink* link) {
        std::lock_guard lock(mutex_);
        link_ = link;
        if (fired_ && link_) link_->shutdown();
    }
    void disarm() { arm(nullptr); }
    void fire() {
        std::lock_guard lock(mutex_);
        fired_ = true;
        if (link_) link_->shutdown();
    }
    // Whether the exit has fired it: whatever failed since was ended by the exit.
    [[nodiscard]] bool fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    WorldLink* link_ = nullptr;
    bool fired_ = false;
};

class SessionBackend {
public:
    using QueueCallback = std::function<bool(std::optional<uint32_t> position)>;
    virtual ~SessionBackend() = default;
    virtual Result<std::unique_ptr<LogonLink>> logon(std::string_view realmlist, std::string_view account,
                                                     std::string_view password) = 0;
    virtual Result<std::unique_ptr<WorldLink>> connect_world(std::string_view address, std::string_view account,
                                                             const quarnel_srp::SessionKey& key,
                                                             QueueCallback on_queue) = 0;
    // From any thread, for the application's exit: a read of a logon, of a realm-list refresh or of
    // a world handshake blocked now returns at once, and every later logon or world handshake fails
    // at once.
    virtual void stop_reads() = 0;
};

// The protocol library's logon and world session.
std::unique_ptr<SessionBackend> protocol_backend(quarnel_protocol::LogonOptions logon = {},
                                                 quarnel_protocol::world::session::SessionOptions world = {});

// ---- the thread -------------------------------------------------------------------------------

struct NetOptions {
    std::chrono::milliseconds realm_refresh_timeout = std::chrono::seconds(5);
    // Consecutive unparseable messages tolerated in the world; one more ends the session.
    uint32_t max_skipped = 1024;
    uint32_t max_skip_warnings = 40;
    NetClocks clocks{};
};

struct NetContext {
    engine::Sender<SessionEvent> events;
    engine::Sender<WorldWriter> handover;
    Parks parks;
    AbandonCounter abandon;
    PingHandle ping;
    SessionBackend* backend = nullptr;
    NetOptions options{};
    std::set<uint16_t> announced;  // opcodes whose trailing bytes were announced (thread lifetime)
    std::shared_ptr<Interrupt> interrupt = std::make_shared<Interrupt>();
};

enum class OutcomeKind : uint8_t { End, Restart, LoggedOut, CharacterLoginRefused, Failed };
struct Outcome {
    OutcomeKind kind = OutcomeKind::End;
    std::optional<Error> error;
};

// One session to its outcome.
Outcome run(NetContext& context);
// Sessions until a channel shared with the main thread closes.
void sequencer(NetContext& context);

// The character GUID to send in the login: the argument, except for the first call of a process run
// with QUARNEL_REFUSE_LOGIN set, which sends a creature GUID (the server refuses it).
uint64_t refuse_once(uint64_t guid);
// The one-time switch behind it.
class RefuseOnce {
public:
    explicit RefuseOnce(bool armed) : armed_(armed) {}
    uint64_t pass(uint64_t guid);

private:
    std::atomic<bool> armed_;
};

// Every world message received since the program started, and how long ago the last one came.
void note_inbound(const NetClocks& clocks = {});
std::pair<uint64_t, std::optional<uint64_t>> inbound_census();

// The text with every occurrence of the secrets replaced: failure texts never carry a password or
// a session key, whatever an inner layer put into them.
std::string redact(std::string text, std::string_view password, const quarnel_srp::SessionKey* key);

}  // namespace quarnel_app::net::io
