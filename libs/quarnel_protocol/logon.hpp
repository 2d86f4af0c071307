// Logging an account in at the logon server: dial, SRP6 challenge and proof, realm list. The
// result keeps the connection open for later realm-list refreshes.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/auth.hpp"
#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/realm_info.hpp"
#include "quarnel_protocol/transport/native.hpp"
#include "quarnel_srp/public_key.hpp"
#include "quarnel_srp/random.hpp"

namespace quarnel_protocol {

inline constexpr uint16_t kLogonPort = 3724;
inline constexpr uint16_t kWorldPort = 8085;
inline constexpr uint16_t kBuild = 5875;
// The most logon challenges (each on a fresh connection) one logon makes.
inline constexpr int MAX_CHALLENGE_DIALS = 8;

struct LogonOptions {
    // Every read of the logon waits at most this long, so a server that stops answering cannot hold
    // the logon for ever. No value: wait without limit.
    std::optional<std::chrono::milliseconds> read_timeout = std::chrono::seconds(30);
    // Each connect attempt of the dial waits at most this long. No value: the operating system's
    // own connect time-out.
    std::optional<std::chrono::milliseconds> connect_timeout = transport::native::kConnectTimeout;
    // Longest realm name or address accepted.
    size_t max_realm_text = auth::kMaxRealmText;
    // The client's secret comes from here (the system's generator when null).
    quarnel_srp::RandomSource* random = nullptr;
    // The version salt whose integrity proof the client can answer, if any.
    const auth::VersionIntegrity* version_integrity = nullptr;
    // When given, another thread ends the logon with it: a read blocked on the logon's connection
    // returns at once, and a stopped signal fails the logon before it dials again.
    transport::native::StopSignal* stop = nullptr;
};

class Logon {
public:
    std::vector<RealmInfo> realms;
    quarnel_srp::SessionKey session_key{};
    // Present while usable; absent for good after a failed refresh.
    std::optional<transport::native::Conn> conn;

    // Asks for the realm list again on the kept connection. False without a connection, or on any
    // failure (the connection is then closed and absent); true with `realms` replaced. A given stop
    // signal ends the refresh's read when it is stopped.
    bool refresh_realms(std::chrono::milliseconds timeout, transport::native::StopSignal* stop = nullptr);

    size_t max_realm_text = auth::kMaxRealmText;
};

// Blocks on the calling thread until the logon succeeds or fails. A reply that asks for a PIN still
// gets the proof (with no PIN in it): the server's verdict decides. `host` is the realm-list
// address, with or without ":port" (also "[v6-address]:port").
Result<Logon> logon(std::string_view host, std::string_view username, std::string_view password,
                    const LogonOptions& options = {});

// Splits "host:port". Text with no valid port after its last ':' , or with another ':' before it
// (an unbracketed IPv6 literal), is taken whole with the default port; "[addr]:port" with a valid
// port and "[addr]" give the address inside the brackets (any other bracketed text is taken whole).
std::pair<std::string, uint16_t> host_port(std::string_view text, uint16_t default_port);

// Why no connection came of resolving and connecting to each address in turn: the name did not
// resolve (`text` is the resolver's error), it resolved to no address, the stop signal ended it, or
// no address accepted (`text` is the socket error of the last attempt).
struct ConnectFailure {
    enum class Kind : uint8_t { Unresolved, NoAddress, Stopped, Refused };
    Kind kind = Kind::Refused;
    std::string text;
};
std::expected<transport::native::Conn, ConnectFailure> connect_any(
    std::string_view host, uint16_t port, transport::native::StopSignal* stop,
    std::optional<std::chrono::milliseconds> connect_timeout);

// Resolves and connects to each address in turn; DialFailure when none resolves or accepts. Each
// attempt waits at most `connect_timeout` (no value: the operating system's own time-out). A given
// stop signal ends a connect under way at once and fails the dial.
Result<transport::native::Conn> dial(
    std::string_view host, uint16_t port, transport::native::StopSignal* stop = nullptr,
    std::optional<std::chrono::milliseconds> connect_timeout = transport::native::kConnectTimeout);

}  // namespace quarnel_protocol
