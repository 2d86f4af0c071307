/*
 * Covers the three places the decimal point can fall: before the digits, among them and after
 * them, along with signed zero and the infinities, which have no exponent to move.
 */
#include "quarnel_bytes/positional.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PositionalDigits, ShortestDigitsWithoutExponent) {
    EXPECT_EQ(quarnel_bytes::positional_digits(0.1), "0.1");
    EXPECT_EQ(quarnel_bytes::positional_digits(1234.5), "1234.5");
    EXPECT_EQ(quarnel_bytes::positional_digits(1e-7), "0.0000001");
    EXPECT_EQ(quarnel_bytes::positional_digits(1e20), "100000000000000000000");
    // Digits 25 with exponent -3 put the point at -2, so two zeros follow "0." before the digits.
    EXPECT_EQ(quarnel_bytes::positional_digits(-2.5e-3), "-0.0025");
    EXPECT_EQ(quarnel_bytes::positional_digits(-0.0), "-0");
    // A float keeps its own shortest digits, not those of its exact binary value.
    EXPECT_EQ(quarnel_bytes::positional_digits(3e20f), "300000000000000000000");
    EXPECT_EQ(quarnel_bytes::positional_digits(0.1f), "0.1");
    EXPECT_EQ(quarnel_bytes::positional_digits(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(quarnel_bytes::positional_digits(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
