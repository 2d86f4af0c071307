// The random source behind every secret the logon draws (the client's private value, salts, the
// world proof seed). Injectable so tests can fix the secret; the default is the operating system's
// cryptographically secure generator through libcrypto.
#pragma once

#include <cstdint>
#include <span>

namespace quarnel_srp {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills every byte of `out`.
    virtual void fill(std::span<uint8_t> out) = 0;
};

// libcrypto's generator (per thread, reseeded by the library). A failure to produce random bytes
// stops the program: a logon with predictable secrets is worse than none.
RandomSource& system_random();

}  // namespace quarnel_srp
