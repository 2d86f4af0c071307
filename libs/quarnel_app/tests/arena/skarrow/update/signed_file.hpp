// Update files signed with a key of the tests' own (a fixed seed), and that key's public half to
// hand to the check in place of the built-in one.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarnel_app/arena/skarrow/update/common.hpp"

namespace update_test {

struct TestKey {
    quarnel_app::skarrow::update::PublicKey pub{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
};

// The key pair grown from `seed`.
inline TestKey key_from_seed(const std::array<uint8_t, crypto_sign_SEEDBYTES>& seed) {
    [[maybe_unused]] const int ready = sodium_init();
    TestKey k;
    crypto_sign_seed_keypair(k.pub.data(), k.secret.data(), seed.data());
    return k;
}

inline const TestKey& test_key() {
    static const TestKey key = [] {
        std::array<uint8_t, crypto_sign_SEEDBYTES> seed{};
        for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(0x51 + 3 * i);
        return key_from_seed(seed);
    }();
    return key;
}

inline std::string hex(const uint8_t* bytes, size_t n) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// The signature line "ed25519 <128 hex digits>" over `body`, byte for byte.
inline std::string signature_line(std::string_view body, const TestKey& key = test_key()) {
    std::array<uint8_t, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                         key.secret.data());
    return "ed25519 " + hex(sig.data(), sig.size());
}

// `body` (each line ending in a line feed) followed by its signature line and a final line feed.
inline std::string signed_file(std::string_view body, const TestKey& key = test_key()) {
    return std::string(body) + signature_line(body, key) + "\n";
}

// A well-formed body for `version`, `commit` and one artifact row.
inline std::string update_body(std::string_view version, std::string_view commit, std::string_view artifact_row,
                               std::string_view bundle = quarnel_app::skarrow::update::APP_IDENTIFIER) {
    return "tovrin-update 1\nname Kelvane\nbundle " + std::string(bundle) + "\nversion " + std::string(version) +
           "\ncommit " + std::string(commit) + "\n" + std::string(artifact_row) + "\n";
}

}  // namespace update_test
