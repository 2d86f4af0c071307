// The load progress: its fraction, the near ring's placements counted per listing tile, the WDT
// and off-grid cases, and the latch that keeps a completed load complete until the focus is held
// again or moves onto a tile that is not ready.
#include <gtest/gtest.h>

#include "quarnel_world/terrain/progress.hpp"

namespace {

using namespace quarnel_world::terrain;

PlacementProp prop(bool done) {
    PlacementProp p;
    p.done = done;
    return p;
}

struct Fixture {
    TerrainStreamer s;
    Placements placements;
    std::vector<TileKey> wanted;
    WorldLoadProgress p;

    void furnish(TileKey t, std::vector<uint32_t> uids = {}) {
        auto& st = s.tiles[t];
        st.furnished = true;
        st.root = engine::Entity{1, 0};
        st.uids = std::move(uids);
    }
    Placement& place(uint32_t uid, bool done) {
        auto& pl = placements.by_uid[uid];
        pl.done = done;
        return pl;
    }
    void update(TileKey focus, bool settled = true, bool was_settled = true, bool wmo_world = false) {
        ProgressInputs in;
        in.wmo_world = wmo_world;
        in.focus_tile = focus;
        in.wanted = &wanted;
        in.streamer = &s;
        in.placements = &placements;
        in.settled = settled;
        in.was_settled = was_settled;
        update_progress(p, in);
    }
};

TEST(LoadProgress, Fraction) {
    WorldLoadProgress p;
    EXPECT_EQ(p.fraction(), 0.0f);
    p.total = 10;
    p.done = 12;
    EXPECT_EQ(p.fraction(), 1.0f);
    p.done = 5;
    EXPECT_EQ(p.fraction(), 0.5f);
}

TEST(LoadProgress, RingPlacementsCountPerListingTile) {
    Fixture f;
    f.wanted = {{10, 10}, {11, 10}, {14, 14}};
    f.furnish({10, 10}, {5, 6, 99});  // 99 has no placement: not counted
    f.furnish({11, 10}, {5});
    f.furnish({14, 14}, {7});  // outside the ring: its placements are not counted
    f.place(5, false);
    f.place(6, true).props = {prop(true), prop(false)};
    f.place(7, false);
    f.update({10, 10});
    EXPECT_EQ(f.p.total, 3u + 3u);
    EXPECT_EQ(f.p.done, 3u);
    EXPECT_EQ(f.p.placements_pending, 3u);  // 5 twice, 6 for its prop
    EXPECT_TRUE(f.p.focus_ready);
    EXPECT_FALSE(f.p.near_ready);
    EXPECT_FALSE(f.p.complete);
    f.place(5, true);
    f.place(6, true).props = {prop(true), prop(true)};
    f.update({10, 10});
    EXPECT_TRUE(f.p.near_ready);
    EXPECT_TRUE(f.p.complete);
    EXPECT_EQ(f.p.fraction(), 1.0f);
}

TEST(LoadProgress, FocusOffTheWantedTilesCountsNothingAndNeverCompletes) {
    Fixture f;
    f.update({3, 3});
    EXPECT_TRUE(f.p.focus_ready);
    EXPECT_EQ(f.p.total, 0u);
    EXPECT_FALSE(f.p.complete);
}

TEST(LoadProgress, WdtLoadingHoldsTheFocus) {
    Fixture f;
    f.wanted = {{10, 10}};
    f.furnish({10, 10});
    ProgressInputs in;
    in.focus_tile = {10, 10};
    in.wanted = &f.wanted;
    in.streamer = &f.s;
    in.placements = &f.placements;
    in.wdt_loading = true;
    update_progress(f.p, in);
    EXPECT_FALSE(f.p.focus_ready);
    EXPECT_FALSE(f.p.complete);
}

TEST(LoadProgress, CompleteLatchesUntilHeldOrMovedOntoAnUnreadyTile) {
    Fixture f;
    f.wanted = {{10, 10}};
    f.furnish({10, 10});
    f.update({10, 10});
    ASSERT_TRUE(f.p.complete);
    const auto counts = std::pair{f.p.done, f.p.total};
    // A newly wanted tile far away does not clear it; the counts keep the completing pass's values.
    f.wanted.push_back({40, 40});
    f.update({10, 10});
    EXPECT_TRUE(f.p.complete);
    EXPECT_EQ(std::pair(f.p.done, f.p.total), counts);
    // The player held again clears it.
    f.update({10, 10}, false, true);
    EXPECT_FALSE(f.p.complete);
    EXPECT_EQ(f.p.total, 2u);
    // Complete again, then the focus moves onto a wanted tile that is not furnished.
    f.wanted = {{10, 10}, {11, 10}};
    f.furnish({11, 10});
    f.update({10, 10});
    ASSERT_TRUE(f.p.complete);
    f.s.tiles[{11, 10}].furnished = false;
    f.update({11, 10});
    EXPECT_FALSE(f.p.focus_ready);
    EXPECT_FALSE(f.p.complete);
}

// On a map that is one building the focus waits for the building alone, the near ring for its props
// too: a prop that never loads keeps the load from completing, not the focus from being ready.
TEST(LoadProgress, AMapBuildingReadiesTheFocusBeforeItsProps) {
    Fixture f;
    f.update({32, 32}, true, true, true);
    EXPECT_FALSE(f.p.focus_ready) << "the building does not exist yet";
    Placement& building = f.place(kGlobalWmoUid, true);
    building.props = {prop(true), prop(false)};
    f.update({32, 32}, true, true, true);
    EXPECT_TRUE(f.p.focus_ready);
    EXPECT_FALSE(f.p.near_ready);
    EXPECT_FALSE(f.p.complete);
    EXPECT_EQ(f.p.total, 1u);
    EXPECT_EQ(f.p.done, 0u);
    building.props[1].done = true;
    f.update({32, 32}, true, true, true);
    EXPECT_TRUE(f.p.near_ready);
    EXPECT_TRUE(f.p.complete);
    EXPECT_EQ(f.p.done, 1u);
}

TEST(LoadProgress, StaticGeometryFlushAllWhenOnlyUndrawnRegionsRemain) {
    Fixture f;
    f.wanted = {{10, 10}};
    f.furnish({10, 10});
    ProgressInputs in;
    in.focus_tile = {10, 10};
    in.wanted = &f.wanted;
    in.streamer = &f.s;
    in.placements = &f.placements;
    in.undrawn_regions = 3;
    EXPECT_TRUE(update_progress(f.p, in));  // held (not settled), near ready, nothing else pending
    EXPECT_EQ(f.p.undrawn_regions, 3u);
    in.settled = true;
    EXPECT_FALSE(update_progress(f.p, in));
}

}  // namespace
