/*
 * Pins which strings and public keys are accepted, and the exact stored form or error text of
 * each. One string test checks upper-casing, the other runs a table of refused inputs; the key
 * test feeds little-endian bytes at and just below the modulus.
 */
#include <gtest/gtest.h>

#include "quarnel_srp/normalized_string.hpp"
#include "quarnel_srp/public_key.hpp"

namespace quarnel_srp {
namespace {

TEST(NormalizedString, UpperCasesOnlyLatinLetters) {
    auto s = NormalizedString::create("alice_99 {~}");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->view(), "ALICE_99 {~}");
}

// The explicit length 3 keeps the NUL inside the string, and the lone byte 0xFF, not valid UTF-8,
// is reported as U+FFFD.
TEST(NormalizedString, RefusesWithExactTexts) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "string must be 1..=16 bytes"},
        {std::string(17, 'a'), "string must be 1..=16 bytes"},
        // nine characters, eighteen bytes: the length is checked before any character
        {"ééééééééé", "string must be 1..=16 bytes"},
        {"a\tb", "character not allowed: '\\t'"},
        {"café", "character not allowed: 'é'"},
        {"a\x7f", "character not allowed: '\\u{7f}'"},
        {std::string("a\0b", 3), "character not allowed: '\\0'"},
        {"\x1b", "character not allowed: '\\u{1b}'"},
        {"\n", "character not allowed: '\\n'"},
        {"\xff", "character not allowed: '\xef\xbf\xbd'"},
    };
    for (const auto& c : cases) {
        auto s = NormalizedString::create(c.text);
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error().text(), c.error) << c.text;
    }
    // Sixteen bytes is the inclusive upper bound; seventeen is refused above.
    EXPECT_TRUE(NormalizedString::create(std::string(16, 'z')));
}

TEST(PublicKey, RefusesZeroAndTheModulus) {
    Bytes32 zero{};
    EXPECT_EQ(PublicKey::from_le_bytes(zero).error(), InvalidPublicKeyError::IsZero);
    EXPECT_EQ(to_text(InvalidPublicKeyError::IsZero), "public key is zero");
    EXPECT_EQ(PublicKey::from_le_bytes(kLargeSafePrime).error(), InvalidPublicKeyError::IsZeroModLargeSafePrime);
    EXPECT_EQ(to_text(InvalidPublicKeyError::IsZeroModLargeSafePrime), "public key is 0 mod N");
    Bytes32 almost = kLargeSafePrime;
    // N is an odd prime, so its lowest byte is not zero; clearing it leaves a nonzero value below
    // N.
    almost[0] = 0;
    ASSERT_TRUE(PublicKey::from_le_bytes(almost));
    EXPECT_EQ(PublicKey::from_le_bytes(almost)->bytes(), almost);
}

}  // namespace
}  // namespace quarnel_srp
