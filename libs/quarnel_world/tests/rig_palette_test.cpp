// The skinning palette: slot and block allocation, freeing and merging, the slot cap, origins and
// writers, copy-on-write against the render world's copy, publication, block merging and the
// upload into the shared buffer and the mirrors.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

using namespace quarnel_world::rig_palette;
using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

RigSkin alloc(RigPalettes& p, uint32_t n) {
    auto s = RigSkin::allocate_bones(p, n, {});
    EXPECT_TRUE(s.has_value()) << n;
    return s.value_or(RigSkin{});
}

TEST(RigPalettes, FirstFitSlotsLastInFirstOutAndMerging) {
    RigPalettes p;
    auto a = alloc(p, 10), b = alloc(p, 10), c = alloc(p, 10);
    EXPECT_EQ(a.slot, 1);
    EXPECT_EQ(a.base, 0u);
    EXPECT_EQ(b.slot, 2);
    EXPECT_EQ(b.base, 10u);
    EXPECT_EQ(p.live_bones, 30u);
    p.free(b.slot);
    p.free(a.slot);
    EXPECT_EQ(p.free_ranges, (Ranges{{0, 20}, {30, kBones - 30}}));
    auto d = alloc(p, 15);  // two 10-bone holes cannot hold it... but the merged 20 can
    EXPECT_EQ(d.slot, 1);   // the last freed slot first
    EXPECT_EQ(d.base, 0u);
    auto e = alloc(p, 5);
    EXPECT_EQ(e.slot, 2);
    EXPECT_EQ(e.base, 15u);
    p.free(d.slot);
    p.free(e.slot);
    p.free(c.slot);  // the hole between two free blocks merges with both
    EXPECT_EQ(p.free_ranges, (Ranges{{0, kBones}}));
    EXPECT_EQ(p.live_bones, 0u);
    EXPECT_EQ(p.peak_bones, 30u);
    p.free(c.slot);  // twice: nothing
    p.free(0);
    EXPECT_EQ(p.free_slots.size(), 3u);

    // Two free blocks of 10 cannot serve 15 when no larger block is left.
    RigPalettes q;
    auto x = alloc(q, 10);
    alloc(q, 1);
    auto y = alloc(q, 10);
    alloc(q, kBones - 21);
    q.free(x.slot);
    q.free(y.slot);
    EXPECT_EQ(RigSkin::allocate_bones(q, 15, {}).error(), RigRefusal::Exhausted);
    EXPECT_EQ(q.denied, 1u);
    EXPECT_TRUE(q.warned);
}

TEST(RigPalettes, SlotCapAndZeroBones) {
    RigPalettes p;
    for (int i = 0; i < 2047; ++i) alloc(p, 1);
    const auto ranges = p.free_ranges;
    EXPECT_EQ(RigSkin::allocate_bones(p, 1, {}).error(), RigRefusal::Exhausted);
    EXPECT_EQ(p.free_ranges, ranges);
    EXPECT_EQ(p.denied, 1u);
    EXPECT_EQ(p.live_slots(), 2047u);
    EXPECT_EQ(p.available_slots(), 0u);

    // No bones is no rig: not a refusal of the palette, nothing counted or logged.
    RigPalettes q;
    EXPECT_EQ(RigSkin::allocate_bones(q, 0, {}).error(), RigRefusal::NoBones);
    EXPECT_EQ(q.denied, 0u);
    EXPECT_FALSE(q.warned);
    EXPECT_EQ(q.slot_version, 0u);
}

TEST(RigPalettes, OriginsWritersAndReadBack) {
    RigPalettes p;
    auto s = alloc(p, 3);
    const uint64_t v0 = p.origin_version;
    p.set_origin(s.slot, {0, 0, 0});
    EXPECT_EQ(p.origin_version, v0);  // unchanged
    p.mirrored[s.slot] = 1;
    p.set_origin(s.slot, {5, 0, 0});
    EXPECT_EQ(p.origin_version, v0 + 1);
    EXPECT_EQ(p.mirror_origin_version, 1u);

    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    p.dirty.clear();
    p.write_rider(s.slot, m, {5, 0, 0});
    p.write_rider(s.slot, m, {5, 0, 0});
    EXPECT_EQ(p.dirty.size(), 1u);  // the second would change nothing
    EXPECT_EQ(p.dirty[0], (DirtyBlock{s.base, 3, true}));
    const auto rows = p.world_palette(s.slot, 10);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);  // at most the slot's bones
    EXPECT_EQ(glm::vec3((*rows)[2][3]), glm::vec3(6, 2, 3));  // origin added back
    EXPECT_EQ(glm::vec3((*p.rig_rows(s.slot, 1))[0][3]), glm::vec3(1, 2, 3));
    EXPECT_FALSE(p.world_palette(s.slot, 0));
    EXPECT_FALSE(p.world_palette(9, 4));  // a free slot
    EXPECT_FALSE(p.row_placement(s.slot, 3));

    // Fewer worlds than bones: only those; none: only the origin.
    p.dirty.clear();
    const glm::mat4 worlds[1] = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0))};
    glm::mat4 ibp[3] = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 1)), glm::mat4(1), glm::mat4(1)};
    ibp[0][0][3] = 7;  // a stray projective entry: the bind matrix is taken as affine
    p.write_rig_worlds(s, worlds, ibp, {5, 0, 0});
    EXPECT_EQ(p.dirty, (std::vector<DirtyBlock>{{s.base, 1, true}}));
    EXPECT_EQ(p.row_placement(s.slot, 0)->second, glm::vec3(0, 1, 1));
    EXPECT_EQ((*p.rows)[3 * s.base + 2 * 0 + 2].w, 1.0f);
    p.write_rig_worlds(s, {}, ibp, {6, 0, 0});
    EXPECT_EQ(p.dirty.size(), 1u);
    EXPECT_EQ(p.row_placement(s.slot, 0)->first, glm::vec3(6, 0, 0));

    // Freeing zeroes the rows, sends them and clears the origin.
    p.dirty.clear();
    p.free(s.slot);
    EXPECT_EQ(p.dirty, (std::vector<DirtyBlock>{{s.base, 3, true}}));
    EXPECT_EQ((*p.rows)[3 * s.base + 3], Row(0.0f));
    EXPECT_EQ((*p.origins)[s.slot], Row(0.0f));
}

TEST(RigPalettes, CopyOnWriteCopiesTheUsedPrefixIntoTheSpare) {
    RigPalettes p;
    auto s = alloc(p, 4);
    p.write_rider(s.slot, glm::mat4(2.0f), {});
    RigPaletteExtract ex;
    ASSERT_TRUE(publish(p, ex));
    const auto* published = ex.rows.get();
    p.write_rider(s.slot, glm::mat4(3.0f), {});
    EXPECT_EQ(p.copies, 1u);
    EXPECT_NE(p.rows.get(), published);
    EXPECT_EQ((*ex.rows)[3 * s.base].x, 2.0f);  // the render world's copy is untouched
    EXPECT_EQ((*p.rows)[3 * s.base].x, 3.0f);
    p.write_rider(s.slot, glm::mat4(4.0f), {});
    EXPECT_EQ(p.copies, 1u);  // unshared now
    const auto* second = p.rows.get();
    ASSERT_TRUE(publish(p, ex));  // the render world lets go of the first array
    p.write_rider(s.slot, glm::mat4(5.0f), {});
    EXPECT_EQ(p.rows.get(), published);  // the spare is reused, not a new array
    EXPECT_EQ(ex.rows.get(), second);
    EXPECT_EQ(p.copies, 2u);
}

TEST(RigSkinHook, RemovalFreesTheSlotAndTellsTheSlotTables) {
    engine::World w;
    w.init_resource<RigPalettes>();
    std::vector<uint16_t> cleared;
    w.insert_resource(RigSlotListeners{{[&](engine::World&, uint16_t s) { cleared.push_back(s); }}});
    install_free_rig_skin(w);
    auto skin = *RigSkin::allocate_bones(*w.res_mut<RigPalettes>(), 5, {});
    auto e = w.spawn(skin);
    w.despawn(e);
    EXPECT_EQ(w.res<RigPalettes>()->live_bones, 0u);
    EXPECT_EQ(cleared, (std::vector<uint16_t>{skin.slot}));
}

TEST(SlotWord, SkinningStaysInsideItsRig) {
    struct Case {
        uint32_t base, bones, joint, want;
    } cases[] = {
        {100, 4, 0, 100}, {100, 4, 3, 103}, {100, 4, 4, 103}, {100, 4, 255, 103},
        {kBones - 2, 2, 9, kBones - 1},  // never past the palette
        {0, 0, 7, 0},                    // a free slot reads its zero rows
        {5, 70000, 69999, 5 + 0x7FFE},   // counts are capped, still inside the rig
    };
    for (const auto& c : cases) EXPECT_EQ(skin_bone(slot_word(c.base, c.bones), c.joint), c.want) << c.base << "/" << c.joint;
    RigPalettes p;
    auto a = alloc(p, 3);
    RigPaletteExtract ex;
    publish(p, ex);
    EXPECT_EQ((*ex.slot_words)[a.slot], slot_word(a.base, 3));
    EXPECT_EQ((*ex.slot_words)[a.slot + 1], 0u);
}

TEST(CoalesceRanges, MergesBlocksWithinTheGap) {
    struct Case {
        Ranges in, out;
    } cases[] = {
        {{{10, 5}, {300, 4}}, {{10, 5}, {300, 4}}},
        {{{10, 5}, {200, 4}}, {{10, 194}}},
        {{{200, 4}, {10, 5}, {12, 1}}, {{10, 194}}},
        {{{10, 5}, {271, 1}}, {{10, 262}}},  // 256 apart: still one
        {{{10, 5}, {272, 1}}, {{10, 5}, {272, 1}}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(coalesce_ranges(c.in), c.out);
}

struct Recorder final : PaletteBuffer {
    std::vector<std::pair<size_t, size_t>> writes;  // offset, bytes
    void write(size_t offset, std::span<const std::byte> b) override { writes.emplace_back(offset, b.size()); }
    bool wrote_at(size_t off) const {
        return std::any_of(writes.begin(), writes.end(), [&](const auto& w) { return w.first == off; });
    }
};

TEST(RigPaletteUpload, WritesWhatChangedAndBringsNewMirrorsUpToDate) {
    RigPalettes p;
    RigPaletteExtract ex;
    UploadedGenerations up;
    Recorder shared;
    RigPaletteMirrors mirrors;

    // First frame: nothing written, but the tables go up once.
    ASSERT_TRUE(publish(p, ex));
    upload(ex, up, &shared, &mirrors);
    EXPECT_TRUE(shared.wrote_at(kRigTableOffset));
    EXPECT_TRUE(shared.wrote_at(kRigOriginOffset));
    shared.writes.clear();
    EXPECT_FALSE(publish(p, ex));  // a quiet frame publishes nothing
    EXPECT_EQ(upload(ex, up, &shared, &mirrors).calls, 0u);
    EXPECT_TRUE(shared.writes.empty());

    auto a = alloc(p, 2), b = alloc(p, 2);
    p.write_rider(a.slot, glm::mat4(1.0f), {});
    p.write_rider(b.slot, glm::mat4(1.0f), {});
    ASSERT_TRUE(publish(p, ex));
    EXPECT_TRUE(p.dirty.empty());
    upload(ex, up, &shared, &mirrors);
    EXPECT_TRUE(shared.wrote_at(kRigTableOffset));
    EXPECT_TRUE(shared.wrote_at(kPaletteOffset));  // both rigs in one write
    EXPECT_EQ(std::count_if(shared.writes.begin(), shared.writes.end(), [](auto& w) { return w.first >= kPaletteOffset; }), 1);

    // A mirror added now gets the table, the origins and the current rows at once.
    auto portrait = std::make_shared<Recorder>();
    mirrors.buffers["portrait"] = portrait;
    shared.writes.clear();
    upload(ex, up, &shared, &mirrors);
    EXPECT_TRUE(shared.writes.empty());
    EXPECT_TRUE(portrait->wrote_at(kRigTableOffset));
    EXPECT_TRUE(portrait->wrote_at(kRigOriginOffset));
    ASSERT_TRUE(portrait->wrote_at(kPaletteOffset));
    EXPECT_EQ(portrait->writes.back().second, 48u * 4);

    // Rows of a slot that is not mirrored reach only the shared buffer; once mirrored, both.
    portrait->writes.clear();
    p.write_rider(a.slot, glm::mat4(2.0f), {});
    publish(p, ex);
    upload(ex, up, &shared, &mirrors);
    EXPECT_TRUE(portrait->writes.empty());
    p.mirrored[b.slot] = 1;
    p.write_rider(b.slot, glm::mat4(2.0f), {});
    publish(p, ex);
    upload(ex, up, &shared, &mirrors);
    EXPECT_EQ(portrait->writes, (std::vector<std::pair<size_t, size_t>>{{kPaletteOffset + 48 * b.base, 96}}));

    // Without the shared buffer only the mirrors are written.
    p.write_rider(b.slot, glm::mat4(3.0f), {});
    publish(p, ex);
    portrait->writes.clear();
    upload(ex, up, nullptr, &mirrors);
    EXPECT_EQ(portrait->writes.size(), 1u);
}

}  // namespace
