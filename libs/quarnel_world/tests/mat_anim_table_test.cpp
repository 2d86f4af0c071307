// The material animation table: slot hand-out and return, change-only writes, the copy-on-write
// rows and the upload keyed on version and mirror count.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_world/mat_anim_table.hpp"

namespace {

using namespace quarnel_world::mat_anim_table;

struct Recorder final : quarnel_world::rig_palette::PaletteBuffer {
    std::vector<std::pair<size_t, size_t>> writes;
    void write(size_t offset, std::span<const std::byte> b) override { writes.emplace_back(offset, b.size()); }
};

TEST(MatAnimTable, SlotsInOrderReusedLastFreedFirstUntilFull) {
    MatAnimTable t;
    EXPECT_EQ(t.take_slot(), 1);
    EXPECT_EQ(t.take_slot(), 2);
    EXPECT_EQ(t.take_slot(), 3);
    t.set(2, Row(1, 2, 3, 4));
    EXPECT_TRUE(t.free(2));
    EXPECT_EQ(t.row(2), Row(0.0f));  // a freed slot reads as no animation
    EXPECT_EQ(t.take_slot(), 2);
    for (int i = 4; i < 2048; ++i) ASSERT_TRUE(t.take_slot());
    EXPECT_FALSE(t.take_slot());
}

TEST(MatAnimTable, FreeingASlotNotHeldIsRefused) {
    MatAnimTable t;
    const auto s = *t.take_slot();
    EXPECT_TRUE(t.free(s));
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(t.free(s)), "freed while not held");
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(t.free(77)), "freed while not held");
    EXPECT_EQ(t.free_slots, (std::vector<uint16_t>{s}));  // on the stack once: one owner at a time
}

TEST(MatAnimTable, OnlyChangingWritesCountAndSharedRowsAreCopied) {
    MatAnimTable t;
    t.set(0, Row(1));
    t.set(2048, Row(1));
    EXPECT_EQ(t.version, 0u);
    t.set(5, Row(1, 0, 0, 0));
    t.set(5, Row(1, 0, 0, 0));
    EXPECT_EQ(t.version, 1u);
    t.set(6, Row(NAN, 0, 0, 0));
    t.set(6, Row(NAN, 0, 0, 0));
    EXPECT_EQ(t.version, 3u);  // NaN never equals
    const auto held_by_render = t.rows;
    t.set(5, Row(2, 0, 0, 0));
    EXPECT_NE(t.rows, held_by_render);
    EXPECT_EQ((*held_by_render)[5].x, 1.0f);
}

TEST(MatAnimTable, UploadKeyedOnVersionAndMirrorCount) {
    MatAnimTable t;
    MatAnimMirrors mirrors;
    Recorder shared;
    std::optional<uint64_t> key;
    EXPECT_TRUE(upload_mat_anim(t, nullptr, nullptr, key));  // nothing to write to: the key is still kept
    EXPECT_FALSE(upload_mat_anim(t, nullptr, &shared, key));
    EXPECT_TRUE(shared.writes.empty());
    auto pane = std::make_shared<Recorder>();
    mirrors.buffers["pane"] = pane;
    EXPECT_TRUE(upload_mat_anim(t, &mirrors, &shared, key));  // a new mirror alone causes an upload
    EXPECT_EQ(shared.writes, (std::vector<std::pair<size_t, size_t>>{{975'184, 32'768}}));
    EXPECT_EQ(pane->writes.size(), 1u);
    t.set(1, Row(1));
    EXPECT_TRUE(upload_mat_anim(t, &mirrors, &shared, key));
    EXPECT_FALSE(upload_mat_anim(t, &mirrors, &shared, key));
}

}  // namespace
