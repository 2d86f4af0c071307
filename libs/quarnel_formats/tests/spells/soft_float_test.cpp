/*
 * Checks software float arithmetic whose last bit differs from ordinary rounded float math.
 * Addition, multiplication and integer conversion drop the bits that do not fit, quantize snaps to
 * steps of 1/128, and modify combines a flat and a percent change. Results are compared as bit
 * patterns, because a difference of one step or the sign of a zero is the point of the test.
 */
#include "quarnel_formats/spells/soft_float.hpp"

#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

namespace quarnel_formats::spells::soft_float {
namespace {

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
float f(uint32_t b) { return std::bit_cast<float>(b); }

struct Binary {
    uint32_t a, b, expected;
};

TEST(SoftFloat, AddTruncatesAndReturnsTheLargerOperandPastTheShiftLimit) {
    // Once the exponents are 24 apart the smaller operand is ignored. Below that limit its bits
    // are shifted into place and the excess is cut off.
    const Binary cases[] = {
        {0x3F800000, 0x3F800000, 0x40000000},  // 1 + 1 = 2
        {0x3F800000, 0xBF800000, 0x00000000},  // 1 + -1 = +0
        {0x4B800000, 0x3F800000, 0x4B800000},  // 2^24 + 1: exponents 24 apart
        {0x4B800000, 0x40400000, 0x4B800001},  // 2^24 + 3 = 16777219 drops its low bit: 16777218
        {0x3F800000, 0x33800000, 0x3F800000},  // 1 + 2^-24: 24 apart again
        {0x00000001, 0x40400000, 0x40400000},  // a subnormal counts as zero
        {0x40400000, 0x80000000, 0x40400000},  // so does -0
        {0x3F800000, 0xB4000000, 0x3F7FFFFE},  // 1 - 2^-23
        // 1 - (1 + 2^-23) × 2^-23: the shifted negative rounds toward minus infinity (2^24 - 3).
        {0x3F800000, 0xB4000001, 0x3F7FFFFD},
        {0xC0000000, 0x3F800000, 0xBF800000},  // -2 + 1 = -1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits(add_f32(f(c.a), f(c.b))), c.expected) << std::hex << c.a << " + " << c.b;
        // Swapping the operands must give the same bits, so the code has to order them by size and
        // not by position.
        EXPECT_EQ(bits(add_f32(f(c.b), f(c.a))), c.expected) << std::hex << c.b << " + " << c.a;
    }
}

TEST(SoftFloat, MultiplyTruncatesTowardZero) {
    const Binary cases[] = {
        {0x3DCCCCCD, 0x40400000, 0x3E999999},  // 0.1 × 3 = 0.29999998, one step below 0.3
        {0x40000000, 0x3DCCCCCD, 0x3E4CCCCD},  // 2 × x is exact
        {0x40000000, 0x7EFFFFFF, 0x7F7FFFFF},
        {0xC0000000, 0x40400000, 0xC0C00000},  // -2 × 3 = -6
        {0x00000000, 0x40400000, 0x00000000},
        {0x1F800000, 0x1F800000, 0x00000000},  // exponent fields summing below 128 underflow to +0
        {0x3F800001, 0x3F800001, 0x3F800002},  // (1 + 2^-23)^2 drops its 2^-46 term
        {0x00400001, 0x7E400000, 0x00000000},  // a subnormal counts as zero, whatever the other exponent
        {0xC0400000, 0x80000003, 0x00000000},  // ... and gives +0, not a signed zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits(mul_f32(f(c.a), f(c.b))), c.expected) << std::hex << c.a << " × " << c.b;
    }
}

TEST(SoftFloat, IntegerConversionDropsLowBits) {
    EXPECT_EQ(bits(from_i32(0)), 0x00000000u);
    EXPECT_EQ(bits(from_i32(-5)), bits(-5.0f));
    // 2^24 + 1 needs 25 bits and a float holds 24, so the lowest bit is cut off.
    EXPECT_EQ(from_i32(16777217), 16777216.0f);
    EXPECT_EQ(from_i32(16777219), 16777218.0f);
    // The magnitude 2^31 does not fit in int32_t, so negating the input as a signed value would
    // overflow.
    EXPECT_EQ(from_i32(INT32_MIN), -2147483648.0f);
    EXPECT_EQ(from_i32(INT32_MAX), 2147483520.0f);  // the round-to-nearest answer would be 2^31
    // Only the top 24 bits are kept: 0xFFFFFF00 is 4294967040.
    EXPECT_EQ(from_u32(0xFFFFFFFFu), 4294967040.0f);
}

TEST(SoftFloat, QuantizeToMultiplesOf128th) {
    // The value is multiplied by 128 and rounded to a whole number, with halves going up: 0.3
    // gives 38.4, then 38, and 38 / 128 = 0.296875. For 1/256 the half goes up to 1, while for
    // -1/256 it goes up to 0, which must be +0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {bits(0.3f), bits(0.296875f)},
        {bits(1.0f / 256), bits(1.0f / 128)},
        {bits(-1.0f / 256), 0x00000000},
        {bits(0.0f), 0x00000000},
        {0x42DBFFFF, bits(110.0f)},  // 109.99999 → 110
        {bits(-0.3f), bits(-0.296875f)},
        {bits(-2.0f), bits(-2.0f)},
        {bits(40000.0f), bits(40000.0f)},  // y ≥ 2^22: no half added
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(bits(quantize(f(in))), out) << std::hex << in;
    }
}

TEST(SoftFloat, ModifyAppliesFlatThenPercent) {
    // This is 109.99999, one step below 110, because the percent step truncates.
    EXPECT_EQ(bits(modify(100.0f, 0, 110)), 0x42DBFFFFu);
    // The flat 5 is added before the percent, and even 100 percent costs the last bit: the result
    // is one step below 105. Calling modify with neutral values is therefore not the same as
    // skipping it.
    EXPECT_EQ(bits(modify(100.0f, 5, 100)), 0x42D1FFFFu);
    EXPECT_EQ(bits(modify(123.0f, 7, 0)), 0x00000000u);
}

}  // namespace
}  // namespace quarnel_formats::spells::soft_float
