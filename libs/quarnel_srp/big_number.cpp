/*
 * Wraps libcrypto's BIGNUM calls so that callers get owning handles and never see a failed result:
 * allocation and conversion results go through bn_check, which ends the process. Byte conversions
 * are little-endian in both directions.
 */
#include "quarnel_srp/big_number.hpp"

#include <cstdio>
#include <cstdlib>

namespace quarnel_srp {

void bn_check(int ok) {
    if (!ok) {
        std::fputs("srp: big-integer arithmetic failed\n", stderr);
        std::abort();
    }
}

Bn bn_new() {
    Bn n(BN_new());
    bn_check(n != nullptr);
    return n;
}

BnCtx bn_ctx() {
    BnCtx c(BN_CTX_secure_new());
    bn_check(c != nullptr);
    return c;
}

// An empty span gives the value 0. Bytes 01 02 read as 0x0201 = 513.
Bn bn_from_le(std::span<const uint8_t> bytes) {
    Bn n(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    bn_check(n != nullptr);
    return n;
}

Bn bn_from_word(unsigned long w) {
    Bn n = bn_new();
    bn_check(BN_set_word(n.get(), w));
    return n;
}

std::array<uint8_t, 32> to_padded_32_le(const BIGNUM* n) {
    std::array<uint8_t, 32> out{};
    // Sizes beyond 32 bytes abort here, so nothing is ever truncated; n = 1 gives 01 followed by
    // 31 zero bytes.
    bn_check(BN_num_bytes(n) <= 32);
    bn_check(BN_bn2lebinpad(n, out.data(), static_cast<int>(out.size())) == 32);
    return out;
}

}  // namespace quarnel_srp
