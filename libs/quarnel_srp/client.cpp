/*
 * Computes the client's half of the SRP6 handshake. SrpClientChallenge::create first vets the
 * server's N, g and B, then derives x from the password, and then draws private values until the
 * public key, shared secret, session key and proof have the byte patterns it accepts. The
 * resulting object keeps only what the second step needs, and verify_server_proof uses that up to
 * turn a matching server proof into a session. N, B, x, u, a and S are all read as little-endian
 * numbers, while the hashes run over raw bytes.
 */
#include "quarnel_srp/client.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "quarnel_srp/big_number.hpp"

namespace quarnel_srp {

std::string ChallengeError::text() const {
    switch (kind) {
        case Kind::DegenerateModulus: return "server's large safe prime is even or not above 1";
        case Kind::DegenerateGenerator: return fmt::format("server's generator {} is degenerate", generator);
        case Kind::ServerKeyZeroModN: return "server public key is 0 mod the server's large safe prime";
        case Kind::InvalidClientKey: return fmt::format("client public key: {}", to_text(client_key));
    }
    // Reached only if kind holds a value outside the enumerators.
    return {};
}

std::string MatchProofsError::text() { return "server proof mismatch (wrong password?)"; }

// For user AB and password CD the inner hash covers 41 42 3A 43 44. That inner digest is enough to
// derive x for any salt, so it is wiped before returning.
Digest password_private_key(const NormalizedString& username, const NormalizedString& password, const Bytes32& salt) {
    static constexpr uint8_t colon = ':';
    Digest p = sha1({username.bytes(), std::span(&colon, 1), password.bytes()});
    const Digest x = sha1({salt, p});
    OPENSSL_cleanse(p.data(), p.size());
    return x;
}

// All 32 bytes are hashed, zeros included: s[0], s[2], … s[30] go into e and s[1], s[3], … s[31]
// into o. The two 20-byte digests then fill 40 bytes, with k[0] = e[0], k[1] = o[0] and k[39] =
// o[19].
SessionKey interleave_session_key(const Bytes32& s) {
    std::array<uint8_t, 16> even;
    std::array<uint8_t, 16> odd;
    for (size_t i = 0; i < 16; ++i) {
        even[i] = s[2 * i];
        odd[i] = s[2 * i + 1];
    }
    const Digest e = sha1({even});
    const Digest o = sha1({odd});
    SessionKey k;
    for (size_t j = 0; j < 20; ++j) {
        k[2 * j] = e[j];
        k[2 * j + 1] = o[j];
    }
    OPENSSL_cleanse(even.data(), even.size());
    OPENSSL_cleanse(odd.data(), odd.size());
    return k;
}

std::expected<SrpClientChallenge, ChallengeError> SrpClientChallenge::create(
    NormalizedString username, NormalizedString password, uint8_t generator, const Bytes32& large_safe_prime,
    const PublicKey& server_public_key, const Bytes32& salt, RandomSource& random) {
    using Kind = ChallengeError::Kind;
    BnCtx ctx = bn_ctx();
    const Bn n = bn_from_le(large_safe_prime);
    // Must come before any reduction or exponentiation, since those divide by N. Zero is caught as
    // even, so N is at least 3 from here on.
    if (!BN_is_odd(n.get()) || BN_is_one(n.get())) return std::unexpected(ChallengeError{Kind::DegenerateModulus});

    const Bn g = bn_from_word(generator);
    Bn g_mod_n = bn_new();
    // Reduced because a small N can turn an ordinary generator into a degenerate one: 7 mod 3 is
    // 1.
    bn_check(BN_nnmod(g_mod_n.get(), g.get(), n.get(), ctx.get()));
    if (generator < 2 || BN_is_zero(g_mod_n.get()) || BN_is_one(g_mod_n.get()))
        return std::unexpected(ChallengeError{Kind::DegenerateGenerator, generator});

    const Bn b = bn_from_le(server_public_key.bytes());
    Bn b_mod_n = bn_new();
    bn_check(BN_nnmod(b_mod_n.get(), b.get(), n.get(), ctx.get()));
    if (BN_is_zero(b_mod_n.get())) return std::unexpected(ChallengeError{Kind::ServerKeyZeroModN});

    Digest x_bytes = password_private_key(username, password, salt);
    // The password has done its work: wipe it now rather than when the caller's copy dies.
    { NormalizedString consumed = std::move(password); }
    const Bn x = bn_from_le(x_bytes);
    OPENSSL_cleanse(x_bytes.data(), x_bytes.size());
    // Makes BN_mod_exp take its constant-time path, so timing does not depend on the bits of x.
    BN_set_flags(x.get(), BN_FLG_CONSTTIME);

    // base = (B − k·v) mod N, non-negative even when B < k·v.
    Bn v = bn_new();
    bn_check(BN_mod_exp(v.get(), g_mod_n.get(), x.get(), n.get(), ctx.get()));
    Bn kv = bn_new();
    bn_check(BN_mul_word(v.get(), kMultiplier));
    bn_check(BN_nnmod(kv.get(), v.get(), n.get(), ctx.get()));
    Bn base = bn_new();
    // Both operands are already below N. With N = 23, B = 5 and v = 3, kv is 9 and the base
    // becomes 5 − 9 + 23 = 19.
    bn_check(BN_mod_sub(base.get(), b_mod_n.get(), kv.get(), n.get(), ctx.get()));

    // t becomes SHA-1(N) xor SHA-1(g), the first field of M1. N is hashed as the 32 bytes received
    // and g as a single byte.
    Digest t = sha1({large_safe_prime});
    const Digest hg = sha1({std::span(&generator, 1)});
    for (size_t i = 0; i < t.size(); ++i) t[i] ^= hg[i];
    const Digest hu = sha1({username.bytes()});

    Bytes32 a_bytes;
    Bytes32 big_a;
    Bytes32 s_bytes;
    SessionKey k;
    Digest m1;
    Bn a;
    Bn a_pub = bn_new();
    Bn exponent = bn_new();
    Bn s = bn_new();
    int draw = 1;
    for (;; ++draw) {
        // Every redraw test below is skipped on the last draw, which is what bounds the loop.
        const bool last = draw == kMaxDraws;
        random.fill(a_bytes);
        a = bn_from_le(a_bytes);
        OPENSSL_cleanse(a_bytes.data(), a_bytes.size());
        BN_set_flags(a.get(), BN_FLG_CONSTTIME);

        bn_check(BN_mod_exp(a_pub.get(), g_mod_n.get(), a.get(), n.get(), ctx.get()));
        big_a = to_padded_32_le(a_pub.get());
        // Byte 31 is the most significant byte of A. An A of 0 also lands here, so it is redrawn
        // until the last draw, where the key check below refuses it.
        if (!last && big_a[31] == 0) continue;
        if (auto key = PublicKey::from_le_bytes(big_a); !key)
            return std::unexpected(ChallengeError{Kind::InvalidClientKey, generator, key.error()});

        const Digest u_bytes = sha1({big_a, server_public_key.bytes()});
        const Bn u = bn_from_le(u_bytes);
        // S = base^(a + u·x) mod N; the exponent is deliberately not reduced.
        bn_check(BN_mul(exponent.get(), u.get(), x.get(), ctx.get()));
        bn_check(BN_add(exponent.get(), exponent.get(), a.get()));
        // BN_mod_exp looks at the flag on the exponent it is handed, so the sum needs its own.
        BN_set_flags(exponent.get(), BN_FLG_CONSTTIME);
        bn_check(BN_mod_exp(s.get(), base.get(), exponent.get(), n.get(), ctx.get()));
        s_bytes = to_padded_32_le(s.get());
        // Byte 0 is the least significant byte of S, unlike the test on A, which looks at the top
        // one.
        if (!last && s_bytes[0] == 0) continue;

        k = interleave_session_key(s_bytes);
        if (!last && k[39] == 0) continue;

        // The order of the fields is part of the proof: changing it changes M1 and the server
        // would no longer match it.
        m1 = sha1({t, hu, salt, big_a, server_public_key.bytes(), k});
        if (!last && m1[19] == 0) continue;
        break;
    }
    OPENSSL_cleanse(s_bytes.data(), s_bytes.size());
    return SrpClientChallenge(std::move(username), big_a, k, m1, draw);
}

// Expects M2 = SHA-1(A ‖ M1 ‖ K). The username is moved out on a match, hence the rvalue
// qualifier: the challenge is not meant to be used again.
std::expected<SrpClientSession, MatchProofsError> SrpClientChallenge::verify_server_proof(
    const Digest& server_proof) && {
    const Digest expected = sha1({client_public_key_, client_proof_, session_key_});
    // Constant-time comparison: the proof is checked against a secret-derived value.
    if (CRYPTO_memcmp(expected.data(), server_proof.data(), expected.size()) != 0)
        return std::unexpected(MatchProofsError{server_proof, expected});
    return SrpClientSession{std::move(username_), session_key_};
}

}  // namespace quarnel_srp
