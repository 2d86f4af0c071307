/*
 * Checks the little-endian reader and its helpers at the edges of their input, where a claimed
 * count, size or offset reaches past the bytes at hand. The reads in a test share one cursor and
 * build on each other's position, so their order matters.
 */
#include "quarnel_bytes/cursor.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using quarnel_bytes::capped;
using quarnel_bytes::Cursor;

TEST(Capped, BoundsClaimedCountByBytesLeft) {
    struct Case { uint64_t count, size, left, want; } cases[] = {
        {10, 4, 100, 10},
        {10, 4, 39, 9},
        {std::numeric_limits<uint64_t>::max(), 16, 64, 4},
        {7, 0, 3, 3},  // element size 0 counts as 1
        {5, 8, 0, 0},
    };
    // For 39 bytes left and 4-byte elements, 39 / 4 leaves room for 9 whole ones, so a claim of 10
    // is cut to 9.
    for (const auto& c : cases) EXPECT_EQ(capped(c.count, c.size, c.left), c.want) << c.count << "/" << c.size;
}

TEST(Cursor, ReadsLittleEndianAndRefusesPastTheEnd) {
    const std::vector<uint8_t> data{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 'a', 'b', 0, 0xff};
    Cursor c(data);
    EXPECT_EQ(c.u16(), 0x0201);
    EXPECT_EQ(c.u32(), 0x06050403u);
    EXPECT_EQ(c.u16(), 0x0807);
    EXPECT_EQ(c.cstring(), "ab");
    EXPECT_EQ(c.remaining(), 1u);
    EXPECT_FALSE(c.u16());          // one byte left: refused,
    EXPECT_EQ(c.position(), 11u);   // position unchanged
    EXPECT_EQ(c.i8(), -1);
    EXPECT_TRUE(c.at_end());
    EXPECT_FALSE(c.u8());
    EXPECT_FALSE(c.skip(1));
    EXPECT_FALSE(c.seek(13));
    EXPECT_TRUE(c.seek(12));
}

TEST(Cursor, UnterminatedStringAndHugeOffsetsAreRefused) {
    const std::vector<uint8_t> data{'a', 'b'};
    Cursor c(data);
    EXPECT_FALSE(c.cstring());
    EXPECT_EQ(c.position(), 0u);
    // Added in 64 bits, this offset plus 4 wraps round to 2, which is exactly the data's size, so
    // a bounds check on the plain sum would let it pass.
    EXPECT_FALSE(quarnel_bytes::u32_at(data, std::numeric_limits<uint64_t>::max() - 1));
    EXPECT_FALSE(quarnel_bytes::slice(data, 1, std::numeric_limits<uint64_t>::max()));
    EXPECT_TRUE(quarnel_bytes::slice(data, 2, 0));
}

}  // namespace
