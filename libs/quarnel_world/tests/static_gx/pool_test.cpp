#include <gtest/gtest.h>

#include "quarnel_world/static_gx/pool.hpp"

namespace gx = quarnel_world::static_gx;

namespace {

gx::GxItemDraw draw(uint32_t start, uint32_t end, uint16_t slot_probe = 0, std::optional<uint16_t> group = {}) {
    gx::GxItemDraw d;
    d.index_start = start;
    d.index_end = end;
    d.probe_slot = slot_probe;
    d.group = group;
    return d;
}

}  // namespace

TEST(StaticGxRuns, MergeNeighboursAndSplitAtMasks) {
    std::vector<gx::GxItemDraw> items{draw(0, 3), draw(3, 6), draw(6, 9), draw(9, 12), draw(12, 15)};
    items[4].cutout = 1;
    const std::vector<uint16_t> slots{0, 1, 1, 1, 1};
    auto runs = gx::build_runs(items, slots, {});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1], (gx::GxRun{1, 3, 12, std::nullopt, 0, 0}));
    const std::vector<uint64_t> mask{1u << 2};
    runs = gx::build_runs(items, slots, mask);
    ASSERT_EQ(runs.size(), 4u);  // item 2 masked: items 1 and 3 no longer touch
    EXPECT_EQ(runs[1], (gx::GxRun{1, 3, 6, std::nullopt, 0, 0}));
    EXPECT_EQ(runs[2], (gx::GxRun{1, 9, 12, std::nullopt, 0, 0}));
    items[3].group = 2;
    EXPECT_EQ(gx::build_runs(items, slots, {}).size(), 4u);  // a group change splits
}

TEST(StaticGxRecords, LayerOrderColourAndFlags) {
    std::vector<gx::GxItemDraw> items{draw(0, 3, 5, 5), draw(3, 6, 0, 1)};
    items[0].batch_order = 7;
    items[0].sidn = {1, 2, 3};
    const std::vector<uint16_t> layers{4, 0};
    const std::vector<uint64_t> mask{2};
    auto rec = gx::item_records(items, layers, mask);
    EXPECT_EQ(rec[0], glm::uvec4(4, 7, 0x030201u, 10u));
    EXPECT_EQ(rec[1].w, 1u);
    EXPECT_TRUE(gx::apply_mask(rec, {}));
    EXPECT_EQ(rec[1].w, 0u);
    const std::vector<uint8_t> fog{0, 1, 0};
    gx::apply_fog(rec, items, fog);
    EXPECT_EQ(rec[0].w & gx::kRecInteriorFog, 0u);  // group 5 is past the list
    EXPECT_EQ(rec[1].w & gx::kRecInteriorFog, gx::kRecInteriorFog);
}

TEST(StaticGxPool, GrowthKeptLayersAndFallbacks) {
    gx::GxPoolLedger pool(2048);
    const gx::GxPoolKey key{7, 64, 64, 1, 7};
    for (uint32_t t = 0; t < 9; ++t) EXPECT_TRUE(pool.place(gx::TextureId{t}, key).fresh);
    ASSERT_EQ(pool.classes().size(), 2u);
    EXPECT_EQ(pool.classes()[0].capacity, 8u);
    EXPECT_EQ(pool.classes()[1].capacity, 32u);
    EXPECT_EQ(*pool.find(gx::TextureId{8}), (gx::GxLayer{1, 0}));

    // A texture keeps its layer for the life of the pool: asked for again it is where it was.
    const auto again = pool.place(gx::TextureId{3}, key);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.at, (gx::GxLayer{0, 3}));
    // A layer whose copy failed stays the texture's and is filled again the next time.
    const auto first = pool.place(gx::TextureId{100}, key);
    EXPECT_EQ(first.at, (gx::GxLayer{1, 1}));
    pool.unfilled(gx::TextureId{100});
    EXPECT_FALSE(pool.find(gx::TextureId{100}));
    const auto refilled = pool.place(gx::TextureId{100}, key);
    EXPECT_TRUE(refilled.fresh);
    EXPECT_EQ(refilled.at, first.at);
    EXPECT_EQ(pool.classes()[1].used, 2u);

    gx::GxPoolLedger small(8);
    for (uint32_t t = 0; t < 9; ++t) small.place(gx::TextureId{t}, key);
    EXPECT_EQ(small.classes()[1].capacity, 8u);

    using S = gx::GxPoolLedger::Source;
    EXPECT_FALSE(pool.resolve(gx::TextureId{500}, S::Loading, key, 1));
    const auto failed = pool.resolve(gx::TextureId{501}, S::Failed, key, 1);
    ASSERT_TRUE(failed);
    const auto untextured = pool.resolve(std::nullopt, S::Ready, key, 1);
    EXPECT_EQ(failed->at, untextured->at);
    EXPECT_EQ(untextured->at.layer, 0);
    EXPECT_EQ(pool.classes()[failed->at.cls].key, (gx::GxPoolKey{1, 1, 1, 1, 1}));
}

TEST(StaticGxPool, SmallMipsCopyTheirTrueSize) {
    EXPECT_EQ(gx::mip_copy_extent(64, 64, 0), glm::uvec2(64, 64));
    EXPECT_EQ(gx::mip_copy_extent(64, 64, 5), glm::uvec2(2, 2));
    EXPECT_EQ(gx::mip_copy_extent(64, 16, 6), glm::uvec2(1, 1));
    EXPECT_EQ(gx::mip_copy_extent(64, 16, 40), glm::uvec2(1, 1));
    EXPECT_EQ(gx::pool_class_bytes({7, 64, 64, 1, 7}, 8, 1), 64u * 64 * 8 / 2 * 4 / 3);
}

// A one-texel texture of the white layer's own key may reach the pool before any untextured item:
// the white layer must then be a layer of its own, not the texture's, nor written over it.
TEST(StaticGxPool, WhiteLayerNeverSharesATexturesLayer) {
    const gx::GxPoolKey white_key{1, 1, 1, 1, 1};
    gx::GxPoolLedger pool(2048);
    const auto tex = pool.place(gx::TextureId{1}, white_key);
    const auto white = pool.white(1);
    EXPECT_TRUE(white.fresh);
    EXPECT_NE(white.at, tex.at);
    EXPECT_EQ(pool.white(1).at, white.at);
    const auto later = pool.place(gx::TextureId{2}, white_key);
    EXPECT_NE(later.at, white.at);
    EXPECT_NE(later.at, tex.at);
}
