/*
 * Supplies the default RandomSource from libcrypto's RAND_bytes, aborting if it fails.
 */
#include "quarnel_srp/random.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <openssl/rand.h>

namespace quarnel_srp {

namespace {

class SystemRandom final : public RandomSource {
public:
    void fill(std::span<uint8_t> out) override {
        while (!out.empty()) {
            // RAND_bytes takes an int count, so a larger span is filled in several calls; an empty
            // one makes none.
            const size_t n = std::min<size_t>(out.size(), std::numeric_limits<int>::max());
            if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
                std::fputs("srp: the random generator failed\n", stderr);
                std::abort();
            }
            out = out.subspan(n);
        }
    }
};

}  // namespace

RandomSource& system_random() {
    // Shared by all callers; it holds no state of its own.
    static SystemRandom source;
    return source;
}

}  // namespace quarnel_srp
