// Owning wrappers for libcrypto's big integers, for the library's sources (not its public headers).
// Secrets pass through these, so they are wiped when freed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include <openssl/bn.h>

namespace quarnel_srp {

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct BnCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

// libcrypto's big-integer calls fail only when memory runs out or on a modulus this library never
// passes (zero, or even for the constant-time path); both stop the program.
void bn_check(int ok);

Bn bn_new();
BnCtx bn_ctx();
Bn bn_from_le(std::span<const uint8_t> bytes);
Bn bn_from_word(unsigned long w);

// The little-endian bytes of n zero-padded to 32; n must be below 2^256.
std::array<uint8_t, 32> to_padded_32_le(const BIGNUM* n);

}  // namespace quarnel_srp
