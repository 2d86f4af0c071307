// The effect lane without a GPU: commits and batches, quad index expansion, the parameter table
// (standard entries, clip dedupe, the 64-entry limit, aligned offsets) and run merging over fake
// sorted phases.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/sorted_phase.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/runs.hpp"

namespace {

using namespace quarnel_world::lane;
using engine::render::PhaseItem;

// A vertex that differs from its neighbours only in x. The commit test looks at ranges, so the
// rest is filler.
EffectVertex at(float x) { return EffectVertex{{x, 0, 0}, {0, 0}, {1, 1, 1, 1}}; }

TEST(LaneCommit, RangesFollowTheVerticesOfEachBatch) {
    EffectQuads q;
    EffectDrawSpec spec;
    spec.lighting = 1;
    {
        // The inner scope ends the batch before the queue is used again.
        auto b = q.batch(spec);
        const EffectVertex v[4] = {at(0), at(1), at(2), at(3)};
        b.vertices(v);
        std::move(b).quads();
    }
    std::move(q.batch(spec)).tris();  // closed with no vertices: no draw
    {
        auto dropped = q.batch(spec);
        const EffectVertex v[3] = {at(4), at(5), at(6)};
        dropped.vertices(v);  // never closed: its vertices stay, undrawn
    }
    spec.lighting = 2;
    // Seven, not four: the abandoned batch left its three vertices behind. The next range has to
    // start after them, or it would draw them.
    const uint32_t start = q.vertex_count();
    q.vertices.push_back(at(7));
    q.vertices.push_back(at(8));
    q.vertices.push_back(at(9));
    // The lower-level way to commit: the caller pushes vertices itself, and the draw takes those
    // from start up to the current end, here 7 to 10.
    q.commit_tris(start, spec);
    // Four attempts give two draws, since neither the empty batch nor the unclosed one adds any.
    ASSERT_EQ(q.draws.size(), 2u);
    EXPECT_EQ(q.draws[0].start, 0u);
    EXPECT_EQ(q.draws[0].end, 4u);
    EXPECT_FALSE(q.draws[0].tris);
    EXPECT_TRUE(q.draws[0].lit);
    EXPECT_EQ(q.draws[1].start, 7u);
    EXPECT_EQ(q.draws[1].end, 10u);
    EXPECT_TRUE(q.draws[1].tris);
    EXPECT_FALSE(q.draws[1].lit) << "only lighting 1 lights a draw";
}

TEST(LaneIndices, QuadsExpandToTwoTrianglesEach) {
    struct Case {
        const char* name;
        uint32_t start, end;
        bool tris;
        std::vector<uint32_t> want;
    };
    // Each quad a, b, c, d becomes a, b, c and a, c, d. Six vertices hold one whole quad, so the
    // last two produce no indices.
    const Case cases[] = {
        {"eight quad vertices from 100", 100, 108, false, {100, 101, 102, 100, 102, 103, 104, 105, 106, 104, 106, 107}},
        {"a ragged quad tail is left out", 0, 6, false, {0, 1, 2, 0, 2, 3}},
        {"a triangle list takes every vertex", 5, 8, true, {5, 6, 7}},
    };
    for (const auto& c : cases) {
        EffectDraw d;
        d.start = c.start;
        d.end = c.end;
        d.tris = c.tris;
        std::vector<uint32_t> got;
        append_draw_indices(d, got);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(LaneParams, StandardEntriesAndClipDedupe) {
    std::vector<EffectDraw> draws(3);
    draws[0].clip = std::array<float, 4>{1, 2, 3, 4};
    draws[0].fog = EffectFog::Scene;
    draws[1] = draws[0];  // the same pair: one entry
    draws[2] = draws[0];
    draws[2].fog = EffectFog::Rain;  // another fog mode: its own entry
    // Both the left and right edges move with i, so the seventy rectangles are distinct and none
    // can share an entry.
    for (int i = 0; i < 70; ++i) {
        EffectDraw d;
        d.clip = std::array<float, 4>{float(i), 0, float(i) + 10, 10};
        draws.push_back(d);
    }
    const uint32_t stride = 256;
    const ParamTable t = build_params(draws, stride);
    // An entry is two groups of four floats, 32 bytes, which an alignment of 48 rounds up to 48.
    EXPECT_EQ(build_params({}, 48).fog_offsets[1], 48u) << "offsets round up to the device's alignment";
    EXPECT_EQ(t.clipped.size(), kMaxClipEntries);
    // The table starts with one entry per fog mode, and the clip entries follow. With six modes,
    // the first clip pair lands in slot 6.
    EXPECT_EQ(t.bytes.size(), (kFogModes + kMaxClipEntries) * stride);
    for (uint32_t f = 0; f < kFogModes; ++f) EXPECT_EQ(t.fog_offsets[f], f * stride);
    EXPECT_EQ(t.offset_of(draws[0]), 6 * stride);
    EXPECT_EQ(t.offset_of(draws[1]), 6 * stride);
    EXPECT_EQ(t.offset_of(draws[2]), 7 * stride);
    // Two pairs plus 62 of the seventy rectangles fill the table; the rest draw unclipped.
    EXPECT_EQ(t.offset_of(draws[3 + 61]), (8 + 61) * stride);
    // A draw that finds no room falls back to the standard entry of its own fog mode, so it loses
    // its clipping but keeps its fog.
    EXPECT_EQ(t.offset_of(draws[3 + 62]), t.fog_offsets[0]) << "the 65th distinct rectangle is drawn without clipping";

    EffectParams rain, clipped;
    // The table is raw bytes, so entries are copied out instead of being read through a cast
    // pointer.
    std::memcpy(&rain, t.bytes.data() + t.fog_offsets[5], sizeof rain);
    std::memcpy(&clipped, t.bytes.data() + 7 * stride, sizeof clipped);
    EXPECT_EQ(rain.fog, (std::array<float, 4>{0, 1, 70, 75}));
    EXPECT_EQ(rain.clip, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(clipped.fog, rain.fog);
    EXPECT_EQ(clipped.clip, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(standard_params(EffectFog::Grey).fog, (std::array<float, 4>{4, 0, 0, 0}));
}

// A fake sorted phase: lane items naming draws, and other items of draw function 7.
struct FakePhase {
    std::vector<PhaseItem> items;
    // Before merging, first is an index into the draws. merge_runs() rewrites it to an index into
    // the merged calls and sets count to the number of items the run covers.
    void lane(uint32_t draw, uint32_t pipeline = 1) {
        PhaseItem it;
        it.draw_fn = 0;
        it.first = draw;
        it.count = 1;
        it.pipeline = pipeline;
        items.push_back(it);
    }
    void other() {
        PhaseItem it;
        it.draw_fn = 7;
        items.push_back(it);
    }
};

// Quads with back-to-back vertex ranges and equal settings, so neighbours can merge unless a test
// changes one of them.
std::vector<EffectDraw> quads(uint32_t n, uint32_t texture = 3) {
    std::vector<EffectDraw> d(n);
    for (uint32_t i = 0; i < n; ++i) {
        d[i].start = 4 * i;
        d[i].end = 4 * i + 4;
        d[i].texture = {texture, 0};
    }
    return d;
}

TEST(LaneRuns, CompatibleNeighboursMergeAndAnythingBetweenSplitsThem) {
    auto draws = quads(6);
    draws[4].texture = {9, 0};  // another texture
    const ParamTable params = build_params(draws, 256);
    FakePhase p;
    p.lane(0);
    p.lane(1);
    p.lane(2);
    p.other();
    p.lane(3);
    p.lane(4);
    p.lane(5, 2);  // another pipeline
    p.lane(99);    // not a draw
    p.lane(0);
    std::vector<uint32_t> indices;
    std::vector<MergedDraw> merged;
    // The 0 is the lane's draw function, the value lane() gives its items. Items with another
    // function are not merged and end the current run.
    merge_runs(p.items, 0, draws, params, indices, merged);
    // The runs are draws 0 to 2, then 3, 4, 5 and finally 0 again.
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0].first, 0u);
    EXPECT_EQ(merged[0].end, 18u) << "three quads in one call";
    EXPECT_EQ(p.items[0].first, 0u);
    EXPECT_EQ(p.items[0].count, 3u);
    EXPECT_EQ(p.items[4].first, 1u);
    EXPECT_EQ(p.items[4].count, 1u) << "the other item split the run";
    EXPECT_EQ(p.items[5].first, 2u) << "another texture starts a run";
    EXPECT_EQ(p.items[6].first, 3u) << "another pipeline starts a run";
    EXPECT_EQ(p.items[7].count, 0u) << "an invalid draw index gets the empty range";
    EXPECT_EQ(p.items[8].first, 4u);
    // Seven valid lane items at six indices each. Draw 0 appears twice and is indexed twice, while
    // the invalid item adds nothing.
    EXPECT_EQ(indices.size(), 7u * 6u);

    // The engine's loop visits the first item of each run once.
    std::vector<size_t> visited;
    // A run of three is stepped over as a whole, from item 0 to item 3. Item 7 has a count of zero
    // and must still move the loop on by one, or it would never end.
    for (size_t i = 0; i < p.items.size(); i = engine::render::next_item(p.items, i)) visited.push_back(i);
    EXPECT_EQ(visited, (std::vector<size_t>{0, 3, 4, 5, 6, 7, 8}));

    // A second view of the same draws indexes them again.
    FakePhase second;
    second.lane(0);
    // The output vectors are appended to, not cleared, so this view's run starts at index 42,
    // right after the first view's 7 * 6.
    merge_runs(second.items, 0, draws, params, indices, merged);
    EXPECT_EQ(indices.size(), 8u * 6u);
    EXPECT_EQ(merged.back().first, 42u);
}

TEST(LaneRuns, TraceLinesNameTheKnownProducersInTheirDebugForms) {
    auto draws = quads(3);
    draws[0].sort_bias = sort_bias::shadow;
    // The values are picked for rounding to one decimal: 12.26 becomes 12.3, and -0.04 becomes
    // -0.0 with its sign kept.
    draws[0].anchor = {12.26f, -3.0f, -0.04f};
    draws[0].texture = {5, 2};
    draws[1].sort_bias = 3.0f;  // no known producer: no line
    draws[2].sort_bias = sort_bias::ground_fx;
    draws[2].anchor = {-1.0f, 100.0f, 7.5f};
    draws[2].start = 8;
    draws[2].end = 16;  // two quads
    const ParamTable params = build_params(draws, 256);
    FakePhase p;
    p.lane(0);
    p.lane(1);
    p.other();
    p.lane(2);
    // The sort value of the phase item is what the trace prints as dist.
    p.items[0].sort = -52004.46f;
    p.items[3].sort = 8190.24f;
    std::vector<uint32_t> indices;
    std::vector<MergedDraw> merged;
    RunTrace trace;
    merge_runs(p.items, 0, draws, params, indices, merged, &trace);
    // Item numbers are positions in the phase, so the foreign item at 2 makes the last draw item
    // 3. Its indices start at 12 because the untraced draw 1 still takes 6 to 12.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "  item 0: shadow anchor Vec3(12.3, -3.0, -0.0), dist -52004.5, verts 4, indices 0..6, "
                               "tex AssetId { index: 5, generation: 2 }",
                               "  item 3: ground-fx anchor Vec3(-1.0, 100.0, 7.5), dist 8190.2, verts 8, indices 12..24, "
                               "tex AssetId { index: 3, generation: 0 }",
                           }));
}

TEST(LaneRuns, ClippedAndLightBufferedDrawsKeepTheirOwnCalls) {
    auto draws = quads(3);
    // Draws 0 and 2 still match each other, but the clipped draw lies between them, so three calls
    // remain.
    draws[1].clip = std::array<float, 4>{0, 0, 8, 8};
    const ParamTable params = build_params(draws, 16);  // 16-byte alignment: 32-byte entries
    FakePhase p;
    for (uint32_t i = 0; i < 3; ++i) p.lane(i);
    std::vector<uint32_t> indices;
    std::vector<MergedDraw> merged;
    merge_runs(p.items, 0, draws, params, indices, merged);
    ASSERT_EQ(merged.size(), 3u);
    // The first clip entry follows the six fog entries: 6 * 32 = byte 192. The unclipped draws use
    // the standard entry at 0.
    EXPECT_EQ(merged[1].params_offset, 6u * 32u);
    EXPECT_EQ(merged[2].params_offset, 0u);
}

}  // namespace
