/*
 * Enciphers and deciphers message headers with a chained byte cipher, and builds the login digest
 * that goes with it. Each half keeps a key index and the previous enciphered byte across calls, so
 * both ends must process the same bytes in the same order, though the grouping into calls does not
 * matter.
 */
#include "quarnel_srp/vanilla_header.hpp"

namespace quarnel_srp::vanilla_header {

namespace {
constexpr uint8_t kKeySize = 40;
std::array<uint8_t, 4> le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
}  // namespace

void EncrypterHalf::encrypt(std::span<uint8_t> header) {
    for (uint8_t& p : header) {
        // The sum wraps modulo 256; decrypt undoes it by subtracting first and then applying XOR.
        const uint8_t c = uint8_t((p ^ key_[index_]) + previous_);
        index_ = uint8_t((index_ + 1) % kKeySize);
        previous_ = c;
        p = c;
    }
}

std::array<uint8_t, 6> EncrypterHalf::encrypt_client_header(uint16_t size, uint32_t opcode) {
    std::array<uint8_t, 6> h = {uint8_t(size >> 8), uint8_t(size),         uint8_t(opcode),
                                uint8_t(opcode >> 8), uint8_t(opcode >> 16), uint8_t(opcode >> 24)};
    encrypt(h);
    return h;
}

void DecrypterHalf::decrypt(std::span<uint8_t> header) {
    for (uint8_t& c : header) {
        const uint8_t p = uint8_t(uint8_t(c - previous_) ^ key_[index_]);
        index_ = uint8_t((index_ + 1) % kKeySize);
        // The chain runs over enciphered bytes, so c is saved before the plain byte replaces it.
        previous_ = c;
        c = p;
    }
}

// The header is a by-value copy, so deciphering in place leaves the caller's bytes as received.
DecrypterHalf::ServerHeader DecrypterHalf::decrypt_server_header(std::array<uint8_t, 4> header) {
    decrypt(header);
    return {uint16_t((header[0] << 8) | header[1]), uint16_t(header[2] | (header[3] << 8))};
}

ProofSeed ProofSeed::random(RandomSource& source) {
    std::array<uint8_t, 4> b;
    source.fill(b);
    return ProofSeed(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

std::pair<Digest, ClientHeaderCrypto> ProofSeed::into_client_header_crypto(const NormalizedString& username,
                                                                           const SessionKey& session_key,
                                                                           uint32_t server_seed) && {
    static constexpr std::array<uint8_t, 4> zero{};
    const auto client = le32(value_);
    const auto server = le32(server_seed);
    // The order and widths of the parts define the digest; both seeds enter as four little-endian
    // bytes.
    const Digest proof = sha1({username.bytes(), zero, client, server, session_key});
    return {proof, ClientHeaderCrypto{EncrypterHalf(session_key), DecrypterHalf(session_key)}};
}

}  // namespace quarnel_srp::vanilla_header
