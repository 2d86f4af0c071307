// The protocol library's error: a chain of context texts over one root cause, outermost first
// ("reading logon challenge reply: server rejected logon: result 0x04"). Causes that callers test
// for keep their typed value.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/error.hpp"
#include "quarnel_protocol/dial_failure.hpp"
#include "quarnel_protocol/io_error.hpp"
#include "quarnel_srp/client.hpp"

namespace quarnel_protocol {

namespace auth {
// The server refused the logon; `code` is its result byte as sent.
struct AuthReject {
    uint8_t code = 0;
    // "server rejected logon: result 0x04"
    [[nodiscard]] std::string text() const;
    bool operator==(const AuthReject&) const = default;
};
}  // namespace auth

namespace world {
// The two refusals of a world session that callers test for: the server refused the session
// (`result` is its SMSG_AUTH_RESPONSE result byte), or it asked for its anticheat protocol, which this
// client does not speak.
struct WorldRefusal {
    enum class Kind : uint8_t { AuthReject, WardenRequired };
    Kind kind = Kind::AuthReject;
    uint8_t result = 0;
    static WorldRefusal auth_reject(uint8_t result) { return {Kind::AuthReject, result}; }
    static WorldRefusal warden_required() { return {Kind::WardenRequired, 0}; }
    // "world server refused the session: result 0x0d" /
    // "this server requires the Warden anticheat, which quarnel does not implement"
    [[nodiscard]] std::string text() const;
    bool operator==(const WorldRefusal&) const = default;
};
}  // namespace world

class Error {
public:
    using Cause = std::variant<std::monostate, IoError, auth::AuthReject, DialFailure, quarnel_srp::MatchProofsError,
                               world::WorldRefusal>;

    // A root error with its text and, when callers may test for it, its typed cause.
    explicit Error(std::string text, Cause cause = {}) : chain_(std::move(text)), cause_(std::move(cause)) {}
    Error(const IoError& e) : Error(e.text(), e) {}  // NOLINT: an I/O error is a protocol error as it stands
    static Error from(const auth::AuthReject& r) { return Error(r.text(), r); }
    static Error from(const DialFailure& d) { return Error(d.text(), d); }
    static Error from(const world::WorldRefusal& r) { return Error(r.text(), r); }

    Error& context(std::string outer) {
        chain_.context(std::move(outer));
        return *this;
    }
    [[nodiscard]] Error with_context(std::string outer) && {
        context(std::move(outer));
        return std::move(*this);
    }

    // The typed root cause, or null when the root is of another kind.
    template <class T>
    [[nodiscard]] const T* cause() const {
        return std::get_if<T>(&cause_);
    }
    [[nodiscard]] const engine::Error& chain() const { return chain_; }
    [[nodiscard]] std::string to_string() const { return chain_.to_string(); }

private:
    engine::Error chain_;
    Cause cause_;
};

template <class T>
using Result = std::expected<T, Error>;

// Wraps the error of a failed result in a context text.
template <class T, class E>
Result<T> with_context(std::expected<T, E>&& r, std::string_view outer) {
    if (r) {
        if constexpr (std::is_void_v<T>) return {};
        else return std::move(*r);
    }
    return std::unexpected(Error(std::move(r.error())).with_context(std::string(outer)));
}

}  // namespace quarnel_protocol

template <>
struct fmt::formatter<quarnel_protocol::Error> : fmt::formatter<std::string_view> {
    auto format(const quarnel_protocol::Error& e, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(e.to_string(), ctx);
    }
};
