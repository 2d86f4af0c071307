// The static merge: which parts share an accumulator, when accumulators become blobs, how a cell's
// small blobs are reconsolidated and replaced, and the census rows and lines.
#include <gtest/gtest.h>

#include <map>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/placements/blob_vis.hpp"
#include "quarnel_world/placements/census.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/placements/merge.hpp"

namespace {

using namespace quarnel_world::placements;
namespace mm = quarnel_world::model_mat;
using quarnel_m2::models::types::RenderSubmesh;

// Only the vertex count is set: all positions are zero and there are no indices. That is enough
// where accumulators are judged by size; the tag test, which spawns a real blob, fills in a
// triangle of its own.
std::shared_ptr<const RenderSubmesh> submesh(size_t vertices) {
    auto s = std::make_shared<RenderSubmesh>();
    s->positions.resize(vertices);
    return s;
}
engine::Transform at(float x, float z) {
    engine::Transform t;
    t.translation = {x, 0, z};
    return t;
}

// A merge with a material store, resident tiles, live placements and a log of what it spawned.
struct MergeBench {
    StaticMerge merge;
    mm::MaterialStore store;
    // These must stay declared after store, because members initialise in declaration order and
    // both call store.add. The two materials are equal in content, so it is the handle that tells
    // stone from wood.
    mm::MaterialHandle stone = store.add(mm::ModelMaterial{}), wood = store.add(mm::ModelMaterial{});
    SharedObject object = std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>();
    std::set<TileKey> tiles{{1, 1}};
    // Has three states for a uid: absent means no such placement, an empty value means a placement
    // without a portal instance, and an entity is that instance.
    std::map<uint32_t, std::optional<engine::Entity>> placements;
    // Counts and flags are copied out of the view because its slots are a span, which does not own
    // what it points to.
    struct Spawned {
        size_t parts;
        size_t slots;
        bool grouped, exterior;
    };
    std::vector<Spawned> spawned;
    std::vector<engine::Entity> retired;
    uint32_t next = 1;

    // Each call makes a new submesh, so parts added this way never share geometry. The result is
    // whether the merge took the part.
    bool tile(size_t vertices, float x, float z = 0, const mm::MaterialHandle* m = nullptr) {
        return merge.divert(MergeSite::tile_site({1, 1}), 0, m ? *m : stone, submesh(vertices), at(x, z), glm::vec4(0, 0, 0, 1), 0,
                            0, object);
    }
    // The group list is allocated anew on each call, so props can share an accumulator only if the
    // lists are compared by content, not by pointer.
    bool prop(uint32_t uid, std::vector<uint16_t> groups, std::optional<uint16_t> slot) {
        MergeSite s;
        s.kind = MergeSite::Kind::Prop;
        s.uid = uid;
        s.slot = slot;
        s.groups = std::make_shared<const std::vector<uint16_t>>(std::move(groups));
        return merge.divert(s, 0, stone, submesh(10), at(0, 0), glm::vec4(0, 0, 0, 1), 0, 0, object);
    }
    // Stands for one frame: the quiet periods and retirement delays below are counted in calls to
    // this. The hooks answer from the bench's own sets, so a test changes the world by editing
    // tiles or placements between calls.
    StaticMerge::FlushReport flush(bool settled = false) {
        StaticMerge::Hooks h;
        h.tile_resident = [&](TileKey t) { return tiles.contains(t); };
        // The outer optional says whether the placement exists, the inner one whether it has a
        // portal instance. Returning the inner value wraps it, so a placement without a portal is
        // not mistaken for a missing one.
        h.placement = [&](uint32_t uid) -> std::optional<std::optional<engine::Entity>> {
            auto it = placements.find(uid);
            if (it == placements.end()) return std::nullopt;
            return it->second;
        };
        // No world is needed: the hook logs the view and hands out a made-up entity, numbered from
        // 1, that the merge can later pass to retire.
        h.spawn = [&](const BlobView& v) -> std::optional<engine::Entity> {
            spawned.push_back({v.parts.size(), v.slots ? v.slots->size() : 0, v.group_vis.has_value(), v.exterior});
            return engine::Entity{next++, 0};
        };
        h.to_tile = [](TileKey, engine::Entity) {};
        h.to_placement = [](uint32_t, engine::Entity) {};
        h.retire = [&](TileKey, engine::Entity e) { retired.push_back(e); };
        return merge.flush(settled, h);
    }
};

TEST(StaticMergeGroups, SitesKeysAndCells) {
    MergeBench b;
    MergeSite wmo;
    wmo.kind = MergeSite::Kind::Wmo;
    // A WMO site is refused, and the totals at the end of the test show that a refused part adds
    // nothing to them.
    EXPECT_FALSE(b.merge.divert(wmo, 0, b.stone, submesh(3), at(0, 0), {}, 0, 1, b.object));
    // 10 yards apart on either side of 133.33333 in engine X: two cells.
    EXPECT_TRUE(b.tile(3, 128.0f));
    EXPECT_TRUE(b.tile(3, 138.0f));
    EXPECT_TRUE(b.tile(3, 130.0f));
    EXPECT_TRUE(b.tile(3, 130.0f, 0, &b.wood));  // another material: its own accumulator
    // One entry per accumulator, not per grid square: stone at 128 and 130 share cell 0, stone at
    // 138 is in cell 1, and wood at 130 is in cell 0 again but apart from the stone.
    EXPECT_EQ(b.merge.cells.size(), 3u);
    // Cells round down, not towards zero: -1 / 133.33 is just below zero and gives -1, while 266.7
    // / 133.33 is just above 2 and gives 2.
    EXPECT_EQ(merge_cell({-1.0f, 0, 266.7f}), (std::pair<int32_t, int32_t>{-1, 2}));
    // Coordinates that do not fit an integer still give a defined cell: NaN goes to 0 and a huge
    // value is held at the largest int32.
    EXPECT_EQ(merge_cell({std::nanf(""), 0, 1e30f}), (std::pair<int32_t, int32_t>{0, 2147483647}));
    EXPECT_EQ(b.merge.batches, 4u);
    // Four accepted parts of 3 vertices each.
    EXPECT_EQ(b.merge.baked, 12u);
}

TEST(StaticMergeGroups, PropsWithAndWithoutProbeSlotsNeverShareABlob) {
    MergeBench b;
    // The entity acts as placement 9's portal instance, which is what makes its blobs grouped and
    // exterior at the flush.
    b.placements[9] = engine::Entity{77, 0};
    EXPECT_TRUE(b.prop(9, {1, 2}, 5));
    EXPECT_TRUE(b.prop(9, {1, 2}, std::nullopt));
    EXPECT_TRUE(b.prop(9, {1, 2}, 6));
    EXPECT_TRUE(b.prop(9, {3}, std::nullopt));
    // Slots 5 and 6 share one accumulator, as the slot's value does not split parts, only whether
    // there is one. The prop without a slot and the one with group list {3} get their own.
    EXPECT_EQ(b.merge.groups.size(), 3u);
    for (const auto& [key, acc] : b.merge.groups)
        EXPECT_TRUE(acc.slots.empty() || acc.slots.size() == acc.parts.size());
    b.flush();
    ASSERT_EQ(b.spawned.size(), 3u);
    for (const auto& s : b.spawned) EXPECT_TRUE(s.slots == 0 || s.slots == s.parts);
    for (const auto& s : b.spawned) EXPECT_TRUE(s.grouped && s.exterior);
}

TEST(StaticMergeFlush, QuietPeriodSizeCapAndVanishedOwners) {
    MergeBench b;
    b.tile(100, 0);
    b.flush(true);  // settled: 15 quiet frames
    EXPECT_TRUE(b.spawned.empty());
    // These are quiet frames 2 to 14; the flush after the loop is the fifteenth and spawns the
    // blob.
    for (int i = 0; i < 13; ++i) b.flush(true);
    EXPECT_TRUE(b.spawned.empty());
    b.flush(true);
    ASSERT_EQ(b.spawned.size(), 1u);
    EXPECT_TRUE(b.spawned[0].exterior);
    EXPECT_FALSE(b.spawned[0].grouped);

    // Placed at x = 300, in cell 2, so it cannot join what was merged at x = 0. Its size alone
    // makes it flush, without the 15 quiet frames.
    b.tile(70000, 300);  // above the cap: flushed at the next flush
    b.flush(true);
    EXPECT_EQ(b.spawned.size(), 2u);

    b.tile(10, 0);
    b.flush(false);  // unsettled: one quiet frame
    EXPECT_EQ(b.spawned.size(), 3u);

    // Owners gone before the flush: no blob.
    b.tile(10, 0);
    b.placements[4] = std::nullopt;
    b.prop(4, {1}, std::nullopt);
    b.prop(5, {1}, std::nullopt);  // no such placement
    // The tile part was accepted while its tile was resident; residency is asked again at the
    // flush, so the part is dropped there.
    b.tiles.clear();
    const auto r = b.flush(false);
    ASSERT_EQ(b.spawned.size(), 4u);  // only the prop of placement 4, without a portal instance
    EXPECT_FALSE(b.spawned[3].grouped);
    EXPECT_FALSE(b.spawned[3].exterior);
    // Parts whose owner is gone are discarded rather than kept waiting, so nothing stays pending.
    EXPECT_EQ(r.pending, 0u);
    EXPECT_TRUE(b.merge.settled.empty());  // the cell's blobs went with its tile
}

TEST(StaticMergeFlush, ReconsolidatesACellAndRetiresTheFragmentsLater) {
    // Blobs are packed in order and only the last group is open: 40000 + 30000 passes 65536, so a
    // second group starts, and 20000 joins that one although it would also fit beside 40000.
    EXPECT_EQ(regroup(std::vector<uint64_t>{40000, 30000, 20000}), (std::vector<std::vector<size_t>>{{0}, {1, 2}}));
    // A blob above the cap by itself still gets a group, alone.
    EXPECT_EQ(regroup(std::vector<uint64_t>{70000, 10000}), (std::vector<std::vector<size_t>>{{0}, {1}}));
    // The sum is exactly 65536, so the cap itself is still allowed.
    EXPECT_EQ(regroup(std::vector<uint64_t>{30000, 35536}), (std::vector<std::vector<size_t>>{{0, 1}}));

    MergeBench b;
    // Flushing after each part, unsettled, turns every part into its own blob; added together they
    // would have gone into one accumulator.
    for (size_t n : {40000, 30000, 20000}) {
        b.tile(n, 0);
        b.flush();
    }
    ASSERT_EQ(b.spawned.size(), 3u);
    uint32_t regrouped = 0;
    // Stops at the flush that regroups, so the frames counted below start from there.
    for (int i = 0; i < 180 && !regrouped; ++i) regrouped = b.flush().cells_regrouped;
    EXPECT_EQ(regrouped, 1u);
    ASSERT_EQ(b.spawned.size(), 5u);  // 40000 alone, then 30000 + 20000
    EXPECT_EQ(b.spawned[3].parts, 1u);
    EXPECT_EQ(b.spawned[4].parts, 2u);
    // The settled record lists only the two replacements; the three old blobs are already out of
    // it while they wait to be retired.
    EXPECT_EQ(b.merge.settled.begin()->second.blobs.size(), 2u);
    for (int i = 0; i < 9; ++i) b.flush();
    EXPECT_TRUE(b.retired.empty());  // the old blobs stay drawn for 10 frames
    b.flush();
    // All three go, including the 40000 one, which was spawned again by itself.
    EXPECT_EQ(b.retired.size(), 3u);
    // Grouping that saves nothing leaves a cell alone.
    MergeBench c;
    // 70000 and 10000 cannot share a group, so regrouping would give two blobs for two. The 200
    // flushes below outlast the 180 within which the first bench had to regroup.
    for (size_t n : {70000, 10000}) {
        c.tile(n, 0);
        c.flush();
    }
    for (int i = 0; i < 200; ++i) EXPECT_EQ(c.flush().cells_regrouped, 0u);
}

TEST(StaticMergeFlush, IdleSummaryOncePerBurst) {
    MergeBench b;
    auto r = b.flush();
    ASSERT_TRUE(r.summary);
    // With nothing baked the ratio prints as 0.00x instead of dividing by zero.
    EXPECT_EQ(*r.summary, "static-merge: 0 blobs from 0 batches; baked 0kv vs 0kv shared (0.00x duplication)");
    EXPECT_FALSE(b.flush().summary);
    // Both parts use the same submesh, so it counts once as shared and twice as baked: 3000
    // against 6000 vertices, a duplication of 2.00x.
    auto shared = submesh(3000);
    b.merge.divert(MergeSite::tile_site({1, 1}), 0, b.stone, shared, at(0, 0), {}, 0, 0, b.object);
    b.merge.divert(MergeSite::tile_site({1, 1}), 0, b.stone, shared, at(1, 0), {}, 0, 0, b.object);
    r = b.flush();
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(*r.summary, "static-merge: 1 blobs from 2 batches; baked 6kv vs 3kv shared (2.00x duplication)");
    // Clearing does not count as a new burst, so the next idle flush stays silent; only a newly
    // taken part brings the summary back.
    b.merge.clear();
    EXPECT_FALSE(b.flush().summary);
    b.tile(5, 0);
    EXPECT_TRUE(b.flush().summary);
}

// A blob carries full alpha in its tag, and with probe slots on its vertices also bit 30, the mark
// of geometry lit through probe slots, besides the marker that keeps ground shade off the tag.
TEST(StaticMergeBlob, TagMarksProbeLitBlobs) {
    engine::World w;
    // spawn_blob builds a mesh, so the world needs a mesh store before it is called.
    w.init_resource<engine::Assets<engine::Mesh>>();
    mm::MaterialStore store;
    const mm::MaterialHandle stone = store.add(mm::ModelMaterial{});
    auto tri = std::make_shared<RenderSubmesh>();
    tri->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri->indices = {0, 1, 2};
    // Parts, objects, spheres and slots run in parallel, one entry per part, and have to outlive
    // the view that refers to them.
    const std::vector<MergedPart> parts{{tri, at(0, 0)}};
    const std::vector<SharedObject> objects{std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>()};
    const std::vector<glm::vec4> spheres{glm::vec4(0, 0, 0, 1)};
    const std::vector<uint32_t> slots{5};
    for (const bool slotted : {false, true}) {
        BlobView v;
        v.parts = parts;
        v.objects = objects;
        v.spheres = spheres;
        if (slotted) v.slots = std::span<const uint32_t>(slots);
        v.material = &stone;
        const auto e = spawn_blob(w, v);
        ASSERT_TRUE(e) << slotted;
        // The shift binds before the or, and both before the conditional, so the slotted blob
        // expects 63 + 1073741824 = 1073741887.
        EXPECT_EQ(w.get<engine::MeshTag>(*e)->v, slotted ? 63u | 1u << 30 : 63u) << slotted;
        EXPECT_EQ(w.get<quarnel_world::mesh_tag::InteriorProbePayload>(*e) != nullptr, slotted);
    }
}

TEST(StaticMergeCensus, RowsKeysAndLines) {
    // The tallies are shared by the whole process, so the test clears them first and again at the
    // end to keep other tests from seeing its rows.
    census::reset();
    EXPECT_TRUE(census::census_lines().empty());
    struct Row {
        bool animated, probe, opaque, big, wmo;
        size_t row;
    };
    // Animated decides before everything else, then the probe slot, whatever the other flags say.
    // After those, building parts take rows 2 to 4 and doodads rows 5 to 8, split by opaque and
    // big.
    const Row rows[] = {{true, true, true, true, true, 0},    {false, true, false, false, true, 1},
                        {false, false, true, true, true, 2},  {false, false, false, true, true, 3},
                        {false, false, true, false, true, 4}, {false, false, true, true, false, 5},
                        {false, false, true, false, false, 6}, {false, false, false, true, false, 7},
                        {false, false, false, false, false, 8}};
    for (const auto& r : rows) EXPECT_EQ(census::row_of(r.animated, r.probe, r.opaque, r.big, r.wmo), r.row);
    // Ten rows of 1500 vertices make 15 kverts. The four calls with key 77 count as one blob and
    // the six without a key add none, so the net is 10 - 1 = 9.
    for (int i = 0; i < 4; ++i) census::tally(false, false, true, true, false, 1500, 77);
    for (int i = 0; i < 6; ++i) census::tally(false, false, true, true, false, 1500, std::nullopt);
    census::tally(false, false, false, false, false, 10, 5);
    const auto lines = census::census_lines();
    // Nine rows, each at the index that row_of gives, then the total line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[5],
              "[merge-census] doodad order-free never-fade       rows=     10  kverts=      15  blobs=     1  net=-     9  <- merges");
    // Ten vertices round down to 0 kverts, and one row in one blob saves nothing.
    EXPECT_EQ(lines[8], "[merge-census] doodad transparent fader           rows=      1  kverts=       0  blobs=     1  net=-     0");
    for (size_t r : {0, 2, 3, 4, 7, 8}) EXPECT_EQ(lines[r].find("<- merges"), std::string::npos) << r;
    // Only the ten tallies of row 5 lie in a merge lane; the transparent one does not, so 10 / 11
    // gives 90.9%.
    EXPECT_EQ(lines[9], "[merge-census] merge lanes: 10 of 11 rows (90.9%)");

    // Printed once the total has held for two seconds, once per settled total.
    census::CensusPrinter p;
    EXPECT_FALSE(p.step(0.0));
    EXPECT_FALSE(p.step(1.9));
    EXPECT_TRUE(p.step(2.0));
    EXPECT_FALSE(p.step(9.0));
    census::reset();
    // An empty census has nothing to print, however long it has held.
    EXPECT_FALSE(p.step(10.0));
    census::tally(true, false, true, true, false, 1, std::nullopt);
    // The total changed, so the two seconds start again at 11.0 and the print comes at 13.0.
    EXPECT_FALSE(p.step(11.0));
    EXPECT_TRUE(p.step(13.0));
    census::reset();
}

}  // namespace

namespace {

TEST(StaticMergeBlobTrace, UidFilterAndTwoSecondGap) {
    using quarnel_world::placements::parse_uid_filter;
    // Blanks around a number are ignored, and an entry that is no number is skipped without losing
    // those after it.
    EXPECT_EQ(parse_uid_filter(" 12, x ,15 "), (std::vector<uint32_t>{12, 15}));
    // A leading plus is accepted; empty and negative entries are dropped, and so is 4294967296,
    // which is one more than a uint32_t can hold.
    EXPECT_EQ(parse_uid_filter("+7,,-3,4294967296,9"), (std::vector<uint32_t>{7, 9}));
    EXPECT_TRUE(parse_uid_filter("").empty());

    engine::World w;
    w.init_resource<engine::FrameTime>();
    engine::Transform t;
    t.translation = {10, 0, 0};
    // The blob's uid is 0 and it is still logged, so merged blobs do not depend on the uid filter
    // as the crate below does.
    w.spawn(quarnel_world::wmo_portal::pick::WorldObject{"static-merge", "3 batches merged", 0, 0},
            engine::GlobalTransform::from(t), engine::Visibility::Inherited, engine::InheritedVisibility{true},
            engine::ViewVisibility{false}, engine::Aabb{{1, 2, 3}, {4, 5, 6}});
    w.spawn(quarnel_world::wmo_portal::pick::WorldObject{"mpq://crate.m2", "", 12, 0}, engine::GlobalTransform{},
            engine::Visibility::Visible, engine::InheritedVisibility{}, engine::ViewVisibility{});
    // At 1.5 s the two-second gap has not passed yet, so even the first call logs nothing; the
    // next step brings the clock to 2.1 s.
    w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(1500));
    EXPECT_TRUE(quarnel_world::placements::log_blob_vis(w).empty());
    w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(600));
    const auto lines = quarnel_world::placements::log_blob_vis(w);
    ASSERT_EQ(lines.size(), 1u);  // the crate's uid is not in the (empty) filter
    // The centre is the box's centre moved by the transform, (1,2,3) + (10,0,0); the half extents
    // stay as they are.
    EXPECT_NE(lines[0].find("static-merge #0 [3 batches merged] c=(11,2,3) h=(4,5,6) vis=Inherited inh=true view=false"),
              std::string::npos)
        << lines[0];
    // Searching backwards from position 0 can match only at the start, so this checks the line's
    // prefix.
    EXPECT_EQ(lines[0].rfind("[blob-vis] t=2.1 ", 0), 0u);
    // The clock has not moved since the last log, so the gap is running again.
    EXPECT_TRUE(quarnel_world::placements::log_blob_vis(w).empty());
}

}  // namespace
