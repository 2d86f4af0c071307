// Tile cells over a fixture tile: 16 cells of 4 × 4 chunks as children of the root, nearest tile
// first, four a pass while settled, holes skipped without retry, and the switch that turns them off.
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/terrain/cells.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace quarnel_world::terrain;
namespace inst = quarnel_fixtures::installation;
using quarnel_assets::adt::AdtTile;

// Finds the fixture's first tile by its archive path and converts its chunks, with one default
// shading entry for each. If no archive holds it, the tile comes back without chunks.
AdtTile fixture_tile() {
    for (const auto& a : inst::archives())
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(inst::kFirstTile, inst::kFirstTile)) {
                AdtTile t;
                t.chunks = quarnel_formats::terrain::adt_to_tile_mesh(f.data)->chunks;
                t.shading.resize(t.chunks.size());
                return t;
            }
    return {};
}

// Every test gets a new world and its own tile copy, so cell counters start from zero.
struct Cells : ::testing::Test {
    engine::World w;
    AdtTile tile = fixture_tile();
    void SetUp() override {
        w.init_resource<TerrainStreamer>();
        w.init_resource<StreamActivity>();
        w.init_resource<ViewFocus>();
        w.init_resource<engine::Assets<AdtTile>>();
        w.init_resource<engine::Assets<engine::Mesh>>();
    }
    // Makes a tile ready for furnishing: asset, root entity and material. A default material
    // handle is enough, as only a tile with none is passed over. Tests keep the returned reference
    // while adding further tiles, so the map's elements must not move on insertion.
    TileState& resident(TileKey k, const AdtTile& t) {
        auto& st = w.res_mut<TerrainStreamer>()->tiles[k];
        st.adt = w.res_mut<engine::Assets<AdtTile>>()->add(t);
        st.root = w.spawn_empty();
        st.material = engine::Handle<TerrainMaterial>{};
        return st;
    }
    std::size_t children(engine::Entity root) {
        // A root without cells may have no Children component at all, which counts as zero.
        const auto* c = w.get<engine::Children>(root);
        return c ? c->size() : 0;
    }
};

TEST(CellLayout, CellFiveCoversRowsAndColumnsFourToSeven) {
    const auto chunks = cell_chunks(5, 256);
    ASSERT_EQ(chunks.size(), 16u);
    for (uint32_t i : chunks) {
        EXPECT_GE(i / 16, 4u);
        EXPECT_LE(i / 16, 7u);
        EXPECT_GE(i % 16, 4u);
        EXPECT_LE(i % 16, 7u);
    }
    // Cell 5 is row 1, column 1 of the 4 × 4 cells, so it starts at chunk 4 * 16 + 4 = 68.
    EXPECT_EQ(chunks.front(), 68u);
    // Cell 15 ends with chunks 252 to 255, which a list of 250 doesn't have, leaving 16 - 4 = 12.
    EXPECT_EQ(cell_chunks(15, 250).size(), 12u);  // a short list leaves a smaller cell
}

TEST_F(Cells, AllCellsUnsettledNearestFirstWhenSettled) {
    engine::env::ScopedEnv env({});
    w.res_mut<TerrainStreamer>()->focus_tile = {32, 32};
    auto& near = resident({32, 32}, tile);
    auto& far = resident({34, 32}, tile);
    // Added after the further tile, so insertion order can't explain why it is served first. Its
    // diagonal offset (1, 1) counts as distance 1.
    auto& mid = resident({33, 33}, tile);
    w.res_mut<ViewFocus>()->settled = true;
    // Four passes of four cells finish the nearest tile, and the pass that builds the last cell
    // also marks it furnished.
    for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(furnish_tile_cells(w), 4u);
    EXPECT_TRUE(near.furnished);
    EXPECT_EQ(mid.next_cell, 0u);
    EXPECT_EQ(children(*near.root), 16u);
    EXPECT_EQ(furnish_tile_cells(w), 4u);
    EXPECT_EQ(mid.next_cell, 4u);  // distance 1 before distance 2
    EXPECT_EQ(far.next_cell, 0u);
    w.res_mut<ViewFocus>()->settled = false;
    // Unsettled, one pass has no limit of four: it builds the 12 cells left of the middle tile and
    // all 16 of the far one. With the 20 built before, that makes 48.
    EXPECT_EQ(furnish_tile_cells(w), 12u + 16u);
    EXPECT_TRUE(far.furnished);
    EXPECT_EQ(w.res<StreamActivity>()->cells_built, 48u);
    const float ms = w.res<StreamActivity>()->furnish_ms;
    EXPECT_EQ(furnish_tile_cells(w), 0u);  // no candidate: the counters stay
    EXPECT_EQ(w.res<StreamActivity>()->furnish_ms, ms);
}

TEST_F(Cells, HolesGiveNoCellAndAreNotRetried) {
    engine::env::ScopedEnv env({});
    AdtTile holed = tile;
    // Chunks without indices stand for holes. Emptying all 16 of cell 0 leaves that cell nothing
    // to draw.
    for (uint32_t i : cell_chunks(0, 256)) holed.chunks[i].indices.clear();
    auto& st = resident({32, 32}, holed);
    w.res_mut<ViewFocus>()->settled = true;
    // The limit counts built cells, not visited ones: the pass looks at cells 0 to 4 to build
    // four.
    EXPECT_EQ(furnish_tile_cells(w), 4u);
    EXPECT_EQ(st.next_cell, 5u);  // cell 0 yielded nothing and did not count
    // A tile without a material is passed over without holding up the others.
    auto& bare = w.res_mut<TerrainStreamer>()->tiles[{40, 40}];
    bare.root = w.spawn_empty();
    bare.adt = w.res_mut<engine::Assets<AdtTile>>()->add(tile);
    w.res_mut<ViewFocus>()->settled = false;
    furnish_tile_cells(w);
    EXPECT_TRUE(st.furnished);
    // 16 cells less the hole, which later passes did not come back to.
    EXPECT_EQ(children(*st.root), 15u);
    EXPECT_FALSE(bare.furnished);
}

// With cells switched off, a single call marks both tiles furnished without building anything, so
// they don't remain candidates for later passes.
TEST_F(Cells, SwitchedOffTilesStillBecomeFurnished) {
    engine::env::ScopedEnv env({{"QUARNEL_NO_TILE_CELLS", ""}});
    auto& a = resident({32, 32}, tile);
    auto& b = resident({33, 32}, tile);
    EXPECT_EQ(furnish_tile_cells(w), 0u);
    EXPECT_TRUE(a.furnished);
    EXPECT_TRUE(b.furnished);
    EXPECT_EQ(children(*a.root), 0u);
}

}  // namespace
