// Truncations and bit flips of valid textures of every kind, with a fixed seed: every outcome must
// be a clean error or a texture whose levels have the sizes they claim.
#include <random>

#include <gtest/gtest.h>

#include "quarnel_blp/decode.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/blp_writer.hpp"

namespace quarnel_blp {
namespace {

using quarnel_fixtures::BlpWriter;

std::vector<std::vector<uint8_t>> samples() {
    const auto d1 = quarnel_fixtures::dxt1_block(0x1234, 0x4321, 0x1B1B1B1B);
    const auto d5 = quarnel_fixtures::dxt5_block(200, 10, 0x123456789ABCull, 0xF800, 0x07E0, 0xE4E4E4E4);
    const auto d3 = quarnel_fixtures::dxt3_block(0xFEDCBA9876543210ull, 0x07E0, 0xF800, 0x4E4E4E4E);
    return {
        BlpWriter::palettised(8, 4, 4, true).bytes(),
        BlpWriter::palettised(5, 3, 1, true).bytes(),
        BlpWriter::palettised(4, 4, 8, false).bytes(),
        BlpWriter::raw_bgra(8, 8, true).bytes(),
        BlpWriter::dxt(0, 8, 8, true, {d1.begin(), d1.end()}).bytes(),
        BlpWriter::dxt(1, 12, 4, true, {d3.begin(), d3.end()}).bytes(),
        BlpWriter::dxt(7, 8, 16, true, {d5.begin(), d5.end()}).bytes(),
    };
}

// Runs both decoders on the same bytes and holds them to each other: both must succeed, or both
// must fail with the same error. A fatal assertion leaves only this function, so the calling loops
// go on to the next input.
void exercise(const std::vector<uint8_t>& bytes) {
    quarnel_fixtures::AllocationBudget budget(bytes.size());
    auto d = decode(bytes);
    auto n = decode_native(bytes);
    ASSERT_EQ(bool(d), bool(n));
    if (!d) {
        EXPECT_EQ(d.error(), n.error());
        return;
    }
    ASSERT_EQ(d->levels.size(), n->levels.size());
    ASSERT_GE(d->levels.size(), 1u);
    ASSERT_LE(d->levels.size(), 16u);
    for (size_t i = 0; i < d->levels.size(); ++i) {
        const auto& l = d->levels[i];
        // The product is formed in 64 bits, so a mutated width and height cannot wrap at 32 bits
        // to a small size that happens to match.
        ASSERT_EQ(l.pixels.size(), uint64_t(l.width) * l.height * 4);
        const auto& m = n->levels[i];
        if (n->format == BlockFormat::Rgba8) {
            ASSERT_EQ(m.data, l.pixels);
        } else {
            ASSERT_EQ(m.data.size(), dxt_expected_size(n->format, m.width, m.height));
            // The native blocks, expanded here level by level, must give the same pixels that
            // decode produced.
            ASSERT_EQ(decode_level(n->format, m.width, m.height, m.data), l.pixels);
        }
    }
}

TEST(BlpMutation, EveryTruncation) {
    for (const auto& good : samples()) {
        // Runs from the empty input up to and including the whole file.
        for (size_t len = 0; len <= good.size(); ++len) exercise({good.begin(), good.begin() + len});
    }
}

TEST(BlpMutation, RandomBitFlips) {
    // One generator runs through all the samples, so adding or reordering a sample changes the
    // mutations of those after it.
    std::mt19937 rng(0xB1B2u);
    for (const auto& good : samples()) {
        for (int i = 0; i < 1500; ++i) {
            auto bytes = good;
            const int flips = 1 + int(rng() % 3);
            for (int f = 0; f < flips; ++f) {
                // Most flips land in the header (sizes, kinds, the level table), the rest anywhere.
                const size_t at = (rng() % 4 != 0) ? rng() % 148 : rng() % bytes.size();
                // Positions below 148 are not checked against the size, so each sample needs at
                // least 148 bytes. Two flips may hit the same bit and cancel out.
                bytes[at] ^= uint8_t(1u << (rng() % 8));
            }
            exercise(bytes);
        }
    }
}

}  // namespace
}  // namespace quarnel_blp
