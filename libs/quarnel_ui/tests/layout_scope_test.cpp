// The layout scope's graph and the fingerprint lanes of layout inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/layout/fingerprint.hpp"
#include "quarnel_ui/script/layout_cache.hpp"
#include "quarnel_ui/script/types.hpp"

namespace {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::LayoutInput;
using quarnel_ui::script::layout_cache::frame_node_hash;
using quarnel_ui::script::layout_cache::InputFingerprint;
using quarnel_ui::script::layout_cache::LayoutScope;
using quarnel_ui::script::layout_cache::region_node_hash;
using quarnel_ui::script::types::RegionData;
namespace point = quarnel_ui::layout::point;

// Gives the float's raw bits widened to 64, so the upper half is zero. -0.0f becomes 0x80000000
// and 0.0f becomes 0; a numeric conversion would turn both into 0 and lose the sign.
uint64_t scope_test_bits(float value) { return std::bit_cast<uint32_t>(value); }

// Vectors worked out apart from this code, value by value.
TEST(LayoutFingerprint, LanesMatchReferenceVectors) {
    struct Case {
        std::vector<uint64_t> values;
        uint64_t lane1, lane2, node;
    };
    // The empty row feeds nothing, so it pins the starting values of both lanes. The {0} row shows
    // that a fed zero still moves both lanes, and the absent row that the marker hashes
    // differently from a real 0.
    const Case cases[] = {
        {{}, 0xcbf29ce484222325ull, 0x9e3779b97f4a7c15ull, 0xb4b8e0f11a155a9cull},
        {{0}, 0xaf63bd4c8601b7dfull, 0x2e72b4654e79d8d1ull, 0xe11a659da87303baull},
        {{1, 2, 3}, 0xd0aa6218672cf5abull, 0x0a6c1cf9fe095579ull, 0x2ea337616d40e952ull},
        {{InputFingerprint::absent}, 0x509c41b379fe466eull, 0xd23b9bc2c4309a62ull, 0x94acdbd1abc5ddacull},
        {{scope_test_bits(1.5f), scope_test_bits(-0.0f)}, 0x883329d962ab6fedull, 0x53d0aebff489eb5dull,
         0x7cbac284317bc152ull},
    };
    for (const Case& c : cases) {
        // Each row needs a new fingerprint, because feed folds a value into whatever the lanes
        // already hold.
        InputFingerprint fingerprint;
        for (const uint64_t value : c.values) fingerprint.feed(value);
        EXPECT_EQ(fingerprint.lane1, c.lane1) << c.values.size();
        EXPECT_EQ(fingerprint.lane2, c.lane2) << c.values.size();
        EXPECT_EQ(fingerprint.node_hash(), c.node) << c.values.size();
    }
}

TEST(LayoutFingerprint, NodeHashesMatchReferenceVectors) {
    const LayoutInput plain = LayoutInput::sized({}, 10, 20);
    EXPECT_EQ(frame_node_hash(plain, std::nullopt), 0xc4c9d42919a32350ull);
    // The anchor inside the input is the frame's own; the one passed beside it below is the scroll
    // anchor, which is hashed as well.
    const LayoutInput anchored = LayoutInput::sized({Anchor{0, 5, -3, point::Center, point::Center}}, 10, 20);
    EXPECT_EQ(frame_node_hash(anchored, Anchor{7, 2.5f, -1, point::TopLeft, point::TopLeft}), 0xca1ef2f3d872bc07ull);

    // Anchored without a size: what its natural size comes from counts too.
    RegionData region;
    region.anchors = {Anchor{3, 0, 0, point::TopLeft, point::TopLeft}};
    region.solid_color = quarnel_ui::script::types::Color{};
    region.texture = "ab";
    EXPECT_EQ(region_node_hash(region), 0x941578e5acfc40a6ull);
    // With a full size the fill does not count; the measurement does, beside a text.
    region.size = std::array<float, 2>{4, 5};
    region.text = "x";
    region.measured = quarnel_ui::script::types::TextMeasurement{0, 30, 12, 0};
    EXPECT_EQ(region_node_hash(region), 0x2eae3b6f8c842a30ull);
    region.texture.reset();
    EXPECT_EQ(region_node_hash(region), 0x2eae3b6f8c842a30ull);
    // An emptied text keeps its last measurement, which then no longer counts.
    const uint64_t with_text = region_node_hash(region);
    // Only the string changes here. Size, colour and measurement stay as set above, so the
    // different hash comes from the text becoming empty.
    region.text = "";
    EXPECT_NE(region_node_hash(region), with_text);
}

// Order has to count because the solver takes the later of two anchors on one point, so a swapped
// list can place a frame elsewhere. The zeros compare equal as floats and differ only in their
// bits.
TEST(LayoutFingerprint, AnchorOrderAndSignedZeroMatter) {
    const Anchor a{1, 0, 0, point::TopLeft, point::TopLeft};
    const Anchor b{2, 0, 0, point::BottomRight, point::BottomRight};
    EXPECT_NE(frame_node_hash(LayoutInput::sized({a, b}, 0, 0), std::nullopt),
              frame_node_hash(LayoutInput::sized({b, a}, 0, 0), std::nullopt));
    EXPECT_NE(frame_node_hash(LayoutInput::sized({}, 0.0f, 0), std::nullopt),
              frame_node_hash(LayoutInput::sized({}, -0.0f, 0), std::nullopt));
    // A scroll anchor at the frame's own target differs from none.
    EXPECT_NE(frame_node_hash(LayoutInput::sized({}, 0, 0), std::nullopt),
              frame_node_hash(LayoutInput::sized({}, 0, 0), Anchor{}));
}

// A scope of n nodes with rows for the given nodes and the edges (target, dependant).
LayoutScope scope_with(size_t n, std::vector<uint32_t> rows, std::vector<std::pair<uint32_t, uint32_t>> edges) {
    LayoutScope scope;
    // Must come first: it sizes node_rows to n and fills it with -1, so the loop below may index
    // it with nodes below n only.
    scope.begin_full(n);
    for (const uint32_t node : rows) {
        // The row index is read before the push, when the size is still the index of the row about
        // to be added.
        scope.node_rows[node] = int32_t(scope.frame_rows.size());
        scope.frame_rows.push_back({{node, 1}, node, std::nullopt});
    }
    for (const auto& [target, dependant] : edges) scope.add_edge(target, dependant);
    return scope;
}

// Collects the marked nodes in ascending order, so a result can be compared with a sorted literal
// whatever order close visited them in.
std::vector<uint32_t> scope_marked(const LayoutScope& scope) {
    std::vector<uint32_t> marked;
    for (uint32_t node = 0; node < scope.in_scope.size(); ++node)
        if (scope.in_scope[node]) marked.push_back(node);
    return marked;
}

TEST(LayoutScope, CloseMarksTheTransitiveDependants) {
    // 1 -> 2 -> 3 -> 1 is a cycle; 4 hangs off 3; 5 is apart; an edge to 9 lies outside the marks.
    LayoutScope scope = scope_with(6, {1, 2, 3, 4, 5}, {{1, 2}, {2, 3}, {3, 1}, {3, 4}});
    // Node 9 is past the six marks, so close has to skip this edge when it walks the dependants of
    // 2 instead of writing beyond in_scope.
    scope.add_edge(2, 9);
    scope.close();
    EXPECT_TRUE(scope_marked(scope).empty());  // empty worklist: nothing

    // From 2 the walk reaches 3, then 1 and 4. The edge from 1 leads back to 2, which is already
    // marked, and that ends the cycle.
    scope.mark(2);
    scope.close();
    EXPECT_EQ(scope_marked(scope), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(scope.worklist.empty());
    // 3 has the marked dependants 1 and 4, while 5 has no dependants at all.
    EXPECT_TRUE(scope.has_dependant_in_scope(3));
    EXPECT_FALSE(scope.has_dependant_in_scope(5));

    // Clears the marks but keeps the rows, which dirty_all then uses: it marks 1 to 5 and leaves
    // out node 0, which has no row.
    scope.begin_incremental();
    EXPECT_TRUE(scope_marked(scope).empty());
    scope.dirty_all();
    EXPECT_EQ(scope_marked(scope), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST(LayoutScope, RetargetRewiresEdgesAndReusesSlots) {
    LayoutScope scope = scope_with(5, {1, 2, 3}, {{1, 3}});
    const std::vector<uint32_t> a{1}, b{2};
    // The arguments are the node, its old targets and its new ones. Node 3 leaves the list of 1,
    // whose head becomes -1, and joins the list of 2.
    ASSERT_TRUE(scope.retarget(3, a, b));
    EXPECT_EQ(scope.dependant_heads[1], -1);
    EXPECT_TRUE(scope.free_edges.empty());  // the freed slot was taken again
    ASSERT_TRUE(scope.retarget(3, b, a));
    // Still one slot after two moves: each retarget frees the old edge before it takes a slot for
    // the new one, so repeated moves do not grow the arrays.
    EXPECT_EQ(scope.edge_targets.size(), 1u);
    EXPECT_TRUE(scope.free_edges.empty());
    EXPECT_EQ(scope.dependant_heads[2], -1);
    ASSERT_EQ(scope.dependant_heads[1], 0);
    // The slot stores the dependant, 3; the target it hangs on is known from the list head that
    // leads to it.
    EXPECT_EQ(scope.edge_targets[0], 3u);
    EXPECT_EQ(scope.edge_next[0], LayoutScope::end_of_list);
    EXPECT_EQ(std::vector<uint32_t>(scope.targets_of(3).begin(), scope.targets_of(3).end()), a);

    // Refused, and nothing changes: no row, a scroll child's row, a target newer than the graph.
    const auto edges = scope.edge_targets;
    // Node 4 is inside the graph but was given no row by scope_with.
    EXPECT_FALSE(scope.retarget(4, {}, a));
    scope.frame_rows[size_t(scope.node_rows[2])].scroll_anchor = Anchor{1};
    EXPECT_FALSE(scope.retarget(2, {}, a));
    // The graph was begun with five nodes, so 7 has no list head to link to. The old target is
    // valid here, so the refusal has to come before the old edge is unlinked.
    const std::vector<uint32_t> newer{7};
    EXPECT_FALSE(scope.retarget(3, a, newer));
    EXPECT_EQ(scope.edge_targets, edges);
    EXPECT_EQ(scope.dependant_heads[1], 0);
}

TEST(LayoutScope, BeginFullKeepsOnlyThePreviousHashes) {
    LayoutScope scope = scope_with(4, {1, 2}, {{1, 2}});
    scope.previous_hashes = {0, 11, 22, 33};
    // Shrinking to two nodes cuts the previous hashes to {0, 11}, while rows and edges start
    // empty.
    scope.begin_full(2);
    EXPECT_EQ(scope.previous_hashes, (std::vector<uint64_t>{0, 11}));
    EXPECT_EQ(scope.node_rows, (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(scope.edge_targets.empty());
    EXPECT_TRUE(scope.frame_rows.empty());
    // Growing again fills the new place with 0; the 22 cut off before does not come back.
    scope.begin_full(3);
    EXPECT_EQ(scope.previous_hashes, (std::vector<uint64_t>{0, 11, 0}));
    EXPECT_EQ(scope.current_hashes, (std::vector<uint64_t>{0, 0, 0}));
}

}  // namespace
