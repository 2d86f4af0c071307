// A connection attempt that reached nobody: the address and whether its host name resolved at all.
#pragma once

#include <string>

namespace quarnel_protocol {

// Dialling found no address for the host, or nothing accepted a connection at any of them.
struct DialFailure {
    std::string address;  // host:port as dialled
    bool unresolved = false;
    // "cannot find a server called {}" / "nothing answered at {}"
    [[nodiscard]] std::string text() const;
    bool operator==(const DialFailure&) const = default;
};

}  // namespace quarnel_protocol
