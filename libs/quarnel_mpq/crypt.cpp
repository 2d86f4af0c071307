/*
 * Builds a 1280-word table at compile time and uses it both to hash names and to decrypt runs of
 * 32-bit words. Hashing draws on the 256-entry row its type selects, decryption on the last row. A
 * Decryptor carries two seeds from word to word, so words must be fed in stored order.
 */
#include "quarnel_mpq/crypt.hpp"

#include <algorithm>

namespace quarnel_mpq {

namespace {

// The seed runs on through all entries, so the column-first fill order decides every value; the
// first entry's high half is 0x55C6.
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

// Folds ASCII case and slashes, so "a/b" hashes like "A\B"; bytes from 0x80 up pass unchanged.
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
    // Type 1 starts at entry 0x100; a type above 4 would index past the table.
    const uint32_t base = uint32_t(type) << 8;
    for (const char ch : name) {
        // The cast keeps a negative char from becoming a huge index.
        const uint32_t c = normalise(uint8_t(ch));
        seed1 = kCryptTable[base + c] ^ (seed1 + seed2);
        seed2 = c + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

namespace {

inline uint32_t decrypt_word(uint32_t word, uint32_t& seed1, uint32_t& seed2) {
    seed2 += kCryptTable[0x400 + (seed1 & 0xFF)];
    const uint32_t plain = word ^ (seed1 + seed2);
    seed1 = ((~seed1 << 21) + 0x11111111) | (seed1 >> 11);
    // The plain word feeds the next seed, so one wrong word garbles those after it.
    seed2 = plain + seed2 + (seed2 << 5) + 3;
    return plain;
}

}  // namespace

void decrypt_words(std::span<uint32_t> words, uint32_t key) { Decryptor(key).decrypt(words); }

void Decryptor::decrypt(std::span<uint32_t> words) {
    uint32_t seed1 = seed1_;
    uint32_t seed2 = seed2_;
    for (uint32_t& word : words) word = decrypt_word(word, seed1, seed2);
    // Saved so that a later call continues the run.
    seed1_ = seed1;
    seed2_ = seed2;
}

void Decryptor::decrypt_together(Decryptor& first, std::span<uint32_t> first_words, Decryptor& second,
                                 std::span<uint32_t> second_words) {
    const size_t both = std::min(first_words.size(), second_words.size());
    uint32_t a1 = first.seed1_, a2 = first.seed2_;
    uint32_t b1 = second.seed1_, b2 = second.seed2_;
    for (size_t i = 0; i < both; ++i) {
        first_words[i] = decrypt_word(first_words[i], a1, a2);
        second_words[i] = decrypt_word(second_words[i], b1, b2);
    }
    // Seeds go back before the tails: with 5 and 3 words, first.decrypt resumes at its fourth.
    first.seed1_ = a1;
    first.seed2_ = a2;
    second.seed1_ = b1;
    second.seed2_ = b2;
    first.decrypt(first_words.subspan(both));
    second.decrypt(second_words.subspan(both));
}

}  // namespace quarnel_mpq
