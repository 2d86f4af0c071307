// The server's half of the SRP6 exchange computed with GMP: an oracle independent of the client's
// big-integer code. Test-only (the test binaries link GMP; the libraries never do).
#pragma once

#include <gmp.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "quarnel_srp/client.hpp"
#include "quarnel_srp/public_key.hpp"

namespace quarnel_srp::testing {

class Mpz {
public:
    Mpz() { mpz_init(v_); }
    explicit Mpz(unsigned long w) { mpz_init_set_ui(v_, w); }
    explicit Mpz(std::span<const uint8_t> le) {
        mpz_init(v_);
        // order -1: least significant word first; endian 0: native, size 1 byte per word
        mpz_import(v_, le.size(), -1, 1, 0, 0, le.data());
    }
    Mpz(const Mpz& o) { mpz_init_set(v_, o.v_); }
    Mpz& operator=(const Mpz& o) {
        mpz_set(v_, o.v_);
        return *this;
    }
    ~Mpz() { mpz_clear(v_); }
    mpz_ptr get() { return v_; }
    mpz_srcptr get() const { return v_; }

    std::array<uint8_t, 32> le32() const {
        std::array<uint8_t, 32> out{};
        size_t count = 0;
        if (mpz_sizeinbase(v_, 256) <= 32) mpz_export(out.data(), &count, -1, 1, 0, 0, v_);
        return out;
    }

private:
    mpz_t v_;
};

inline Mpz powm(const Mpz& base, const Mpz& e, const Mpz& m) {
    Mpz r;
    mpz_powm(r.get(), base.get(), e.get(), m.get());
    return r;
}

// One server session: B from the verifier and the server's secret b, then S from the client's A.
struct GmpServer {
    Mpz n{std::span<const uint8_t>(kLargeSafePrime)};
    Mpz g{kGenerator};
    Mpz v;
    Mpz b;
    Bytes32 public_key;

    GmpServer(const Bytes32& verifier, const Bytes32& secret) : v(verifier), b(secret) {
        // B = (k·v + g^b) mod N
        Mpz gb = powm(g, b, n);
        Mpz kv;
        mpz_mul_ui(kv.get(), v.get(), kMultiplier);
        Mpz sum;
        mpz_add(sum.get(), kv.get(), gb.get());
        mpz_mod(sum.get(), sum.get(), n.get());
        public_key = sum.le32();
    }

    // S = (A · v^u)^b mod N with u = SHA-1(A ‖ B)
    Bytes32 shared_secret(const Bytes32& client_public_key) const {
        const Digest u_bytes = sha1({client_public_key, public_key});
        Mpz u(u_bytes);
        Mpz a(client_public_key);
        Mpz vu = powm(v, u, n);
        Mpz avu;
        mpz_mul(avu.get(), a.get(), vu.get());
        mpz_mod(avu.get(), avu.get(), n.get());
        return powm(avu, b, n).le32();
    }

    // g^x mod N for the verifier check.
    Bytes32 verifier_of(const Digest& x) const { return powm(g, Mpz(std::span<const uint8_t>(x)), n).le32(); }
};

// A random source that plays back fixed bytes (cycling) and counts its calls.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void fill(std::span<uint8_t> out) override {
        ++calls;
        for (uint8_t& b : out) {
            b = bytes_.empty() ? 0 : bytes_[pos_ % bytes_.size()];
            ++pos_;
        }
    }
    int calls = 0;

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace quarnel_srp::testing
