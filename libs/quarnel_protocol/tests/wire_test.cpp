/*
 * Checks the byte-level readers and writers against literal byte arrays, so the expected wire
 * layout is spelled out here and not computed by the code under test. The read tests put a
 * ReadCursor over a buffer and check both the value and how many bytes are left, because later
 * reads depend on where a failed or finished one stops. The packed guid test also writes random
 * values and reads them back.
 */
#include <gtest/gtest.h>

#include <random>

#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::wire {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Wire, ShortReadsFailAndConsumeTheRest) {
    // Four bytes are wanted and three are there. The failed read still uses up the three, so the
    // one-byte read after it fails too.
    const Bytes three = {1, 2, 3};
    ReadCursor c(three);
    auto r = read_u32_le(c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "failed to fill whole buffer");
    EXPECT_EQ(c.remaining(), 0u);
    EXPECT_FALSE(read_u8(c));

    // A vector takes 12 bytes: x and y fit in the first eight, z finds three.
    const Bytes eleven(11, 0x41);
    ReadCursor v(eleven);
    EXPECT_FALSE(Vector3d::read(v));
    EXPECT_TRUE(v.at_end());
}

TEST(Wire, FixedWidthValuesAreLittleEndian) {
    // In order: eight bytes of u64, four of i32, four of float, twelve of vector and one last
    // byte, 29 in all.
    const Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                     0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0xAB};
    ReadCursor c(b);
    EXPECT_EQ(*read_u64_le(c), 0x0807060504030201u);
    EXPECT_EQ(*read_i32_le(c), -1);
    EXPECT_EQ(*read_f32_le(c), 1.0f);
    EXPECT_EQ(*Vector3d::read(c), (Vector3d{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(*read_u8(c), 0xAB);
    EXPECT_TRUE(c.at_end());
    const Bytes two = {0x34, 0x12};
    ReadCursor d(two);
    EXPECT_EQ(*read_u16_le(d), 0x1234);
}

TEST(Wire, CStrings) {
    struct Case {
        Bytes in;
        // No value means the terminator is missing, which fails and leaves nothing to read.
        std::optional<std::string> out;
        size_t left;
    } cases[] = {
        {{0x00}, "", 0},
        {{0x61, 0x62, 0x63}, std::nullopt, 0},
        {{0xC3, 0x28, 0x00}, "\xEF\xBF\xBD(", 0},
        {{0x68, 0x69, 0x00, 0x7A}, "hi", 1},
        {{0xC3, 0xA9, 0x00}, "\xC3\xA9", 0},
        // maximal subparts: a truncated 3-byte sequence is one replacement, a stray continuation one each
        {{0xE2, 0x82, 0x41, 0x80, 0x80, 0x00}, "\xEF\xBF\xBD" "A\xEF\xBF\xBD\xEF\xBF\xBD", 0},
        // surrogates and overlong forms are ill-formed byte by byte
        {{0xED, 0xA0, 0x80, 0x00}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 0},
        {{0xC0, 0xAF, 0x00}, "\xEF\xBF\xBD\xEF\xBF\xBD", 0},
        {{0xF0, 0x9F, 0x98, 0x00}, "\xEF\xBF\xBD", 0},
    };
    for (const auto& c : cases) {
        ReadCursor cur(c.in);
        auto r = read_cstring(cur);
        EXPECT_EQ(r.has_value(), c.out.has_value());
        if (r && c.out) {
            EXPECT_EQ(*r, *c.out);
        }
        EXPECT_EQ(cur.remaining(), c.left);
    }
}

TEST(Wire, PackedGuids) {
    struct Case {
        Bytes in;
        // The first byte is a mask: bit i says that byte i of the guid follows. 0x81 has bits 0
        // and 7, so 0x05 is the lowest byte and 0x07 the highest.
        std::optional<uint64_t> guid;
        size_t left;
    } cases[] = {
        {{0x00}, 0, 0},
        {{0x81, 0x05, 0x07}, 0x0700000000000005u, 0},
        {{0xFF, 1, 2, 3}, std::nullopt, 0},
        {{}, std::nullopt, 0},
        {{0x01, 0x00, 0x99}, 0, 1},  // a set bit with a zero byte is accepted
    };
    for (const auto& c : cases) {
        ReadCursor cur(c.in);
        auto r = read_packed_guid(cur);
        EXPECT_EQ(r.has_value(), c.guid.has_value());
        if (r && c.guid) {
            EXPECT_EQ(*r, *c.guid);
        }
        EXPECT_EQ(cur.remaining(), c.left);
    }

    struct Write {
        uint64_t guid;
        Bytes out;
    } writes[] = {
        {0, {0x00}},
        {0x0000000100000002u, {0x11, 0x02, 0x01}},
        {0xF130001234000001u, {0xD9, 0x01, 0x34, 0x12, 0x30, 0xF1}},
    };
    for (const auto& w : writes) {
        Bytes out;
        write_packed_guid(w.guid, out);
        EXPECT_EQ(out, w.out);
    }

    // The fixed seed gives the same guids on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        uint64_t g = rng();
        g &= rng() | rng();  // plenty of zero bytes
        // Clears bytes 1, 3, 4 and 6, leaving at most four to write.
        if (i % 3 == 0) g &= 0xFF00FF0000FF00FFu;
        Bytes out;
        write_packed_guid(g, out);
        ReadCursor cur(out);
        ASSERT_EQ(*read_packed_guid(cur), g);
        ASSERT_TRUE(cur.at_end());
    }
}

TEST(Wire, CapacityHintAndWrittenForms) {
    // The result is the smaller of the count and the cap.
    EXPECT_EQ(capacity_hint(uint8_t(200), 64), 64u);
    EXPECT_EQ(capacity_hint(uint32_t(3), 65535), 3u);
    EXPECT_EQ(capacity_hint(uint16_t(65535), 100000), 65535u);
    EXPECT_EQ(capacity_hint(size_t(-1), 10), 10u);

    Bytes out;
    write_u8(out, 1);
    write_u16_le(out, 0x0302);
    write_u32_le(out, 0x07060504);
    write_i32_le(out, -2);
    write_u64_le(out, 0x0F0E0D0C0B0A0908u);
    write_vector3d(out, {1.0f, 0.0f, -2.0f});
    write_cstring(out, "ok");
    const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 0xFE, 0xFF, 0xFF, 0xFF, 8, 9, 10, 11, 12, 13, 14, 15,
                            0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 'o', 'k', 0};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace quarnel_protocol::wire
