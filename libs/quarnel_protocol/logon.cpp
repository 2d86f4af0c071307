#include "quarnel_protocol/logon.hpp"

#include <charconv>

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include "quarnel_srp/client.hpp"

namespace quarnel_protocol {

namespace {

using transport::native::Conn;
using transport::native::StopSignal;

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// An unsigned 16-bit decimal: an optional '+', then digits only.
std::optional<uint16_t> parse_port(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value > 65535) return std::nullopt;
    return uint16_t(value);
}

std::string address_text(std::string_view host, uint16_t port) { return fmt::format("{}:{}", host, port); }

}  // namespace

std::pair<std::string, uint16_t> host_port(std::string_view text, uint16_t default_port) {
    using HostPort = std::pair<std::string, uint16_t>;
    // "[addr]:port" and "[addr]" are opened up: taken whole, the standard way of writing an IPv6
    // address with its port could only fail later as a name that no resolver knows. Anything else
    // that starts with '[' goes by the rule below.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string_view::npos) {
            const std::string_view inside = text.substr(1, close - 1);
            const std::string_view after = text.substr(close + 1);
            if (after.empty()) return HostPort{std::string(inside), default_port};
            if (after.front() == ':')
                if (auto port = parse_port(after.substr(1))) return HostPort{std::string(inside), *port};
        }
    }
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return HostPort{std::string(text), default_port};
    const std::string_view before = text.substr(0, colon);
    if (before.find(':') != std::string_view::npos) return HostPort{std::string(text), default_port};
    if (auto port = parse_port(text.substr(colon + 1))) return HostPort{std::string(before), *port};
    return HostPort{std::string(text), default_port};
}

// Unlike a plain connect, which lasts as long as the operating system's own connect does (over two
// minutes against a server that drops connection requests), each attempt here ends at
// `connect_timeout`: this client's own choice of bound, so that a silent address ends "Connecting"
// with "nothing answered at …" in about the time a silent server that did accept takes to fail.
std::expected<Conn, ConnectFailure> connect_any(std::string_view host, uint16_t port, StopSignal* stop,
                                                std::optional<std::chrono::milliseconds> connect_timeout) {
    const std::string host_z(host);
    const std::string port_z = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* raw = nullptr;
    const int rc = getaddrinfo(host_z.c_str(), port_z.c_str(), &hints, &raw);
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    if (rc != 0) {
        const std::string why = rc == EAI_SYSTEM ? IoError::os(errno).text() : gai_strerror(rc);
        return std::unexpected(ConnectFailure{ConnectFailure::Kind::Unresolved, why});
    }
    if (!list) return std::unexpected(ConnectFailure{ConnectFailure::Kind::NoAddress, {}});
    IoError last = IoError::os(ECONNREFUSED);
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        auto conn = Conn::connect(a->ai_addr, unsigned(a->ai_addrlen), stop, connect_timeout);
        if (conn) return std::move(*conn);
        if (stop && stop->stopped()) return std::unexpected(ConnectFailure{ConnectFailure::Kind::Stopped, {}});
        last = conn.error();
    }
    return std::unexpected(ConnectFailure{ConnectFailure::Kind::Refused, last.text()});
}

Result<Conn> dial(std::string_view host, uint16_t port, StopSignal* stop,
                  std::optional<std::chrono::milliseconds> connect_timeout) {
    const std::string address = address_text(host, port);
    auto conn = connect_any(host, port, stop, connect_timeout);
    if (conn) return std::move(*conn);
    using Kind = ConnectFailure::Kind;
    switch (conn.error().kind) {
        case Kind::Unresolved:
            return std::unexpected(Error::from(DialFailure{address, true})
                                       .with_context(fmt::format("resolving {}: {}", host, conn.error().text)));
        case Kind::NoAddress: return std::unexpected(Error::from(DialFailure{address, true}));
        case Kind::Stopped: return std::unexpected(Error(fmt::format("dialling {} was stopped", address)));
        case Kind::Refused: break;
    }
    return std::unexpected(
        Error::from(DialFailure{address, false}).with_context(fmt::format("connecting: {}", conn.error().text)));
}

Result<Logon> logon(std::string_view host_text, std::string_view username, std::string_view password,
                    const LogonOptions& options) {
    using quarnel_srp::NormalizedString;
    const auto [host, port] = host_port(host_text, kLogonPort);

    auto user = NormalizedString::create(username);
    if (!user) return std::unexpected(Error(fmt::format("invalid username: {}", user.error().text())));
    auto pass = NormalizedString::create(password);
    if (!pass) return std::unexpected(Error(fmt::format("invalid password: {}", pass.error().text())));

    // Each challenge on a fresh connection, until B's most significant byte is non-zero or the
    // dials run out (the last reply is used whatever its B).
    std::optional<Conn> conn;
    // Declared after the connection it watches, so that it ends first.
    StopSignal::Watch conn_watch;
    auth::ChallengeReply reply;
    std::optional<quarnel_srp::PublicKey> server_key;
    for (int attempt = 1; attempt <= MAX_CHALLENGE_DIALS; ++attempt) {
        if (options.stop && options.stop->stopped()) return std::unexpected(Error("the logon was stopped"));
        auto next = dial(host, port, options.stop, options.connect_timeout);
        if (!next) return std::unexpected(std::move(next.error()));
        StopSignal::Watch next_watch = StopSignal::watch(options.stop, *next);
        if (auto r = next->set_read_timeout(options.read_timeout); !r)
            return std::unexpected(Error(r.error()).with_context("sending logon challenge"));
        if (auto r = auth::write_logon_challenge(*next, *user, kBuild); !r)
            return std::unexpected(Error(r.error()).with_context("sending logon challenge"));
        auto next_reply = auth::read_challenge_reply(*next);
        if (!next_reply) return std::unexpected(std::move(next_reply.error()).with_context("reading logon challenge reply"));
        auto key = quarnel_srp::PublicKey::from_le_bytes(next_reply->server_public_key);
        if (!key)
            return std::unexpected(Error(fmt::format("invalid server public key: {}", quarnel_srp::to_text(key.error()))));
        conn_watch = std::move(next_watch);  // the previous connection's watch ends before it closes
        conn = std::move(*next);             // the previous attempt's connection closes here
        reply = *next_reply;
        server_key = *key;
        if (reply.server_public_key[31] != 0) break;
    }

    auto challenge = quarnel_srp::SrpClientChallenge::create(
        std::move(*user), std::move(*pass), reply.generator, reply.large_safe_prime, *server_key, reply.salt,
        options.random ? *options.random : quarnel_srp::system_random());
    if (!challenge)
        return std::unexpected(Error(challenge.error().text()).with_context("computing logon proof"));

    if (auto r = auth::write_logon_proof(*conn, challenge->client_public_key(), challenge->client_proof(),
                                         reply.version_salt, options.version_integrity);
        !r)
        return std::unexpected(Error(r.error()).with_context("sending logon proof"));
    auto proof = auth::read_proof_reply(*conn);
    if (!proof) return std::unexpected(std::move(proof.error()).with_context("reading logon proof reply"));

    auto session = std::move(*challenge).verify_server_proof(proof->server_proof);
    if (!session) {
        // The context repeats the mismatch sentence: the whole text is that sentence twice.
        return std::unexpected(Error(quarnel_srp::MatchProofsError::text(), session.error())
                                   .with_context("server proof mismatch (wrong password?)"));
    }

    if (auto r = auth::write_realm_list_request(*conn); !r)
        return std::unexpected(Error(r.error()).with_context("requesting realm list"));
    auto realms = auth::read_realm_list(*conn, options.max_realm_text);
    if (!realms) return std::unexpected(std::move(realms.error()).with_context("reading realm list"));

    Logon result;
    result.realms = std::move(*realms);
    result.session_key = session->session_key;
    result.conn = std::move(conn);
    result.max_realm_text = options.max_realm_text;
    return result;
}

bool Logon::refresh_realms(std::chrono::milliseconds timeout, StopSignal* stop) {
    if (!conn) return false;
    StopSignal::Watch watch = StopSignal::watch(stop, *conn);
    auto fail = [this, &watch] {
        watch = {};
        conn.reset();
        return false;
    };
    if (!conn->set_read_timeout(timeout)) return fail();
    if (!auth::write_realm_list_request(*conn)) return fail();
    auto list = auth::read_realm_list(*conn, max_realm_text);
    if (!list) return fail();
    realms = std::move(*list);
    return true;
}

}  // namespace quarnel_protocol
