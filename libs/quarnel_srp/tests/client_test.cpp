/*
 * Checks the client against fixed vectors, against an independent GMP-based server, and on
 * parameters that must be refused. The Fixed fixture holds one salt and one server key, and the
 * tests vary the scripted random bytes, the generator or the modulus around them. Because the
 * private value comes from an injected source, draw counts and keys can be compared exactly.
 */
#include <gtest/gtest.h>

#include "quarnel_srp/client.hpp"
#include "quarnel_srp/tests/gmp_server.hpp"

namespace quarnel_srp {
namespace {

using testing::FixedRandom;
using testing::GmpServer;

// Dereferences without checking, so s must be 1 to 16 printable ASCII characters.
NormalizedString ns(std::string_view s) { return *NormalizedString::create(s); }

// Consecutive byte values that wrap past 0xFF: counting(0x01) is 01 02 … 20. The vector form feeds
// FixedRandom.
std::vector<uint8_t> counting(uint8_t first, size_t n = 32) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(first + i);
    return out;
}
// The same pattern as a fixed array, for salts and secrets.
Bytes32 bytes32(uint8_t first) {
    Bytes32 out;
    for (size_t i = 0; i < 32; ++i) out[i] = uint8_t(first + i);
    return out;
}

// Worked out independently from the algorithm's description: user ALICE_99, password HUNTER2!,
// salt 0x20..0x3F, server secret b = 0x40..0x5F, client secret a = 0x01..0x20 (little-endian).
constexpr Bytes32 kB = {0x53, 0x04, 0x90, 0xA5, 0xF4, 0x45, 0x82, 0xC9, 0xF2, 0xB0, 0x32, 0xFC, 0x70, 0xEB, 0x70, 0x26,
                        0x16, 0xF3, 0x7E, 0xF1, 0x0A, 0x16, 0x09, 0xCD, 0x48, 0xF7, 0xBB, 0x40, 0x0D, 0x24, 0x38, 0x29};
// g^x mod N for the salt and password above, as password_verifier must return it.
constexpr Bytes32 kVerifier = {0xC8, 0xCC, 0x2C, 0xF8, 0x9A, 0x27, 0x4B, 0x0F, 0x1D, 0x3B, 0x09,
                               0x13, 0xF3, 0x9F, 0x5D, 0xE6, 0xF7, 0xBE, 0x05, 0xAB, 0x61, 0xA9,
                               0x51, 0xF8, 0x5C, 0x17, 0x70, 0x04, 0x6C, 0x69, 0xAE, 0x0B};
// The client's answers for a = 0x01..0x20; they hold only when the first draw is accepted, since
// another a changes all of them except the verifier.
constexpr Bytes32 kA = {0xE6, 0xD9, 0x4D, 0x77, 0xF7, 0x78, 0x11, 0xF8, 0x7D, 0x4F, 0x75, 0x1A, 0x85, 0xAB, 0xDD, 0xBD,
                        0x29, 0x58, 0xED, 0x2F, 0xAE, 0xD6, 0x60, 0x4D, 0x5C, 0xCE, 0x72, 0x4E, 0xE1, 0x8D, 0xF3, 0x14};
constexpr SessionKey kK = {0x2D, 0x43, 0xE4, 0x5D, 0xAF, 0x2C, 0x8F, 0xF0, 0x9D, 0xCB, 0x5B, 0x54, 0x05, 0x6D,
                           0xBD, 0x18, 0x61, 0xA3, 0x50, 0x4D, 0x84, 0x60, 0xC7, 0x68, 0xFA, 0xA7, 0x01, 0x05,
                           0xDE, 0xC2, 0xAC, 0xF9, 0xE0, 0xCA, 0x6B, 0x29, 0xD7, 0xE0, 0x74, 0xE1};
constexpr Digest kM1 = {0x1A, 0x69, 0x5E, 0x03, 0x1A, 0xF7, 0x1E, 0x2B, 0xD7, 0xD2,
                        0xDA, 0xC2, 0xD6, 0x1E, 0x99, 0x13, 0xD8, 0x54, 0x5B, 0x4F};
constexpr Digest kM2 = {0xEC, 0xA3, 0x8E, 0x1F, 0xF8, 0xFD, 0xFB, 0x93, 0x0B, 0xC1,
                        0x6F, 0xC5, 0x10, 0xEB, 0x85, 0x77, 0xB6, 0x5E, 0xD9, 0x82};

// The salt and B match the vectors above. B stays the same even when a test passes another g or n.
struct Fixed : ::testing::Test {
    Bytes32 salt = bytes32(0x20);
    PublicKey b = *PublicKey::from_le_bytes(kB);

    std::expected<SrpClientChallenge, ChallengeError> challenge(FixedRandom& random, uint8_t g = kGenerator,
                                                                const Bytes32& n = kLargeSafePrime) {
        // Lower-case input on purpose: the known answers were computed for the upper-case forms,
        // so a match also proves the normalization.
        return SrpClientChallenge::create(ns("alice_99"), ns("hunter2!"), g, n, b, salt, random);
    }
};

// Follows one login from verifier to session, comparing each intermediate value so that a failure
// shows which step broke.
TEST_F(Fixed, KnownAnswer) {
    EXPECT_EQ(password_verifier(ns("ALICE_99"), ns("HUNTER2!"), salt), kVerifier);
    FixedRandom random(counting(0x01));
    auto c = challenge(random);
    ASSERT_TRUE(c) << c.error().text();
    EXPECT_EQ(c->draws(), 1);
    EXPECT_EQ(c->client_public_key(), kA);
    EXPECT_EQ(c->session_key(), kK);
    EXPECT_EQ(c->client_proof(), kM1);
    EXPECT_EQ(c->username().view(), "ALICE_99");
    // verify_server_proof can only be called on an rvalue, so c is moved and not used again.
    auto session = std::move(*c).verify_server_proof(kM2);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->session_key, kK);
    EXPECT_EQ(session->username.view(), "ALICE_99");
}

TEST_F(Fixed, RedrawsWhenTheTopByteOfAIsZero) {
    // The secret 0x00..0x1F gives an A whose most significant byte is zero; the next draw is the
    // known-answer secret.
    std::vector<uint8_t> draws = counting(0x00);
    // Two 32-byte secrets back to back, one for each expected fill.
    auto second = counting(0x01);
    draws.insert(draws.end(), second.begin(), second.end());
    FixedRandom random(draws);
    auto c = challenge(random);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->draws(), 2);
    EXPECT_EQ(random.calls, 2);
    // Equal to the known answer only if the first secret left nothing behind in the second round.
    EXPECT_EQ(c->client_public_key(), kA);
}

// A = 1 has a zero top byte, so each of the first 511 draws is rejected at that test. On the 512th
// the tests are skipped and 1 passes the key check, being neither 0 nor N.
TEST_F(Fixed, TheLastDrawIsTakenWhateverItsBytes) {
    // a = 0 gives A = 1 on every draw: 511 redraws, then A = 1 is accepted.
    FixedRandom random({0});
    auto c = challenge(random);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->draws(), kMaxDraws);
    EXPECT_EQ(random.calls, kMaxDraws);
    Bytes32 one{};
    one[0] = 1;
    EXPECT_EQ(c->client_public_key(), one);
}

TEST_F(Fixed, FlippedProofBitIsAMismatchCarryingBothProofs) {
    FixedRandom random(counting(0x01));
    auto c = challenge(random);
    ASSERT_TRUE(c);
    Digest wrong = kM2;
    // Flips one bit, 0x93 to 0x83, in the middle of the digest, so a comparison of only the first
    // or last bytes would not notice.
    wrong[7] ^= 0x10;
    auto r = std::move(*c).verify_server_proof(wrong);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().server_proof, wrong);
    EXPECT_EQ(r.error().expected_proof, kM2);
    EXPECT_EQ(MatchProofsError::text(), "server proof mismatch (wrong password?)");
}

// Each case fails at exactly one check, with the earlier ones passing. Zero and 16 are even, and 1
// is odd but too small. With N = 7 the generator reduces to 0, and with N = 3 to 1. kB starts with
// 0x53 and is therefore odd, so as a modulus it gets as far as the test on B.
TEST_F(Fixed, DegenerateServerParametersAreRefused) {
    auto small = [](std::initializer_list<uint8_t> le) {
        Bytes32 n{};
        std::copy(le.begin(), le.end(), n.begin());
        return n;
    };
    struct Case {
        uint8_t g;
        Bytes32 n;
        std::string error;
    } cases[] = {
        {7, Bytes32{}, "server's large safe prime is even or not above 1"},
        {7, small({1}), "server's large safe prime is even or not above 1"},
        {7, small({0x10}), "server's large safe prime is even or not above 1"},
        {0, kLargeSafePrime, "server's generator 0 is degenerate"},
        {1, kLargeSafePrime, "server's generator 1 is degenerate"},
        {7, small({7}), "server's generator 7 is degenerate"},   // g ≡ 0 mod N
        {7, small({3}), "server's generator 7 is degenerate"},   // g ≡ 1 mod N
        // B itself as the modulus: B ≡ 0 mod N
        {7, kB, "server public key is 0 mod the server's large safe prime"},
    };
    for (const auto& c : cases) {
        FixedRandom random(counting(0x01));
        auto r = challenge(random, c.g, c.n);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error().text(), c.error);
        // The parameters must be refused before any private value is drawn.
        EXPECT_EQ(random.calls, 0) << c.error;
    }
}

// Covers the one refusal that comes from the client's own key rather than from the server's
// parameters.
TEST_F(Fixed, AClientKeyThatVanishesIsAnErrorAfterTheLastDraw) {
    // N = 49 and g = 7 pass the parameter checks, but g^a mod N is 0 for every a above 1.
    Bytes32 n{};
    n[0] = 49;
    // 7² is 49, so a larger exponent leaves 0. The zero top byte causes 511 redraws, and only the
    // last draw reaches PublicKey::from_le_bytes, which reports the zero.
    FixedRandom random(counting(0x01));
    auto r = challenge(random, 7, n);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "client public key: public key is zero");
    EXPECT_EQ(random.calls, kMaxDraws);
}

// Both sides derive the secret by different routes and libraries, so an arithmetic slip in either
// one shows up as a different K.
TEST(SrpCrossCheck, ClientAndGmpServerAgreeOnTheSharedSecret) {
    for (uint8_t seed : {0x11, 0x5A, 0xC3}) {
        const auto user = ns("crosscheck");
        const auto pass = ns("p4ss word");
        const Bytes32 salt = bytes32(seed);
        const Bytes32 verifier = password_verifier(user, pass, salt);
        // The cast wraps: 0x5A · 3 = 270 becomes 0x0E. The salt, this value and the client's
        // secret thus start from different bytes in each round.
        GmpServer server(verifier, bytes32(uint8_t(seed * 3)));
        // The verifier agrees with GMP's g^x.
        EXPECT_EQ(server.verifier_of(password_private_key(user, pass, salt)), verifier);

        FixedRandom random(counting(uint8_t(seed + 7)));
        auto c = SrpClientChallenge::create(user, pass, kGenerator, kLargeSafePrime,
                                            *PublicKey::from_le_bytes(server.public_key), salt, random);
        ASSERT_TRUE(c) << c.error().text();
        const Bytes32 s = server.shared_secret(c->client_public_key());
        // The client does not expose S, so the server's S is run through the same interleaving and
        // the session keys are compared.
        EXPECT_EQ(interleave_session_key(s), c->session_key()) << int(seed);
    }
}

TEST(SrpAccount, GeneratedSaltHasItsTopBitSetAndTheVerifierMatches) {
    // All scripted bytes are below 0x80, so a set top bit in salt[31] cannot have come straight
    // from the source.
    FixedRandom random({0x00, 0x01, 0x02});
    const auto user = ns("a");
    const auto pass = ns("b");
    for (int i = 0; i < 4; ++i) {
        const Account acc = generate_account(user, pass, random);
        EXPECT_GE(acc.salt[31], 0x80);
        EXPECT_EQ(acc.verifier, password_verifier(user, pass, acc.salt));
    }
    // Once more with the default system source, where only properties can be checked, not exact
    // values.
    const Account real = generate_account(user, pass);
    EXPECT_GE(real.salt[31], 0x80);
}

}  // namespace
}  // namespace quarnel_srp
