/*
 * Admits a 32-byte key only if it is neither zero nor the built-in N.
 */
#include "quarnel_srp/public_key.hpp"

#include <algorithm>

namespace quarnel_srp {

std::string_view to_text(InvalidPublicKeyError e) {
    return e == InvalidPublicKeyError::IsZero ? "public key is zero" : "public key is 0 mod N";
}

std::expected<PublicKey, InvalidPublicKeyError> PublicKey::from_le_bytes(std::span<const uint8_t, 32> bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }))
        return std::unexpected(InvalidPublicKeyError::IsZero);
    // The top byte of N is 0x89, so 2N needs 257 bits and comparing with N itself is enough. A
    // server may send a different N; SrpClientChallenge::create tests B against that one.
    if (std::equal(bytes.begin(), bytes.end(), kLargeSafePrime.begin()))
        return std::unexpected(InvalidPublicKeyError::IsZeroModLargeSafePrime);
    Bytes32 b;
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return PublicKey(b);
}

}  // namespace quarnel_srp
