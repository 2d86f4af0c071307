#include "quarnel_mpq/crypt.hpp"

namespace quarnel_mpq {

namespace {

constexpr std::array<uint32_t, 0x500> make_crypt_table() {
    std::array<uint32_t, 0x500> table{};
    uint32_t seed = 0x00100001;
    for (uint32_t index1 = 0; index1 < 0x100; ++index1) {
        for (uint32_t i = 0, index2 = index1; i < 5; ++i, index2 += 0x100) {
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t high = (seed & 0xFFFF) << 16;
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t low = seed & 0xFFFF;
            table[index2] = high | low;
        }
    }
    return table;
}

constexpr std::array<uint32_t, 0x500> kCryptTable = make_crypt_table();

constexpr uint8_t normalise(uint8_t c) {
    if (c == '/') return '\\';
    if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
    return c;
}

}  // namespace

const std::array<uint32_t, 0x500>& crypt_table() { return kCryptTable; }

uint32_t hash_name(std::string_view name, HashType type) {
    uint32_t seed1 = 0x7FED7FED;
    uint32_t seed2 = 0xEEEEEEEE;
    const uint32_t base = uint32_t(type) << 8;
    for (const char ch : name) {
        const uint32_t c = normalise(uint8_t(ch));
        seed1 = kCryptTable[base + c] ^ (seed1 + seed2);
        seed2 = c + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

void decrypt_words(std::span<uint32_t> words, uint32_t key) { Decryptor(key).decrypt(words); }

void Decryptor::decrypt(std::span<uint32_t> words) {
    uint32_t seed1 = seed1_;
    uint32_t seed2 = seed2_;
    for (uint32_t& word : words) {
        seed2 += kCryptTable[0x400 + (seed1 & 0xFF)];
        const uint32_t plain = word ^ (seed1 + seed2);
        seed1 = ((~seed1 << 21) + 0x11111111) | (seed1 >> 11);
        seed2 = plain + seed2 + (seed2 << 5) + 3;
        word = plain;
    }
    seed1_ = seed1;
    seed2_ = seed2;
}

}  // namespace quarnel_mpq
