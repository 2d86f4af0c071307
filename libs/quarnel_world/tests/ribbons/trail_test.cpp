// Ribbon trails: spawn gating, the emission carry, expiry and fall, the culled hold, cells and the
// strip's quads.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_world/ribbons/trail.hpp"

namespace {

using namespace quarnel_world::ribbons;

// Follows a ribbon trail through its life: whether it may start, how edges are born, age and fall,
// and how they become quads. The record built here passes the start checks by default, and tests
// change single fields to make it fail or to reach an edge case. Emission, expiry and strip
// building all work on the same edge list, ordered oldest first, and take the time as an argument,
// so tests can step it by hand without a running app.
quarnel_assets::m2::ModelRibbon record(float rate = 30.0f, float above = 1.0f, float below = 0.5f) {
    quarnel_assets::m2::ModelRibbon r;
    r.definition.edges_per_second = rate;
    r.definition.height_above.keys = {{0, above}};
    r.definition.height_below.keys = {{0, below}};
    r.definition.edge_lifetime = 1.0f;
    r.definition.position = {1, 2, 3};
    r.bone_pivot = {1, 1, 1};
    r.reach = 5.0f;
    r.texture = quarnel_world::particles::ImageHandle::fixed(9);
    return r;
}

TEST(RibbonSpawn, GatesOffsetAndOrderBias) {
    engine::env::ScopedEnv env({});
    const engine::Entity parent{};
    auto t = make_trail(record(), parent, true, 2.0f, {}, {}, {});
    ASSERT_TRUE(t);
    // Position minus bone pivot is (0, 1, 2); the engine axes are (-y, z, -x) of the game's, which
    // gives (-1, 2, 0).
    EXPECT_EQ(t->offset, glm::vec3(-1, 2, 0));  // (0, 1, 2) in game axes
    EXPECT_FLOAT_EQ(t->order_bias, 11.0f);
    // The bias is capped: with a reach of 5, a scale of 100 would otherwise take it far past 32.
    EXPECT_FLOAT_EQ(make_trail(record(), parent, false, 100.0f, {}, {}, {})->order_bias, 32.0f);
    EXPECT_FALSE(make_trail(record(0.0f), parent, false, 1, {}, {}, {}));
    // Heights of 0 above and -1 below leave the ribbon no width to draw.
    EXPECT_FALSE(make_trail(record(30, 0, -1), parent, false, 1, {}, {}, {}));
    auto bare = record();
    bare.texture.reset();
    EXPECT_FALSE(make_trail(bare, parent, false, 1, {}, {}, {}));
    engine::env::ScopedEnv off({{"QUARNEL_NO_PARTICLES", ""}});
    EXPECT_FALSE(make_trail(record(), parent, false, 1, {}, {}, {}));
}

TEST(RibbonEdges, CarryAlternatesAndBirthsSpreadOverTheFrame) {
    engine::env::ScopedEnv env({});
    auto t = *make_trail(record(), engine::Entity{}, false, 1, {}, {}, {});
    std::vector<size_t> added;
    float elapsed = 0;
    // 30 edges a second over 0.05 s is 1.5 a frame. The first frame emits 1 and carries 0.5, the
    // second reaches 2 and carries nothing, and the pattern repeats.
    for (int f = 0; f < 4; ++f) {
        elapsed += 0.05f;
        const size_t before = t.edges.size();
        emit_edges(t, {0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f, elapsed, 0.05f);
        added.push_back(t.edges.size() - before);
    }
    EXPECT_EQ(added, (std::vector<size_t>{1, 2, 1, 2}));
    // Edges 1 and 2 are both from the second frame, which ends at 0.1 s. They are born 0.025 s
    // apart, and the older one starts with that time already counted as fall.
    const Edge& older = t.edges[1];
    const Edge& newer = t.edges[2];
    EXPECT_FLOAT_EQ(older.born, 0.1f - 0.025f);
    EXPECT_FLOAT_EQ(older.fall, 0.025f);
    EXPECT_FLOAT_EQ(newer.born, 0.1f);
    EXPECT_EQ(newer.top, glm::vec3(0, 1, 0));
    EXPECT_EQ(newer.bottom, glm::vec3(0, -0.5f, 0));

    // Room is left for one edge, while 0.1 s at this rate asks for three; the list must stop at
    // its limit.
    t.edges.resize(kMaxEdges - 1);
    emit_edges(t, {}, {0, 1, 0}, 1, 1, elapsed, 0.1f);
    EXPECT_EQ(t.edges.size(), kMaxEdges);
}

TEST(RibbonEdges, ExpireFallAndHoldWhileCulled) {
    engine::env::ScopedEnv env({});
    auto r = record();
    r.definition.gravity = -2.0f;
    auto t = *make_trail(r, engine::Entity{}, false, 1, {}, {}, {});
    t.edges = {Edge{{0, 1, 0}, {0, 0, 0}, 0.0f, 0.0f}, Edge{{0, 1, 0}, {0, 0, 0}, 0.5f, 0.0f}};
    expire_and_fall(t, 1.0f, 0.1f);  // the first reached its lifetime of 1 s
    ASSERT_EQ(t.edges.size(), 1u);
    // Gravity -2 times the square of 0.1 s moves the edge by -0.02.
    EXPECT_FLOAT_EQ(t.edges[0].top.y, 1.0f - 0.02f);
    expire_and_fall(t, 1.1f, 0.1f);
    EXPECT_FLOAT_EQ(t.edges[0].top.y, 1.0f - 0.02f - 0.06f);  // gravity x fall^2: 0.02 then 0.08 in all
    // Born at 0.5 s, this edge would normally end at 1.5 s. It survives at 11.2 s, although even
    // the 1.2 s since the hold exceed its lifetime, so time spent held does not age it.
    hold_while_culled(t, 10.0f);
    expire_and_fall(t, 11.2f, 0.1f);
    EXPECT_EQ(t.edges.size(), 1u);

    quarnel_world::particles::EmitterFade fade;
    fade.radius = 0.4f;
    EXPECT_FALSE(within_fade(fade, {50.5f, 0, 0}));
    EXPECT_TRUE(within_fade(fade, {49.5f, 0, 0}));
}

TEST(RibbonStrip, CellsQuadsAndDraining) {
    engine::env::ScopedEnv env({});
    auto r = record();
    r.definition.tile_rows = 2;
    r.definition.tile_columns = 4;
    // Two rows of four make cells 0 to 7. Slot 9 is held to the last one, column 3 of row 1, and
    // does not wrap round to cell 1.
    r.definition.texture_slot = 9;
    auto t = *make_trail(r, engine::Entity{}, false, 1, {}, {}, {});
    const TexCell cell = tex_cell(t.def);
    EXPECT_FLOAT_EQ(cell.u0, 0.75f);
    EXPECT_FLOAT_EQ(cell.u1, 1.0f);
    EXPECT_FLOAT_EQ(cell.v_top, 0.5f);
    EXPECT_FLOAT_EQ(cell.v_bottom, 1.0f);

    for (float x : {0.0f, 1.0f, 2.0f}) t.edges.push_back(Edge{{x, 1, 0}, {x, -1, 0}, x * 0.25f, 0});
    std::vector<quarnel_world::particles::quads::Vertex> out;
    StripInput in;
    in.elapsed = 0.5f;
    in.color = {1, 0, 0, 1};
    const glm::vec3 head = build_strip(t, in, out);  // draining: the newest edge's middle
    EXPECT_EQ(head, glm::vec3(2, 0, 0));
    // Three edges make two pairs, with four vertices each.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].position, glm::vec3(2, -1, 0));  // A.bottom of the newest pair
    EXPECT_EQ(out[1].position, glm::vec3(1, -1, 0));
    EXPECT_EQ(out[2].position, glm::vec3(1, 1, 0));
    // The age runs across the cell's own width of 0.25, so u stays inside the cell and never
    // reaches a neighbour.
    EXPECT_FLOAT_EQ(out[1].uv.x, 0.75f + 0.25f * 0.25f);  // age (0.5 - 0.25) / 1

    // While emitting, the live point p joins the strip ahead of the newest edge, which adds a
    // third quad and moves the head to p.
    in.emitting = true;
    in.p = {3, 0, 0};
    in.above = in.below = 1.0f;
    out.clear();
    EXPECT_EQ(build_strip(t, in, out), glm::vec3(3, 0, 0));
    EXPECT_EQ(out.size(), 12u);
    EXPECT_EQ(strip_points(t, false), 3u);
}

}  // namespace
