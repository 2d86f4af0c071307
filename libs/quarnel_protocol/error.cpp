#include "quarnel_protocol/error.hpp"

#include <fmt/format.h>

namespace quarnel_protocol {

std::string auth::AuthReject::text() const { return fmt::format("server rejected logon: result {:#04x}", code); }

std::string auth::PinRequired::text() const { return "the server asks for a PIN, which this client does not send"; }

std::string world::WorldRefusal::text() const {
    if (kind == Kind::WardenRequired) return "this server requires the Warden anticheat, which quarnel does not implement";
    return fmt::format("world server refused the session: result {:#04x}", result);
}

std::string world::StreamEnd::text() const {
    switch (kind) {
        case Kind::Closed: return "the connection was closed";
        case Kind::ClosedInMessage:
            if (!in_body) return "the connection was closed in the middle of a message header";
            return fmt::format("the connection was closed in the middle of a message (opcode {:#06x}, {}-byte body)",
                               opcode, body_length);
        case Kind::Reset: return "the server reset the connection";
    }
    return "the connection was closed";
}

std::string DialFailure::text() const {
    if (unresolved) return fmt::format("cannot find a server called {}", address);
    return fmt::format("nothing answered at {}", address);
}

}  // namespace quarnel_protocol
