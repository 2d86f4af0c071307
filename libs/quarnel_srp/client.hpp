// The client's side of the logon server's SRP6 handshake: the challenge answer (A, K, M1) and the
// check of the server's proof M2.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "quarnel_srp/normalized_string.hpp"
#include "quarnel_srp/public_key.hpp"
#include "quarnel_srp/random.hpp"
#include "quarnel_srp/sha1.hpp"

namespace quarnel_srp {

// Draws of the private value before the last one is taken whatever its bytes look like.
inline constexpr int kMaxDraws = 512;

// A server whose parameters would make the arithmetic meaningless (or undefined) is refused here
// rather than trusted: the modulus must be odd and above 1 (the constant-time exponentiation needs
// an odd one), the generator at least 2 (and not 0 or 1 modulo N), and B must not vanish modulo the
// server's N. The generator test keeps a hostile server from passing the proof check without the
// account's verifier: with g ≡ 1 every password's verifier is 1 and A is 1, so a server that sends
// B = 4 makes the shared secret 1 and can compute K and a matching M2. B ≡ 0 is the abort every
// SRP-6 client makes on the server's key.
struct ChallengeError {
    enum class Kind { DegenerateModulus, DegenerateGenerator, ServerKeyZeroModN, InvalidClientKey };
    Kind kind = Kind::DegenerateModulus;
    uint8_t generator = 0;                                            // DegenerateGenerator
    InvalidPublicKeyError client_key = InvalidPublicKeyError::IsZero;  // InvalidClientKey

    [[nodiscard]] std::string text() const;
    bool operator==(const ChallengeError&) const = default;
};

struct MatchProofsError {
    Digest server_proof;    // as received
    Digest expected_proof;  // what the client computed

    // "server proof mismatch (wrong password?)"
    [[nodiscard]] static std::string text();
    bool operator==(const MatchProofsError&) const = default;
};

struct SrpClientSession {
    NormalizedString username;
    SessionKey session_key;
};

class SrpClientChallenge {
public:
    // `large_safe_prime` and `salt` are little-endian as the server sent them; `generator` is the
    // first byte of the server's generator. The password is wiped when this returns.
    static std::expected<SrpClientChallenge, ChallengeError> create(
        NormalizedString username, NormalizedString password, uint8_t generator, const Bytes32& large_safe_prime,
        const PublicKey& server_public_key, const Bytes32& salt, RandomSource& random = system_random());

    [[nodiscard]] const NormalizedString& username() const { return username_; }
    [[nodiscard]] const Bytes32& client_public_key() const { return client_public_key_; }
    [[nodiscard]] const SessionKey& session_key() const { return session_key_; }
    [[nodiscard]] const Digest& client_proof() const { return client_proof_; }
    // How many draws of the private value the challenge took (1 to kMaxDraws).
    [[nodiscard]] int draws() const { return draws_; }

    // Consumes the challenge: the session on a match, both proofs otherwise.
    std::expected<SrpClientSession, MatchProofsError> verify_server_proof(const Digest& server_proof) &&;

private:
    SrpClientChallenge(NormalizedString username, const Bytes32& a, const SessionKey& k, const Digest& m1, int draws)
        : username_(std::move(username)), client_public_key_(a), session_key_(k), client_proof_(m1), draws_(draws) {}

    NormalizedString username_;
    Bytes32 client_public_key_;
    SessionKey session_key_;
    Digest client_proof_;
    int draws_;
};

// The account-keeping side of the scheme (nothing in the client calls these).
Bytes32 password_verifier(const NormalizedString& username, const NormalizedString& password, const Bytes32& salt);
struct Account {
    Bytes32 salt;
    Bytes32 verifier;
};
Account generate_account(const NormalizedString& username, const NormalizedString& password,
                         RandomSource& random = system_random());

// x = SHA-1(salt ‖ SHA-1(U ‖ ":" ‖ P)), the private key of a password (read little-endian).
Digest password_private_key(const NormalizedString& username, const NormalizedString& password, const Bytes32& salt);

// The session key of a shared secret S: SHA-1 of the even bytes and of the odd bytes, interleaved.
SessionKey interleave_session_key(const Bytes32& s);

}  // namespace quarnel_srp
