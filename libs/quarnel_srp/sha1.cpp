/*
 * Hashes a list of byte spans as one continuous SHA-1 message through libcrypto's EVP interface.
 * Any failing step aborts, so callers always get a full digest.
 */
#include "quarnel_srp/sha1.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <openssl/evp.h>

namespace quarnel_srp {

namespace {
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
[[noreturn]] void digest_failed() {
    std::fputs("srp: SHA-1 is unavailable\n", stderr);
    std::abort();
}
}  // namespace

Digest sha1(std::initializer_list<std::span<const uint8_t>> parts) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) digest_failed();
    // No lengths or separators are added between parts: {AB, C} and {A, BC} hash alike, so callers
    // add their own where it matters.
    for (auto part : parts)
        if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) digest_failed();
    Digest out;
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != out.size()) digest_failed();
    return out;
}

}  // namespace quarnel_srp
