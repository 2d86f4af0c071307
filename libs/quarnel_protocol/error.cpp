/*
 * Words the typed failures; the Error::from factories use these texts as the root of the error
 * chain.
 */
#include "quarnel_protocol/error.hpp"

#include <fmt/format.h>

namespace quarnel_protocol {

// The width of 4 includes the 0x prefix, so code 4 prints as 0x04.
std::string auth::AuthReject::text() const { return fmt::format("server rejected logon: result {:#04x}", code); }


std::string world::WorldRefusal::text() const {
    if (kind == Kind::WardenRequired) return "this server requires the Warden anticheat, which quarnel does not implement";
    return fmt::format("world server refused the session: result {:#04x}", result);
}

std::string DialFailure::text() const {
    if (unresolved) return fmt::format("cannot find a server called {}", address);
    return fmt::format("nothing answered at {}", address);
}

}  // namespace quarnel_protocol
