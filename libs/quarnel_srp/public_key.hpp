// The protocol's built-in SRP6 constants and the server public key as the client accepts it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace quarnel_srp {

using Bytes32 = std::array<uint8_t, 32>;
using SessionKey = std::array<uint8_t, 40>;

// The 256-bit large safe prime N, little-endian (most significant byte last).
inline constexpr Bytes32 kLargeSafePrime = {
    0xB7, 0x9B, 0x3E, 0x2A, 0x87, 0x82, 0x3C, 0xAB, 0x8F, 0x5E, 0xBF, 0xBF, 0x8E, 0xB1, 0x01, 0x08,
    0x53, 0x50, 0x06, 0x29, 0x8B, 0x5B, 0xAD, 0xBD, 0x5B, 0x53, 0xE1, 0x89, 0x5E, 0x64, 0x4B, 0x89};
inline constexpr uint8_t kGenerator = 7;
inline constexpr uint8_t kMultiplier = 3;

enum class InvalidPublicKeyError { IsZero, IsZeroModLargeSafePrime };

// "public key is zero" / "public key is 0 mod N"
std::string_view to_text(InvalidPublicKeyError e);

class PublicKey {
public:
    // Refuses zero and the built-in N itself (the only other multiple of N that fits 32 bytes).
    static std::expected<PublicKey, InvalidPublicKeyError> from_le_bytes(std::span<const uint8_t, 32> bytes);

    [[nodiscard]] const Bytes32& bytes() const { return bytes_; }
    bool operator==(const PublicKey&) const = default;

private:
    explicit PublicKey(const Bytes32& b) : bytes_(b) {}
    Bytes32 bytes_;
};

}  // namespace quarnel_srp
