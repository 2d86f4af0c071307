/*
 * Exercises the static geometry store from intake to published draw, without a GPU device.
 * Candidates go through divert, which refuses them or files them as items in a grid, WMO or prop
 * cell and marks that cell dirty. flush_static_gx turns dirty cells into draw records once they
 * have been quiet long enough, have waited too long, or flush_all is set. Some tests call
 * bake_cell or sort_items directly on hand-made items, so that vertex data and order can be
 * checked alone.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/assets/assets.hpp"
#include "quarnel_world/static_gx/bake.hpp"
#include "quarnel_world/static_gx/gpu.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace gx = quarnel_world::static_gx;

namespace {

// Three positions but a single UV, and colours only on request, so a bake has to fill in what is
// missing.
std::shared_ptr<const gx::RenderSubmesh> triangle(bool colours = false) {
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->uvs = {{0.5f, 0.5f}};
    m->indices = {0, 1, 2};
    if (colours) m->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    m->wrap_x = true;
    m->wrap_y = false;
    return m;
}

// The defaults give the same position and owner, so repeated calls land in one grid cell and
// release_owner(32, 32) removes them together. Fading placements are filed under uid.
gx::GxCandidate part(uint32_t uid = 1, glm::vec3 at = {10, 0, 10}) {
    gx::GxCandidate c;
    c.transform.translation = at;
    c.geometry = triangle();
    auto o = std::make_shared<gx::WorldObject>();
    o->uid = uid;
    c.world_object = o;
    c.owner = {32, 32};
    return c;
}

engine::Entity ent(uint32_t i) { return engine::Entity{i, 0}; }

gx::StaticGx store() {
    gx::StaticGx s;
    s.lanes = {};
    return s;
}

}  // namespace

TEST(StaticGxDivert, DeclinesInOrderAndCountsOnlyTheirOwn) {
    struct Case {
        const char* what;
        void (*edit)(gx::GxCandidate&);
        gx::GxLanes lanes;
        bool taken;
        // Slots 0, 1 and 2 count env map, depth write and rig refusals. A lane that is off refuses
        // without counting, so those two rows expect false with five zeros.
        std::array<uint32_t, 5> declines;
    };
    // The first row sets env_map and no_depth_test together yet raises slot 0 alone: a candidate
    // is counted once, under the first reason met.
    const Case cases[] = {
        {"env map beats depth", [](gx::GxCandidate& c) { c.env_map = c.no_depth_test = true; }, {}, false, {1, 0, 0, 0, 0}},
        {"depth write", [](gx::GxCandidate& c) { c.no_depth_write = true; }, {}, false, {0, 1, 0, 0, 0}},
        {"doodad rig", [](gx::GxCandidate& c) { c.shade = gx::ShadeSel::Rig; }, {}, false, {0, 0, 1, 0, 0}},
        {"wmo rig is taken", [](gx::GxCandidate& c) { c.shade = gx::ShadeSel::Rig; c.wmo = gx::GxWmoCandidate{}; }, {}, true, {}},
        {"wmo lane off", [](gx::GxCandidate& c) { c.wmo = gx::GxWmoCandidate{}; }, {.wmo_off = true}, false, {}},
        {"prop lane off", [](gx::GxCandidate& c) { c.prop = gx::GxPropCandidate{ent(3), nullptr}; }, {.prop_off = true}, false, {}},
    };
    for (const auto& k : cases) {
        auto s = store();
        s.lanes = k.lanes;
        auto c = part();
        k.edit(c);
        EXPECT_EQ(s.divert(std::move(c)), k.taken) << k.what;
        EXPECT_EQ(s.declines, k.declines) << k.what;
        EXPECT_EQ(s.accepted, k.taken ? 1u : 0u) << k.what;
    }
}

TEST(StaticGxDivert, FilesUnderTheRightCellWithFacts) {
    auto s = store();
    auto w = part();
    // The instance entity picks the cell, so this batch is filed under ent(7) and not by its
    // position.
    w.wmo = gx::GxWmoCandidate{ent(7), 3, 9, 0, std::array<uint8_t, 3>{1, 2, 3}, true, true};
    ASSERT_TRUE(s.divert(std::move(w)));
    const auto& wi = s.wmo_cells.at(ent(7)).items.at(0);
    EXPECT_EQ(wi.wmo->batch_class, 2);  // transparent batch of an interior group
    EXPECT_EQ(wi.wmo->batch_order, 9);
    EXPECT_FALSE(wi.shade_lit);

    auto orphan = part(2, {-1, 0, 140});  // WMO facts without an instance nor prop facts
    orphan.wmo = gx::GxWmoCandidate{};
    ASSERT_TRUE(s.divert(std::move(orphan)));
    // An x of -1 gives cell -1, so the key rounds down; truncation would give cell 0.
    EXPECT_EQ(s.cells.count({-1, 1}), 1u);

    // set_a and set_a2 are separate allocations with equal contents. Sets are matched by value, so
    // three props make two regions; comparing pointers would make three.
    auto set_a = std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{1, 2});
    auto set_a2 = std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{1, 2});
    auto set_b = std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{4});
    for (auto set : {set_a, set_a2, set_b}) {
        auto p = part();
        p.prop = gx::GxPropCandidate{ent(8), set, true, 5};
        ASSERT_TRUE(s.divert(std::move(p)));
    }
    const auto& pc = s.prop_cells.at(ent(8));
    ASSERT_EQ(pc.referrer_sets.size(), 2u);
    EXPECT_EQ(pc.items[1].prop->region, 0);
    EXPECT_EQ(pc.items[2].prop->region, 1);
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so grid_key has
    // to deal with both first: NaN becomes 0 and 1e30 stops at the int32 maximum.
    EXPECT_EQ(gx::grid_key({std::nanf(""), 0, 1e30f}), (gx::CellKey{0, std::numeric_limits<int32_t>::max()}));
}

TEST(StaticGxDivert, DeclinesWhenTheCellOrRegionIndexIsFull) {
    auto s = store();
    for (size_t i = 0; i < gx::kMaxCellItems; ++i) ASSERT_TRUE(s.divert(part(1)));
    EXPECT_FALSE(s.divert(part(1)));
    EXPECT_EQ(s.cells.begin()->second.items.size(), gx::kMaxCellItems);

    auto p = store();
    for (size_t i = 0; i < gx::kMaxRegions; ++i) {
        auto c = part();
        c.prop = gx::GxPropCandidate{ent(2), std::make_shared<const std::vector<uint16_t>>(1, uint16_t(i)), false, 0};
        ASSERT_TRUE(p.divert(std::move(c)));
    }
    auto full = part();
    // The set {0, 0} equals none of the one-element sets above, so it needs a new region and is
    // refused. A set already present would not reach the limit.
    full.prop = gx::GxPropCandidate{ent(2), std::make_shared<const std::vector<uint16_t>>(2, 0), false, 0};
    EXPECT_FALSE(p.divert(std::move(full)));
    EXPECT_EQ(p.prop_cells.at(ent(2)).referrer_sets.size(), gx::kMaxRegions);
}

TEST(StaticGxDivert, FadersShareAPlacementAndReleaseByTile) {
    auto s = store();
    for (int i = 0; i < 2; ++i) {
        auto c = part(42);
        c.fade_seed = gx::GxFadeSeed{{}, std::nullopt, {}, {}, 0.3f, {0, 0, 0}};
        ASSERT_TRUE(s.divert(std::move(c)));
    }
    auto big = part(43, {20, 0, 20});
    // The 0.3 seeds give a fade start of 40.3 and an end of 50.3, while 7.5 gives an end of
    // kNeverFades. The cell keeps the smallest start and the largest end among its faders.
    big.fade_seed = gx::GxFadeSeed{{}, std::nullopt, {}, {}, 7.5f, {0, 0, 0}};
    big.owner = {1, 1};
    ASSERT_TRUE(s.divert(std::move(big)));
    auto& cell = s.cells.begin()->second;
    ASSERT_EQ(cell.faders.size(), 2u);
    EXPECT_EQ(cell.faders.at(42).batches.size(), 2u);
    EXPECT_FLOAT_EQ(cell.fade_start_min, 40.3f);
    EXPECT_EQ(cell.fade_end_max, gx::kNeverFades);
    // The box holds min x, min z, max x, max z of the placement points (10, 10) and (20, 20).
    EXPECT_EQ(*cell.fader_box, glm::vec4(10, 10, 20, 20));

    // The diverts left the cell dirty, so the flag is cleared by hand to show which release sets
    // it again.
    cell.dirty = false;
    s.release_owner(5, 5);  // owns nothing here
    EXPECT_FALSE(cell.dirty);
    EXPECT_FALSE(cell.reevaluate);
    // The fader now holds an entity. Releasing its owner must queue that entity in s.despawn, or
    // nothing would remember it once the fader is gone.
    cell.faders.at(43).state = gx::GxFeather{{ent(9)}, false};
    s.release_owner(1, 1);
    EXPECT_TRUE(cell.dirty);
    EXPECT_TRUE(cell.reevaluate);
    EXPECT_EQ(cell.items.size(), 2u);
    EXPECT_EQ(s.despawn, std::vector<engine::Entity>{ent(9)});
    // Cell-wide values are worked out again from the faders that remain, so the end can drop from
    // kNeverFades and the box can shrink to one point.
    EXPECT_FLOAT_EQ(cell.fade_end_max, 50.3f);
    EXPECT_EQ(*cell.fader_box, glm::vec4(10, 10, 10, 10));

    s.frame = 77;
    s.clear();
    EXPECT_EQ(s.accepted, 0u);
    EXPECT_EQ(s.frame, 77u);
    EXPECT_TRUE(s.cells.empty());
}

TEST(StaticGxBake, BytesOriginsAndWords) {
    gx::GxItem a;
    a.geometry = triangle(true);
    // After scaling by 2, a's corners lie at engine x 1000, 1000, 998 and z 2000, 1998, 2000; b's
    // x values are 2 higher. The joint box is x 998..1002 and z 1998..2000, and its centre is the
    // origin checked below.
    a.transform.translation = {1000, 10, 2000};
    a.transform.scale = glm::vec3(2.0f);
    a.wrap_x = true;
    a.shade_lit = true;
    a.wmo = gx::GxWmoFacts{5, 3, 1, {9, 8, 7}, true, true};
    gx::GxItem b = a;
    b.geometry = triangle(false);
    b.wmo->group = 6;
    b.transform.translation = {1002, 10, 2000};
    gx::GxCellDraw d;
    const std::vector<gx::GxItem> items{a, b};
    const gx::GxBakedMesh m = gx::bake_cell(d, items);
    ASSERT_EQ(d.items.size(), 2u);
    ASSERT_EQ(m.positions.size(), 6u);
    for (size_t n : {m.normals.size(), m.uvs.size(), m.colors.size(), m.words.size(), m.anchors.size()}) EXPECT_EQ(n, 6u);
    // Both meshes use indices 0, 1, 2; those of b are shifted by its vertex_start of 3.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.items[1].vertex_start, 3u);
    EXPECT_EQ(d.items[1].index_start, 3u);
    EXPECT_EQ(d.items[0].sidn, (std::array<uint8_t, 3>{9, 8, 7}));
    EXPECT_EQ(d.item_mask.size(), 1u);
    // Game (1,0,0) scaled 2 lands at engine (0, 0, -2) before translation.
    const glm::vec3 origin = d.origin;
    EXPECT_FLOAT_EQ(origin.x, 1000.0f);
    EXPECT_FLOAT_EQ(origin.z, 1999.0f);
    // Positions are stored relative to the origin: corner 1 of a is x 0, z -1. Small numbers keep
    // more float precision than world coordinates.
    EXPECT_FLOAT_EQ(m.positions[1].x + origin.x, 1000.0f);
    EXPECT_FLOAT_EQ(m.positions[1].z + origin.z, 1998.0f);
    EXPECT_EQ(m.anchors[1] + origin, a.transform.translation);
    EXPECT_EQ(m.anchors[4] + origin, b.transform.translation);
    EXPECT_EQ(m.normals[1], glm::vec3(0, 1, 0));  // game +Z is engine up
    EXPECT_EQ(m.uvs[0], glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(m.uvs[1], glm::vec2(0.0f));  // fewer UVs than positions
    EXPECT_EQ(m.colors[1], glm::vec4(0, 1, 0, 1));
    // Vertex 4 belongs to b, which has no colours, so it is filled with white and its word lacks
    // WORD_HAS_VC.
    EXPECT_EQ(m.colors[4], glm::vec4(1.0f));
    const uint32_t w = gx::WORD_WRAP_X | gx::WORD_SHADE_LIT | gx::WORD_WMO | gx::WORD_INTERIOR | gx::WORD_CLASS_INT |
                       gx::WORD_WINDOW;
    EXPECT_EQ(m.words[1], w | gx::WORD_HAS_VC);
    // The low bits of the word hold the item's index in the cell, 0 for a and 1 for b.
    EXPECT_EQ(m.words[4], w | 1u);
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[1].first, 6);
    EXPECT_FLOAT_EQ(d.bounds.half.x, 2.0f);  // engine x spans 998..1002
}

// An item whose geometry has indices but no vertices draws nothing, so every index stays inside
// the cell's vertices and the mesh can be uploaded.
TEST(StaticGxBake, AnItemWithoutVerticesAddsNoIndices) {
    gx::GxItem a;
    a.geometry = triangle(true);
    gx::GxItem empty = a;
    // The copy still has its three indices. Appended to the cell, they would point past its three
    // vertices.
    auto hollow = std::make_shared<gx::RenderSubmesh>(*triangle(true));
    hollow->positions.clear();
    empty.geometry = hollow;
    gx::GxCellDraw d;
    const std::vector<gx::GxItem> items{a, empty};
    const gx::GxBakedMesh m = gx::bake_cell(d, items);
    EXPECT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
}

// The record names its mesh; the vertices go to the mesh store for the render world alone, laid
// out as the shader reads them.
TEST(StaticGxBake, MeshGoesToTheStoreForTheRenderWorldOnly) {
    auto s = store();
    engine::Assets<engine::Mesh> meshes;
    ASSERT_TRUE(s.divert(part()));
    // flush_all skips the wait for a quiet cell. The flush clears it, so it is set again before
    // the second one.
    s.flush_all = true;
    gx::flush_static_gx(s, &meshes);
    ASSERT_EQ(s.grid_draws.size(), 1u);
    // Keeping the id and not a handle means the test does not hold the first mesh alive after its
    // record is replaced.
    const engine::AssetId<engine::Mesh> first = s.grid_draws.begin()->second->mesh.id();
    const engine::Mesh* m = meshes.get(first);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->keep_cpu);
    EXPECT_EQ(m->vertex_count(), 3u);
    EXPECT_EQ(m->indices(), (std::vector<uint32_t>{0, 1, 2}));
    using A = engine::gpu::VertexAttr;
    // Offsets are running sums of field sizes 12, 12, 8, 4, 12 and 16, ending at the stride of 64
    // with no padding.
    const engine::gpu::VertexLayout shader_inputs{
        64, {{0, A::F32x3, 0}, {1, A::F32x3, 12}, {2, A::F32x2, 24}, {3, A::U32, 32}, {4, A::F32x3, 36}, {5, A::F32x4, 48}}};
    EXPECT_EQ(m->layout(), shader_inputs);
    EXPECT_EQ(gx::gx_vertex_layout(), shader_inputs);

    // A re-bake makes a new mesh; the old one goes with the old record.
    ASSERT_TRUE(s.divert(part(2)));
    s.flush_all = true;
    gx::flush_static_gx(s, &meshes);
    const engine::AssetId<engine::Mesh> second = s.grid_draws.begin()->second->mesh.id();
    EXPECT_NE(second, first);
    meshes.handle_drops();
    EXPECT_FALSE(meshes.contains(first));
    ASSERT_TRUE(meshes.get(second));
    EXPECT_EQ(meshes.get(second)->vertex_count(), 6u);
}

TEST(StaticGxBake, SortIsStableByPipelineTextureAndGroup) {
    std::vector<gx::GxItem> items(5);
    const bool cut[] = {true, false, false, true, false};
    const uint16_t grp[] = {0, 4, 2, 0, 2};
    for (size_t i = 0; i < 5; ++i) {
        items[i].cutout = cut[i];
        items[i].wmo = gx::GxWmoFacts{grp[i]};
        // x records the starting index. Solid items come before cutouts: 4 (group 2) precedes 1
        // (group 4), and 2 follows them for its texture. Items 0 and 3 tie and keep their order.
        items[i].transform.translation.x = float(i);
    }
    items[2].texture = gx::TextureId{3};
    gx::sort_items(items, gx::CellKind::Wmo);
    std::vector<float> order;
    for (auto& i : items) order.push_back(i.transform.translation.x);
    EXPECT_EQ(order, (std::vector<float>{4, 1, 2, 0, 3}));
}

TEST(StaticGxBake, QuietPeriodsAndRemoval) {
    auto s = store();
    ASSERT_TRUE(s.divert(part()));
    const auto key = s.cells.begin()->first;
    for (int i = 0; i < 14; ++i) gx::flush_static_gx(s, nullptr);
    EXPECT_FALSE(s.grid_draws.contains(key));
    EXPECT_EQ(s.undrawn_regions(), 1u);
    gx::flush_static_gx(s, nullptr);  // 15 quiet frames
    ASSERT_TRUE(s.grid_draws.contains(key));
    EXPECT_EQ(s.undrawn_regions(), 0u);

    // Changed every frame: re-baked when 600 frames have passed since it went dirty.
    const auto first = s.grid_draws.at(key);
    int rebaked_at = -1;
    // A divert before each flush stops the cell from reaching 15 quiet frames, so the 600-frame
    // limit is what triggers the re-bake. The cell holds 601 items by then, and divert must still
    // have room for them.
    for (int i = 1; i <= 700 && rebaked_at < 0; ++i) {
        ASSERT_TRUE(s.divert(part(9)));
        gx::flush_static_gx(s, nullptr);
        if (s.grid_draws.at(key) != first) rebaked_at = i;
    }
    EXPECT_EQ(rebaked_at, 600);
    EXPECT_EQ(s.undrawn_regions(), 0u);  // dirty but an older draw is published

    // The parts share this owner, so the cell is emptied and the next flush withdraws its
    // published draw.
    s.release_owner(32, 32);
    s.flush_all = true;
    gx::flush_static_gx(s, nullptr);
    EXPECT_FALSE(s.grid_draws.contains(key));
    EXPECT_FALSE(s.flush_all);
}

TEST(StaticGxBake, CensusLineOnceTheDeclinesSettle) {
    auto s = store();
    auto census_lines = [] {
        size_t n = 0;
        for (const auto& l : engine::log::recent()) n += l.find("batch(es) accepted; declined") != std::string::npos;
        return n;
    };
    // Recent log lines are shared by the whole process, so those of earlier tests are dropped
    // before counting.
    engine::log::clear_recent();
    auto env = part();
    env.env_map = true;
    EXPECT_FALSE(s.divert(std::move(env)));
    // The first flush notices the decline and the other 59 are quiet, one short of the 60 needed.
    for (int i = 0; i < 60; ++i) gx::flush_static_gx(s, nullptr);
    EXPECT_EQ(census_lines(), 0u);  // changed at frame 1, not yet 60 quiet frames
    gx::flush_static_gx(s, nullptr);
    EXPECT_EQ(census_lines(), 1u);
    for (int i = 0; i < 700; ++i) gx::flush_static_gx(s, nullptr);
    EXPECT_EQ(census_lines(), 1u);  // unchanged: not written again
}

// The debug lines name a building's cells by its entity as the engine writes entities elsewhere,
// so they can be matched against the portal pass's lines.
TEST(StaticGxBake, BakeLinesNameTheBuildingByIndexAndGeneration) {
    auto s = store();
    auto wmo = part();
    // Index and generation are different and non-zero, so "7v2" shows that both are printed, and
    // in which order.
    wmo.wmo = gx::GxWmoCandidate{engine::Entity{7, 2}, 3, 9, 0, std::array<uint8_t, 3>{1, 2, 3}, true, true};
    ASSERT_TRUE(s.divert(std::move(wmo)));
    auto prop = part(2);
    prop.prop = gx::GxPropCandidate{engine::Entity{8, 3}, std::make_shared<const std::vector<uint16_t>>(1, 0), false, 0};
    ASSERT_TRUE(s.divert(std::move(prop)));
    // Must be in scope before the flush, because the lines searched for are written during it.
    const quarnel_fixtures::DebugLines lines;
    s.flush_all = true;
    gx::flush_static_gx(s, nullptr);
    EXPECT_GT(quarnel_fixtures::log_lines_with("static-gx: wmo 7v2 baked — 1 item(s), 1 group(s), 3 vert(s)"), 0u);
    EXPECT_GT(quarnel_fixtures::log_lines_with("static-gx: props 8v3 baked — 1 item(s), 1 set(s), 3 vert(s)"), 0u);
}
