// What the world connection needs from the session key: the client seed, the digest that proves
// knowledge of the key in the authentication message, and the header cipher that scrambles every
// message header (never a body) once the client has authenticated.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "quarnel_srp/normalized_string.hpp"
#include "quarnel_srp/public_key.hpp"
#include "quarnel_srp/random.hpp"
#include "quarnel_srp/sha1.hpp"

namespace quarnel_srp::vanilla_header {

// One direction of the cipher. The state runs on across headers for the life of the connection:
// the key index walks the 40 key bytes over the whole byte stream of its direction.
class EncrypterHalf {
public:
    explicit EncrypterHalf(const SessionKey& key) : key_(key) {}

    void encrypt(std::span<uint8_t> header);
    // The 6-byte client header (size u16 big-endian, opcode u32 little-endian), enciphered.
    std::array<uint8_t, 6> encrypt_client_header(uint16_t size, uint32_t opcode);

    [[nodiscard]] uint8_t index() const { return index_; }
    [[nodiscard]] uint8_t previous() const { return previous_; }

private:
    SessionKey key_;
    uint8_t index_ = 0;
    uint8_t previous_ = 0;  // the last byte this half put on the wire
};

class DecrypterHalf {
public:
    explicit DecrypterHalf(const SessionKey& key) : key_(key) {}

    void decrypt(std::span<uint8_t> header);
    struct ServerHeader {
        uint16_t size;    // bytes 0–1, big-endian
        uint16_t opcode;  // bytes 2–3, little-endian
    };
    ServerHeader decrypt_server_header(std::array<uint8_t, 4> header);

    [[nodiscard]] uint8_t index() const { return index_; }
    [[nodiscard]] uint8_t previous() const { return previous_; }

private:
    SessionKey key_;
    uint8_t index_ = 0;
    uint8_t previous_ = 0;  // the last enciphered byte this half received
};

struct ClientHeaderCrypto {
    EncrypterHalf encrypter;
    DecrypterHalf decrypter;
};

class ProofSeed {
public:
    // 32 bits from the random source.
    static ProofSeed random(RandomSource& source = system_random());
    explicit ProofSeed(uint32_t value) : value_(value) {}

    [[nodiscard]] uint32_t value() const { return value_; }

    // The authentication digest SHA-1(U ‖ 0u32 ‖ client seed ‖ server seed ‖ K) and the two
    // cipher halves, both starting from the session key.
    std::pair<Digest, ClientHeaderCrypto> into_client_header_crypto(const NormalizedString& username,
                                                                    const SessionKey& session_key,
                                                                    uint32_t server_seed) &&;

private:
    uint32_t value_;
};

}  // namespace quarnel_srp::vanilla_header
