// The liquid model: small grids (edges, dry cells, degenerate bases, mismatched sizes), the claim
// rule, stacked surfaces and margins, the near-plane probe, the water index and the forced verdict.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "quarnel_world/liquid/liquid.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace {

using namespace quarnel_world::liquid;
using quarnel_world::wmo_portal::WmoRoom;

// A width × height grid from (x0, y0) with one-yard steps, every z from `z(c, r)`.
WaterChunkInfo grid(uint32_t w, uint32_t h, std::function<float(uint32_t, uint32_t)> z, std::vector<bool> wet = {},
                    LiquidKind kind = LiquidKind::Still, std::optional<WmoPool> pool = std::nullopt, float x0 = 0, float y0 = 0) {
    // Vertices run row by row, so the one at (c, r) has index r * w + c; x grows with the column
    // and y with the row.
    std::vector<glm::vec3> v;
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) v.emplace_back(x0 + float(c), y0 + float(r), z(c, r));
    // An empty list stands for all wet, one flag per cell: a 3 × 3 grid gets 2 * 2 = 4. A test
    // that wants dry cells has to spell out every flag.
    if (wet.empty()) wet.assign(size_t(w - 1) * (h - 1), true);
    // make() compares the vertex and flag counts with w and h, and a mismatch yields a record that
    // answers nothing. The tests of wrong sizes therefore call make() directly instead of going
    // through this helper.
    return WaterChunkInfo::make(pool, kind, w, h, std::move(v), std::move(wet));
}
// The height is captured by value because the returned lambda outlives this call.
auto flat(float z) {
    return [z](uint32_t, uint32_t) { return z; };
}

TEST(LiquidGrid, HeightsCellsAndEdges) {
    // 3 × 3 vertices, z = c + 10 r, the upper right cell dry.
    const auto sloped = grid(3, 3, [](uint32_t c, uint32_t r) { return float(c) + 10.0f * float(r); }, {true, true, true, false});
    struct Case {
        const char* name;
        float x, y;
        std::optional<float> z;
    };
    // Expected heights follow from z = c + 10 r. At (0.5, 0.25) the blend gives 0.5 + 2.5 = 3, and
    // at (2, 0.5) the last column is used with full weight, giving 2 + 5 = 7. The point (2, 1)
    // already counts as part of the second row, whose right cell is dry, so it has no height.
    const Case cases[] = {
        {"a corner returns its own z exactly", 1, 0, 1.0f},
        {"an inner corner of a wet cell", 1, 1.0f - 1e-3f, 10.99f},
        {"bilinear inside a cell", 0.5f, 0.25f, 3.0f},
        {"the rectangle's edge is inside", 0, 0, 0.0f},
        {"the far edge of a wet cell", 2, 0.5f, 7.0f},
        {"a corner shared with a dry cell belongs to the dry one", 2, 1, std::nullopt},
        {"over the dry cell", 1.5f, 1.5f, std::nullopt},
        {"outside the rectangle", 2.5f, 0.5f, std::nullopt},
        {"not a number", NAN, 0.5f, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto z = sloped.surface_z_at(c.x, c.y);
        // Both sides must agree on having a height before either is dereferenced below. A mismatch
        // leaves the whole test, so the later cases do not run.
        ASSERT_EQ(z.has_value(), c.z.has_value());
        if (z) {
            EXPECT_FLOAT_EQ(*z, *c.z);
        }
    }
    // The bounds come from the wet cells: the lower right one carries x to 2 and the upper left
    // one carries y to 2.
    EXPECT_EQ(sloped.min_x, 0);
    EXPECT_EQ(sloped.max_x, 2);
    EXPECT_EQ(sloped.max_y, 2);
    // The vertex (2, 2) has z 22 but touches only the dry cell, so it stays out of the top. The
    // highest wet vertex is (1, 2) with 1 + 20 = 21.
    EXPECT_EQ(sloped.grid.top_z, 21.0f);
    EXPECT_EQ(sloped.grid.wet_z_range(), (std::pair<float, float>{0.0f, 21.0f}));

    // The cell tolerance: a thousandth of a cell past the last column still finds it with fu = 1.
    const auto one = grid(2, 2, flat(5));
    // Past the edge but within tolerance, the fraction is clamped: x = 1.001 gives column 0 with
    // fu exactly 1, so the height is never extrapolated beyond the last vertex. At 1.002 the
    // lookup fails.
    auto cell = one.grid.wet_cell_at(1.001f, 0.5f);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->col, 0u);
    EXPECT_EQ(cell->fu, 1.0f);
    EXPECT_FALSE(one.grid.wet_cell_at(1.002f, 0.5f));
    EXPECT_EQ(one.surface_z_at(0.3f, 0.9f), 5.0f) << "a flat one-cell grid is the same height everywhere";
}

TEST(LiquidGrid, EmptyDryAndDegenerateRecords) {
    // Heights exist at every vertex here, yet without a wet cell they count for nothing, neither
    // for the bounds nor for a lookup.
    const auto dry = grid(3, 3, flat(1), {false, false, false, false});
    EXPECT_FALSE(dry.rect_valid()) << "no wet cell: an inverted rectangle";
    EXPECT_FALSE(dry.surface_z_at(1, 1));

    // Sizes that do not agree give the empty record, which answers nothing.
    const auto wrong_flags = WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 2, 2, std::vector<glm::vec3>(4), {true, true});
    // Three vertices where 2 × 2 needs four.
    const auto wrong_verts = WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 2, 2, std::vector<glm::vec3>(3), {true});
    // A width of 1 leaves no column of cells, even though the vertex count of 4 is right.
    const auto too_narrow = WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 1, 4, std::vector<glm::vec3>(4), {});
    for (const auto* c : {&wrong_flags, &wrong_verts, &too_narrow}) {
        EXPECT_EQ(c->grid.width, 0u);
        EXPECT_FALSE(c->rect_valid());
        EXPECT_FALSE(c->surface_z_at(0, 0));
        // The empty record still returns a range, and its low end is -kFloatMax.
        EXPECT_EQ(c->grid.wet_z_range().first, -kFloatMax);
    }

    // Every vertex of a row at one point: no basis, the top answers over the whole rectangle.
    std::vector<glm::vec3> v{{0, 0, 1}, {0, 0, 2}, {4, 4, 3}, {4, 4, 4}};
    // The two vertices of each row coincide, so the step from column to column is zero and a point
    // cannot be turned into cell coordinates. A lookup inside the 0..4 square then falls back to
    // the highest z, 4, while wet_cell_at finds no cell.
    const auto degenerate = WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 2, 2, v, {true});
    EXPECT_FALSE(degenerate.grid.has_basis);
    EXPECT_EQ(degenerate.surface_z_at(2, 2), 4.0f);
    EXPECT_FALSE(degenerate.grid.wet_cell_at(2, 2));

    int cells = 0;
    // The corners arrive as (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1), so the last two are
    // the row above and not a walk around the cell. The checks sit inside the callback and would
    // pass unseen if it never ran, which is why the calls are counted.
    grid(3, 2, flat(0), {true, false}).for_each_wet_cell([&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        ++cells;
        EXPECT_EQ(a, glm::vec3(0, 0, 0));
        EXPECT_EQ(b, glm::vec3(1, 0, 0));
        EXPECT_EQ(c, glm::vec3(0, 1, 0));
        EXPECT_EQ(d, glm::vec3(1, 1, 0));
    });
    EXPECT_EQ(cells, 1);
}

TEST(LiquidClaims, WhoseSurfaceCounts) {
    const engine::Entity hut{5, 1}, other{6, 1};
    const auto terrain = grid(2, 2, flat(0));
    // The pool belongs to group 3 of the hut and has its floor at -2. The claims below name other
    // groups of the hut, to show that the instance is compared and the group is not.
    const auto pool = grid(2, 2, flat(0), {}, LiquidKind::Still, WmoPool{WmoRoom{hut, 3}, -2.0f});
    const auto unowned = grid(2, 2, flat(0), {}, LiquidKind::Still, WmoPool{WmoRoom{engine::Entity::PLACEHOLDER, 0}, -2.0f});
    struct Case {
        const char* name;
        const WaterChunkInfo* chunk;
        LiquidClaim claim;
        float probe;
        bool counts;
    };
    // The floor matters for inside and unknown claims alike: with the floor at -2 a probe at -2.5
    // fails and one at -1 passes. The placeholder row claims the very same room as the unowned
    // pool and still gets nothing, so equal instances are not enough when the instance is the
    // placeholder.
    const Case cases[] = {
        {"terrain water counts outdoors", &terrain, LiquidClaim::outdoors(), 0, true},
        {"terrain water does not count inside a WMO", &terrain, LiquidClaim::inside({hut, 1}, std::nullopt), 0, false},
        {"terrain water counts for an unknown claim", &terrain, LiquidClaim::unknown(), 0, true},
        {"a pool never counts outdoors", &pool, LiquidClaim::outdoors(), 0, false},
        {"any group of the same instance counts", &pool, LiquidClaim::inside({hut, 0}, std::nullopt), 0, true},
        {"another instance's pool does not", &pool, LiquidClaim::inside({other, 3}, std::nullopt), 0, false},
        {"below the pool's floor it does not", &pool, LiquidClaim::inside({hut, 3}, std::nullopt), -2.5f, false},
        {"an unknown claim takes a pool above its floor", &pool, LiquidClaim::unknown(), -1, true},
        {"an unowned pool never counts inside", &unowned, LiquidClaim::inside({engine::Entity::PLACEHOLDER, 0}, std::nullopt), 0, false},
        {"the flooded kind never makes a chunk count", &terrain, LiquidClaim::inside({hut, 1}, LiquidKind::Ocean), 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(counts_for(*c.chunk, c.claim, c.probe), c.counts) << c.name;

    quarnel_world::wmo_portal::WmoPortalInstance inst;
    // The list is indexed by group: group 0 holds the marker 255, group 1 holds 2, which reads as
    // Ocean, and group 2 is already past the end.
    inst.group_liquid = {255, 2};
    // The lookup returns null for an instance it does not know, and flood_of has to answer that
    // with no liquid.
    const PortalLookup lookup = [&](engine::Entity e) { return e == hut ? &inst : nullptr; };
    EXPECT_EQ(flood_of(hut, 1, lookup), LiquidKind::Ocean);
    EXPECT_FALSE(flood_of(hut, 0, lookup)) << "255: the group has no liquid";
    EXPECT_FALSE(flood_of(hut, 2, lookup)) << "past the list";
    EXPECT_FALSE(flood_of(other, 1, lookup)) << "no portal instance";
    // The argument has two levels of absence. A missing record gives the unknown claim, which
    // takes terrain water and pools; a record that holds no room gives outdoors, which takes no
    // pool.
    EXPECT_EQ(unit_claim(std::nullopt, lookup), LiquidClaim::unknown());
    EXPECT_EQ(unit_claim(std::optional<WmoRoom>{}, lookup), LiquidClaim::outdoors());
    // A camera without an interior claim counts as outdoors, not as unknown.
    EXPECT_EQ(camera_claim({}, lookup), LiquidClaim::outdoors());
    quarnel_world::wmo_portal::CameraInteriorClaim in_hut{quarnel_world::wmo_portal::InteriorClaim{{hut, 1}, false}};
    // The claim carries the room and also its flooding, which camera_claim fetches through the
    // lookup: group 1 of the hut gives Ocean.
    EXPECT_EQ(camera_claim(in_hut, lookup), LiquidClaim::inside({hut, 1}, LiquidKind::Ocean));
}

TEST(LiquidVerdict, StackedSurfacesMarginsAndTheNearPlane) {
    const auto lake = grid(2, 2, flat(10));
    const auto upper = grid(2, 2, flat(14), {}, LiquidKind::Ocean);
    const auto magma = grid(2, 2, flat(10), {}, LiquidKind::Magma);
    const glm::vec2 xy{0.5f, 0.5f};
    struct Case {
        const char* name;
        std::vector<const WaterChunkInfo*> chunks;
        float probe;
        Submersion verdict;
        float depth;
    };
    // Depth is the deciding surface's z minus the probe. At 8 the surfaces at 10 and 14 are both
    // above, and the nearer one gives 10 - 8 = 2. At 12 the lake lies below the probe and drops
    // out, leaving 14 - 12 = 2. Within the margin above water the depth is 0, never negative. The
    // order of the list matters only between equal heights.
    const Case cases[] = {
        {"0.005 above water is still wet", {&lake}, 10.005f, Submersion::Water, 0},
        {"0.005 above magma is dry", {&magma}, 10.005f, Submersion::Dry, 0},
        {"under two stacked surfaces the lower decides", {&upper, &lake}, 8, Submersion::Water, 2},
        {"between them only the upper holds", {&upper, &lake}, 12, Submersion::Ocean, 2},
        {"an equal later surface does not replace the first", {&magma, &lake}, 9, Submersion::Magma, 1},
        {"no surface: dry", {}, 0, Submersion::Dry, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict v = submersion_verdict(c.chunks, LiquidClaim::outdoors(), xy, c.probe);
        EXPECT_EQ(v.submersion, c.verdict);
        EXPECT_FLOAT_EQ(v.depth, c.depth);
    }

    // Looking straight down, the near plane's lowest corner lies below the eye.
    engine::Transform down = engine::Transform::looking_at({0, 10, 0}, {0, 0, 0}, {0, 0, -1});
    // The field of view is 90 degrees and the near distance 0.5. Looking down, the whole near
    // plane lies 0.5 below the eye; looking level, its lower edge does, so both probes come to 10
    // - 0.5 = 9.5.
    engine::Projection p{engine::Perspective{glm::half_pi<float>(), 1, 0.5f, 100}};
    EXPECT_NEAR(probe_height(down, &p), 9.5f, 1e-5f);
    engine::Transform level = engine::Transform::from_xyz(0, 10, 0);
    EXPECT_NEAR(probe_height(level, &p), 9.5f, 1e-5f) << "tan(45°) × 0.5 below the eye";
    // Without a projection there is no near plane, and the eye's own height is used.
    EXPECT_EQ(probe_height(level, nullptr), 10.0f);
}

TEST(LiquidIndexAndVerdict, TheCameraUnderWaterIsSubmerged) {
    engine::env::ScopedEnv env({});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    auto& w = app.world();
    // A river 40 yards across two index cells, surface at served z 5; the camera stands at served
    // (10, 10) — engine (−10, y, −10) — first above it, then under it.
    const auto river = grid(2, 2, flat(5), {}, LiquidKind::Rapids, std::nullopt, -5, 0);
    std::vector<glm::vec3> v{{-5, 0, 5}, {35, 0, 5}, {-5, 20, 5}, {35, 20, 5}};
    const auto wide = WaterChunkInfo::make(std::nullopt, LiquidKind::Rapids, 2, 2, v, {true});
    (void)river;
    const auto e = w.spawn(wide);
    // Served (x, y, z) becomes engine (-y, z, -x), so the engine's y is the served height: 8
    // stands 3 yards above the surface at 5.
    const auto cam = w.spawn(engine::Transform::from_xyz(-10, 8, -10), engine::Projection{engine::Perspective{1.0f, 1, 0.1f, 100}},
                             quarnel_world::view::WorldCamera{});
    // One update both indexes the newly spawned surface and settles the verdict, so the resources
    // may be read only after it.
    app.update();
    const auto& index = *w.res<WaterIndex>();
    EXPECT_EQ(index.over(10, 10), std::vector<engine::Entity>{e});
    EXPECT_EQ(index.over(34, 19), std::vector<engine::Entity>{e});
    // The surface ends at x = 35, well short of 70.
    EXPECT_TRUE(index.over(70, 10).empty());
    EXPECT_EQ(index.over_box({-100, -100}, {100, 100}), std::vector<engine::Entity>{e}) << "each entity once";
    EXPECT_EQ(w.res<Underwater>()->value, Submersion::Dry);

    w.get_mut<engine::Transform>(cam)->translation.y = 3;
    app.update();
    EXPECT_EQ(w.res<Underwater>()->value, Submersion::Water);
    // The depth is measured from the near-plane probe, not from the eye. With a field of view of 1
    // radian and near 0.1 the probe lies tan(0.5) * 0.1, about 0.055, under the eye, so the depth
    // is about 2.055 rather than 2. eye_z keeps the eye's own height.
    EXPECT_GT(w.res<SubmergedEye>()->depth, 2.0f);
    EXPECT_EQ(w.res<SubmergedEye>()->eye_z, 3.0f);

    w.despawn(e);
    app.update();
    EXPECT_TRUE(w.res<WaterIndex>()->over(10, 10).empty()) << "a removal rebuilds the index";
}

TEST(WaterIndex, ASurfaceReachingPastTheMapIsWalkedOnlyInsideIt) {
    // A surface spanning 60000 yards along x (wild coordinates, as a tilted placement lifting absurd
    // heights into x would give) and one cell along y.
    WaterIndex index;
    const engine::Entity e{7, 0};
    // The arguments are min x, max x, min y, max y. The range is cut to the map before its cells
    // are walked, so the work is bounded by the map however wild the coordinates are.
    index.insert(e, -30000, 30000, 1, 2);
    EXPECT_LE(index.cells.size(), 1026u) << "only the map's cells, not the 1802 the rectangle covers";
    EXPECT_EQ(index.over(0, 1), std::vector<engine::Entity>{e});
    EXPECT_EQ(index.over(17000, 1), std::vector<engine::Entity>{e}) << "the map's edge is still covered";
    EXPECT_EQ(index.over(-17060, 1), std::vector<engine::Entity>{e});
    EXPECT_EQ(index.over_box({-40000, -40000}, {40000, 40000}), std::vector<engine::Entity>{e})
        << "a box wider than the map still finds it";

    WaterIndex outside;
    // At 17060 a point is still on the map and at 20000 it is not. A range wholly outside must
    // come out empty and not be clamped onto the border cells.
    outside.insert(e, 20000, 21000, 1, 2);
    EXPECT_TRUE(outside.cells.empty()) << "a surface wholly past the map's edge lands in no cell";
}

TEST(ForcedSubmersion, ParsesTheSwitchAndReleasesOnce) {
    struct Case {
        const char* text;
        std::optional<uint32_t> v;
    };
    // One leading plus is accepted. 4294967295 is the largest uint32_t, and the next number is
    // refused rather than wrapped to 0.
    const Case cases[] = {{"3", 3u}, {"+3", 3u}, {"-3", std::nullopt}, {"3.0", std::nullopt}, {"", std::nullopt},
                          {"4294967295", 4294967295u}, {"4294967296", std::nullopt}, {"++3", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_forced_frames(c.text), c.v) << c.text;
    {
        engine::env::ScopedEnv env({{"QUARNEL_FORCE_SUB", "+3"}});
        EXPECT_EQ(forced_submersion_frames(), 3u);
    }
    // The counter carries the frames already forced from one step to the next, so it has to live
    // outside the loop.
    ForceCounter counter;
    std::vector<bool> forced;
    for (int i = 0; i < 5; ++i) {
        // A fresh verdict each round means that Water can come only from this round's step. With a
        // limit of 3, rounds one to three are forced and the last two stay Dry.
        Underwater u;
        forced.push_back(force_step(counter, 3, u));
        EXPECT_EQ(u.value, forced.back() ? Submersion::Water : Submersion::Dry);
    }
    EXPECT_EQ(forced, (std::vector<bool>{true, true, true, false, false}));
}

// The bounds read in whole yards, the heights with two decimals.
TEST(LiquidDescription, BoundsInWholeYards) {
    // The grid spans x -1.4..0.6 and y 10.6..12.6. Rounding to the nearest yard gives -1..1 and
    // 11..13; rounding down would give -2..0 and 10..12.
    const auto pond = grid(3, 3, flat(4.25f), {}, LiquidKind::Still, std::nullopt, -1.4f, 10.6f);
    const std::pair<engine::Entity, const WaterChunkInfo*> chunks[] = {{engine::Entity{1, 0}, &pond}};
    const auto lines = describe_at(LiquidClaim::outdoors(), {0, 11.5f, 0}, chunks);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("  grid z [4.25..4.25]  xy [-1..1, 11..13]")) << lines[0];
}

TEST(LiquidDescription, DryCellsSortByTheirTop) {
    // Only two diagonal cells are wet. The point (1.5, 0.5) lies inside the rectangle but over a
    // dry cell, so the lake has no surface there and is placed by its top, 4, after the other
    // grid's 1.
    const auto lake = grid(3, 3, flat(4), {true, false, false, true});
    const auto deep = grid(3, 2, flat(1));
    const std::pair<engine::Entity, const WaterChunkInfo*> chunks[] = {{engine::Entity{1, 0}, &lake}, {engine::Entity{2, 0}, &deep}};
    const auto lines = describe_at(LiquidClaim::outdoors(), {1.5f, 0.5f, 0}, chunks);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("WET-CELL surface z 1.00 (+1.00 over feet)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("box-only (dry here)"), std::string::npos) << lines[1];
    // The flooded room adds a line of its own ahead of the two surfaces. Surfaces that do not
    // count for the claim are marked but still listed.
    const auto flooded = describe_at(LiquidClaim::inside({engine::Entity{5, 1}, 2}, LiquidKind::Slime), {1.5f, 0.5f, 0}, chunks);
    ASSERT_EQ(flooded.size(), 3u);
    EXPECT_TRUE(flooded[0].starts_with("WHOLE-GROUP OVERRIDE g2 \u25C0 YOURS Slime")) << flooded[0];
    EXPECT_NE(flooded[1].find("\u00B7 other room"), std::string::npos) << "terrain water is not the room's";
    // The list names what lies over or under the point, whatever the verdict: the surface at 1
    // appears although the probe at 2.9 is above it. The lake is left out because its cell here is
    // dry.
    EXPECT_EQ(submersion_dump(Submersion::Dry, LiquidClaim::outdoors(), {1.5f, 0.5f, 3}, 2.9f, std::vector<const WaterChunkInfo*>{&lake, &deep}),
              "[submerged] Dry claim Outdoors eye [1.5 0.5 3.00] probe-z 2.90 over-xy Still z 1.00 adt");
}

}  // namespace
