// The archive format's table cipher and name hash: one 1280-word crypt table, a string hash of
// three types (probe start, name check A, name check B, plus the key type 3) and the block cipher
// that the hash and block tables are stored under.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quarnel_mpq {

enum class HashType : uint32_t { TableOffset = 0, NameA = 1, NameB = 2, FileKey = 3 };

// Keys of the two tables: the type-3 hashes of "(hash table)" and "(block table)".
inline constexpr uint32_t kHashTableKey = 0xC3AF3770;
inline constexpr uint32_t kBlockTableKey = 0xEC83B3A3;

const std::array<uint32_t, 0x500>& crypt_table();

// The format's string hash over the name normalised as the archive stores it: '/' becomes '\' and
// ASCII a-z are upper-cased; every other byte (non-ASCII included) is hashed as it is.
uint32_t hash_name(std::string_view name, HashType type);

// Decrypts little-endian words in place.
void decrypt_words(std::span<uint32_t> words, uint32_t key);

// The cipher's running state, so that one table can be decrypted a run of words at a time: runs
// passed in order decrypt exactly as the whole table would.
class Decryptor {
public:
    explicit Decryptor(uint32_t key) : seed1_(key) {}
    void decrypt(std::span<uint32_t> words);

    // Decrypts a run of each of two tables at once. Each word waits on the one before it, so one
    // table leaves most of the core idle; two independent chains side by side fill it.
    static void decrypt_together(Decryptor& first, std::span<uint32_t> first_words, Decryptor& second,
                                 std::span<uint32_t> second_words);

private:
    uint32_t seed1_;
    uint32_t seed2_ = 0xEEEEEEEE;
};

}  // namespace quarnel_mpq
