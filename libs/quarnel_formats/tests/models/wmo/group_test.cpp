/*
 * Builds WMO group files in memory and checks what the group readers make of them: header fields,
 * reference lists, vertex colours and submeshes. The colour and submesh tests wrap a MogpSpec's
 * sub-chunks in a MOGP chunk and pass it with a parsed root, because materials, textures and
 * portals live in the root and the group refers to them by index. Oversized input has two outcomes
 * here: batches past the work budget fail the whole call, while a portal list past its bound is
 * cut short and the call still succeeds.
 */
#include "quarnel_formats/models/wmo/group.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_fixtures::MogpSpec;
using namespace quarnel_formats::models::wmo;

// The sub-chunk found views the bytes: a temporary owner of them must not compile.
template <class T>
concept FindsMogpSubchunkIn = requires(T&& bytes) { group::find_mogp_subchunk(std::forward<T>(bytes), 0u); };
// A temporary span is accepted because it owns nothing: the view returned depends on the buffer
// behind it, not on the span object.
static_assert(FindsMogpSubchunkIn<const ByteVec&> && FindsMogpSubchunkIn<std::span<const uint8_t>> && !FindsMogpSubchunkIn<ByteVec>);

// A root with one portal: the square (0,0,0)-(10,10,0) in the plane z = 0, leading from group 0
// (interior) to group 1 (`other_side_flags`).
ByteVec portal_root(uint32_t other_side_flags, ByteVec materials = {}) {
    // A MOPT record is first vertex, vertex count, then the plane as normal and distance: here
    // vertices 0 to 3, normal (0,0,1), distance 0. A MOPR record is portal, destination group,
    // side and a filler, so this one takes portal 0 to group 1 on side 1.
    ByteWriter mopt, mopr;
    mopt.u16(0).u16(4).f32(0).f32(0).f32(1).f32(0);
    mopr.u16(0).u16(1).u16(1).u16(0);
    return quarnel_fixtures::wmo_root_file(
        2,
        concat({chunk("MOTX", quarnel_fixtures::name_blob({"tex\\a.blp", "tex\\b.blp"})), chunk("MOMT", materials),
                chunk("MOPV", quarnel_fixtures::vec3s({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})),
                chunk("MOPT", mopt.data()), chunk("MOPR", mopr.data())}),
        {0x2000, other_side_flags});
}

// The text after << is evaluated only when the expectation fails, so error() is not called on a
// root that parsed.
root::WmoRoot root_of(const ByteVec& bytes) {
    auto r = root::parse_wmo_root(bytes);
    EXPECT_TRUE(r) << r.error().to_string();
    return std::move(*r);
}

// Writes the bytes in the order given, without swapping channels: {10, 20, 30, 0} is blue 10,
// green 20, red 30, alpha 0.
ByteVec bgra(std::vector<std::array<uint8_t, 4>> colors) {
    ByteVec out;
    for (const auto& c : colors) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The same spec is written with four header lengths, so a field that changes between two steps
// does so because its bytes came into reach, not because its value differs.
TEST(WmoGroupHeader, FieldsDependOnTheHeaderLength) {
    MogpSpec spec;
    spec.flags = 0x8;
    spec.portal_start = 3;
    spec.portal_count = 2;
    spec.fog_ids = {1, 2, 3, 4};
    spec.group_liquid = 5;
    spec.group_id = 9;
    // At 45 bytes the flags and portal range are readable, but the fog ids, liquid and group id
    // are not and take defaults. The liquid default is 15, not 0, so a caller can't take zero to
    // mean absent.
    spec.header_size = 45;
    auto h = group::wmo_group_header(quarnel_fixtures::mogp_chunk(spec));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->flags, 8u);
    EXPECT_EQ(h->portal_start, 3);
    EXPECT_EQ(h->portal_count, 2);
    EXPECT_EQ(h->fog_ids, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(h->group_liquid, 15u);
    EXPECT_EQ(h->group_id, 0u);
    // 52 bytes reach the fog ids but not yet the liquid, which stays at 15 although the spec says
    // 5.
    spec.header_size = 52;
    h = group::wmo_group_header(quarnel_fixtures::mogp_chunk(spec));
    EXPECT_EQ(h->fog_ids, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(h->group_liquid, 15u);
    spec.header_size = 0x44;
    h = group::wmo_group_header(quarnel_fixtures::mogp_chunk(spec));
    EXPECT_EQ(h->group_liquid, 5u);
    EXPECT_EQ(h->group_id, 9u);
    // 39 bytes are too few for a header at all, so the result is empty rather than a set of
    // defaults. A root file, which has no MOGP chunk, gives the same empty result.
    spec.header_size = 39;
    EXPECT_FALSE(group::wmo_group_header(quarnel_fixtures::mogp_chunk(spec)));
    EXPECT_FALSE(group::wmo_group_header(quarnel_fixtures::wmo_root_file(1)));
}

TEST(WmoGroupRefs, LightAndDoodadReferenceLists) {
    MogpSpec spec;
    // Five bytes of MOLR hold two little-endian 16-bit references, 1 and 2, and the odd byte is
    // dropped. The single MODR byte holds no whole reference, so its list is empty even though the
    // chunk itself is found with size 1.
    spec.subchunks = concat({chunk("MOLR", ByteVec{1, 0, 2, 0, 3}), chunk("MODR", ByteVec{7})});
    auto bytes = quarnel_fixtures::mogp_chunk(spec);
    EXPECT_EQ(group::wmo_group_light_refs(bytes), (std::vector<uint16_t>{1, 2}));
    EXPECT_TRUE(group::wmo_group_doodad_refs(bytes).empty());
    EXPECT_EQ(group::find_mogp_subchunk(bytes, quarnel_wmo::tag("MODR"))->size(), 1u);
    EXPECT_FALSE(group::find_mogp_subchunk(bytes, quarnel_wmo::tag("MOVT")));
}

// One missing colour is filled by repeating the last: 9 colours for 10 vertices give 10. With 8
// the list is two short, and no colours come back at all.
TEST(WmoGroupColors, ParallelColoursRepeatTheLastOnceOrGiveUp) {
    quarnel_wmo::WmoGroup g;
    g.vertices.resize(10);
    g.colors.assign(9, {1, 2, 3, 4});
    g.colors[8] = {9, 9, 9, 9};
    auto c = group::parallel_colors(g);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->size(), 10u);
    EXPECT_EQ(c->back(), (quarnel_wmo::Color{9, 9, 9, 9}));
    g.colors.resize(8);
    EXPECT_FALSE(group::parallel_colors(g));
    g.vertices.clear();
    g.colors.clear();
    // No vertices and no colours is a match, so the result is an empty list and not a missing one.
    // There is also no last colour to repeat here.
    EXPECT_EQ(group::parallel_colors(g), std::vector<quarnel_wmo::Color>{});
}

// Vertices in an interior group move towards white by a factor E that falls with distance from a
// portal to an outdoor group. The two worked cases fit E = 1 - 0.15 * distance: 2 units give 0.7,
// 5.83 units give about 0.125, and 7 units leave nothing to add.
TEST(WmoGroupColors, OutdoorPortalsBrightenNearbyVertices) {
    MogpSpec spec;
    spec.flags = 0x2000;
    spec.portal_count = 1;
    // Vertices 1 and 2 share one position and differ only in alpha, 0 against 10, which isolates
    // the rule that a stored alpha keeps an off-portal vertex unchanged. Vertex 4 is above the
    // middle of the square, where a distance to the plane alone would give 3.
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{5, 5, 0}, {12, 5, 0}, {12, 5, 0}, {17, 5, 0}, {5, 5, 3}})),
                             chunk("MOCV", bgra({{1, 2, 3, 4}, {100, 50, 0, 0}, {100, 50, 0, 10}, {0, 0, 0, 0},
                                                 {0, 0, 0, 0}}))});
    auto bytes = quarnel_fixtures::mogp_chunk(spec);
    auto fixed = group::wmo_group_fixed_colors(bytes, root_of(portal_root(0x8)));
    ASSERT_TRUE(fixed);
    EXPECT_EQ((*fixed)[0], (std::array<uint8_t, 4>{255, 255, 255, 255}));  // on the portal: any alpha
    // Each channel moves from its stored value to 255 by E and is cut to a whole number: 100 + 155
    // * 0.7 = 208.5 gives 208, 50 + 205 * 0.7 = 193.5 gives 193, and 0 + 255 * 0.7 = 178.5 gives
    // 178, alpha included.
    EXPECT_EQ((*fixed)[1], (std::array<uint8_t, 4>{208, 193, 178, 178}));  // 2 from its edge, E = 0.7
    EXPECT_EQ((*fixed)[2], (std::array<uint8_t, 4>{100, 50, 0, 10}));      // alpha set: kept
    EXPECT_EQ((*fixed)[3], (std::array<uint8_t, 4>{0, 0, 0, 0}));          // 7 away: kept
    // 3 above the inside: off the plane, so the distance to the nearest edge counts, from the vertex
    // itself: sqrt(25 + 9) = 5.83, E = 0.125.
    EXPECT_EQ((*fixed)[4], (std::array<uint8_t, 4>{31, 31, 31, 31}));
    // A portal onto an interior group changes nothing.
    auto interior = group::wmo_group_fixed_colors(bytes, root_of(portal_root(0x2000)));
    // Without an outdoor portal the fixed colours must equal the raw ones byte for byte, still in
    // stored order with blue first.
    EXPECT_EQ(interior, group::wmo_group_raw_colors(bytes));
    EXPECT_EQ((*group::wmo_group_raw_colors(bytes))[1], (std::array<uint8_t, 4>{100, 50, 0, 0}));
    EXPECT_FALSE(group::wmo_group_raw_colors(quarnel_fixtures::wmo_root_file(1)));
}

// The root has one portal reference, at index 0, so a range starting at 1 selects nothing. The
// vertex lies on the square, yet it keeps its stored bytes and the call doesn't fail.
TEST(WmoGroupColors, PortalRangeOutsideTheRefsIsEmpty) {
    MogpSpec spec;
    spec.portal_start = 1;
    spec.portal_count = 1;
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{5, 5, 0}})), chunk("MOCV", bgra({{1, 2, 3, 4}}))});
    auto fixed = group::wmo_group_fixed_colors(quarnel_fixtures::mogp_chunk(spec), root_of(portal_root(0x8)));
    EXPECT_EQ((*fixed)[0], (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

// Keeps a group's spec beside the MOMT entries its batches index. The two end up in different
// files: the spec in the group, the materials in the root passed with it.
struct Batches {
    MogpSpec spec;
    ByteVec materials;
};

// Writes four MOBA entries of start, count and material over nine indices. The last starts at 7
// and needs indices 7 to 9, one more than exist, so three remain. One trans batch and one int
// batch put the first entry in class 0, the second in class 1 and the rest in class 2.
Batches three_batches(uint32_t group_flags) {
    Batches b;
    b.spec.flags = group_flags;
    b.spec.trans_batches = 1;
    b.spec.int_batches = 1;
    b.spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})),
                               chunk("MONR", quarnel_fixtures::vec3s({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}})),
                               chunk("MOTV", ByteVec(8 * 3, 0)),
                               chunk("MOCV", bgra({{10, 20, 30, 0}, {10, 20, 30, 0}, {10, 20, 30, 0}, {10, 20, 30, 0}})),
                               chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2, 2, 1, 3, 0, 9, 3})),
                               chunk("MOBA", concat({quarnel_fixtures::moba_entry(0, 3, 0), quarnel_fixtures::moba_entry(3, 3, 1),
                                                     quarnel_fixtures::moba_entry(6, 3, 7), quarnel_fixtures::moba_entry(7, 3, 0)}))});
    quarnel_fixtures::MomtSpec m0, m1;
    m0.flags = 0x04 | 0x10 | 0x01;
    m0.blend_mode = 7;
    // Texture fields are byte offsets into MOTX, not name numbers: the first name takes 9
    // characters and a NUL, so 10 is where the second one starts.
    m0.texture1 = 10;
    m0.emissive_bgra = {1, 2, 3, 0};
    // This is the only bit the second material sets, so the window flag checked on its submesh
    // comes from it.
    m1.flags = 0x20;
    m1.blend_mode = 4;
    m1.texture1 = 0;
    b.materials = concat({quarnel_fixtures::momt_entry(m0), quarnel_fixtures::momt_entry(m1)});
    return b;
}

TEST(WmoGroupSubmeshes, OneSubmeshPerDrawableBatch) {
    auto b = three_batches(0x2000);
    auto root = root_of(portal_root(0x2000, b.materials));
    auto subs = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(b.spec), root);
    ASSERT_TRUE(subs) << subs.error().to_string();
    ASSERT_EQ(subs->size(), 3u);  // the fourth batch runs past the index list
    const auto& s0 = (*subs)[0];
    EXPECT_EQ(s0.texture, "tex\\b.blp");
    EXPECT_EQ(s0.blend_mode, 2);  // blend 7
    EXPECT_TRUE(s0.two_sided);
    EXPECT_TRUE(s0.interior);
    EXPECT_FALSE(s0.unlit);  // only outdoor groups are unlit
    // The emissive colour is stored blue first as {1, 2, 3, 0} and comes out as red, green, blue
    // without the fourth byte.
    EXPECT_EQ(s0.emissive_color, (std::array<uint8_t, 3>{3, 2, 1}));
    EXPECT_EQ(s0.wmo_batch_class, 0);
    EXPECT_EQ(s0.positions.size(), 3u);
    EXPECT_EQ(s0.normals.size(), 3u);
    ASSERT_EQ(s0.colors.size(), 3u);
    EXPECT_FLOAT_EQ(s0.colors[0][0], 30 / 255.0f);  // red from the third stored byte
    EXPECT_EQ(s0.colors[0][3], 0.0f);               // class 0 of an interior group keeps its alpha
    const auto& s1 = (*subs)[1];
    EXPECT_EQ(s1.texture, "tex\\a.blp");
    // Stored blend modes are mapped and not copied: 4 becomes 3 here, as 7 became 2 above, and a
    // batch without a material gets 0.
    EXPECT_EQ(s1.blend_mode, 3);
    EXPECT_TRUE(s1.window);
    EXPECT_FALSE(s1.emissive_color);
    EXPECT_EQ(s1.wmo_batch_class, 1);
    EXPECT_EQ(s1.colors[0][3], 0.0f);
    const auto& s2 = (*subs)[2];
    EXPECT_EQ(s2.indices.size(), 2u);  // index 9 is past the vertices and dropped alone
    EXPECT_FALSE(s2.texture);          // material 7 does not exist
    EXPECT_EQ(s2.blend_mode, 0);
    EXPECT_FALSE(s2.two_sided);
    EXPECT_EQ(s2.wmo_batch_class, 2);
    EXPECT_EQ(s2.colors[0][3], 1.0f);  // class 2: alpha forced to 1

    // The group is now outdoor by its own header, while the root still lists group 0 with 0x2000.
    // The results follow the header: no submesh is interior, and alpha is forced to 1 in all three
    // classes, including the two that kept it indoors.
    auto outdoor = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(three_batches(0x8).spec), root);
    ASSERT_TRUE(outdoor);
    for (const auto& s : *outdoor) {
        EXPECT_FALSE(s.interior);
        for (const auto& c : s.colors) EXPECT_EQ(c[3], 1.0f);
    }
    EXPECT_TRUE((*outdoor)[0].unlit);
}

TEST(WmoGroupSubmeshes, BatchesSharingOneIndexRunAreBoundedByTheFileSize) {
    // 5,000 batches over the same 30,000 indices: 150 million indices from a 180 KB group.
    auto b = three_batches(0x2000);
    ByteVec batches;
    for (int i = 0; i < 5000; ++i) {
        const auto e = quarnel_fixtures::moba_entry(0, 30000, 0);
        batches.insert(batches.end(), e.begin(), e.end());
    }
    b.spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{0, 0, 0}})),
                               chunk("MOVI", ByteVec(2 * 30000, 0)), chunk("MOBA", batches)});
    auto root = root_of(portal_root(0x2000, b.materials));
    auto subs = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(b.spec), root);
    // The whole group is refused with an error, not returned with fewer batches, so a caller sees
    // no partial mesh.
    ASSERT_FALSE(subs);
    EXPECT_EQ(subs.error().to_string(), "WMO group exceeds its work budget: MOBA batches");
    // Batches that together cover the index list once stay far inside it.
    b.spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{0, 0, 0}})), chunk("MOVI", ByteVec(2 * 30000, 0)),
                               chunk("MOBA", concat({quarnel_fixtures::moba_entry(0, 15000, 0),
                                                     quarnel_fixtures::moba_entry(15000, 15000, 1)}))});
    auto fine = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(b.spec), root);
    ASSERT_TRUE(fine) << fine.error().to_string();
    EXPECT_EQ(fine->size(), 2u);
}

// Each reference would copy 1,000 points of 12 bytes, hence 60,000 * 12,000 = 720 MB.
TEST(WmoGroupColors, PortalReferencesSharingOnePortalAreBounded) {
    // 60,000 references to one portal of 1,000 vertices: 720 MB of polygon points unbounded. The
    // list ends at the budget, and the portal still brightens the vertex on it.
    ByteWriter mopt, mopr;
    mopt.u16(0).u16(1000).f32(0).f32(0).f32(1).f32(0);
    for (int i = 0; i < 60000; ++i) mopr.u16(0).u16(1).u16(1).u16(0);
    // The square (0,0,0)-(10,10,0), then its first corner repeated up to 1,000 points.
    std::vector<std::array<float, 3>> ring(1000, {0, 0, 0});
    // Points 4 to 999 stay at the first corner, so the outline closes along the edge from (0,10,0)
    // to (0,0,0) and the rest are zero-length edges, which the distance code must cope with.
    ring[1] = {10, 0, 0}, ring[2] = {10, 10, 0}, ring[3] = {0, 10, 0};
    auto root = root_of(quarnel_fixtures::wmo_root_file(
        2, concat({chunk("MOPV", quarnel_fixtures::vec3s(ring)), chunk("MOPT", mopt.data()), chunk("MOPR", mopr.data())}),
        {0x2000, 0x8}));
    MogpSpec spec;
    spec.flags = 0x2000;
    spec.portal_count = 60000;
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{5, 5, 0}})), chunk("MOCV", bgra({{1, 2, 3, 4}}))});
    auto fixed = group::wmo_group_fixed_colors(quarnel_fixtures::mogp_chunk(spec), root);
    ASSERT_TRUE(fixed);
    EXPECT_EQ((*fixed)[0], (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(WmoGroupColors, VertexEdgeTestsAreBoundedByTheInput) {
    // A portal of 4,000 points far away comes first, then the square (0,0,0)-(10,10,0). A group of
    // 4,000 vertices would make 16 million vertex-edge tests on the first alone: the bound ends
    // the list there, so the square no longer brightens the vertex on it. A group of one vertex
    // stays far below the bound and keeps both portals.
    constexpr uint16_t kRing = 4000;
    std::vector<std::array<float, 3>> points(kRing, {1000, 0, 0});
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})
        points.push_back(p);
    ByteWriter mopt, mopr;
    mopt.u16(0).u16(kRing).f32(0).f32(0).f32(1).f32(0);
    // The square's points were appended after the ring, so its first vertex is index 4,000.
    mopt.u16(kRing).u16(4).f32(0).f32(0).f32(1).f32(0);
    mopr.u16(0).u16(1).u16(1).u16(0);
    // The order of the references matters: the far portal is met first and uses up the bound, so
    // the square is the one that gets dropped.
    mopr.u16(1).u16(1).u16(1).u16(0);
    auto root = root_of(quarnel_fixtures::wmo_root_file(
        2, concat({chunk("MOPV", quarnel_fixtures::vec3s(points)), chunk("MOPT", mopt.data()), chunk("MOPR", mopr.data())}),
        {0x2000, 0x8}));
    // Makes a group whose vertex 0 lies on the square and whose other vertices sit far from both
    // portals, adding edge tests without changing what is checked. It needs at least one vertex,
    // since v[0] is written unconditionally.
    const auto group_of = [](size_t vertices) {
        std::vector<std::array<float, 3>> v(vertices, {500, 500, 500});
        v[0] = {5, 5, 0};
        MogpSpec spec;
        spec.flags = 0x2000;
        spec.portal_count = 2;
        spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s(v)),
                                 chunk("MOCV", bgra(std::vector<std::array<uint8_t, 4>>(vertices, {1, 2, 3, 4})))});
        return quarnel_fixtures::mogp_chunk(spec);
    };
    auto small = group::wmo_group_fixed_colors(group_of(1), root);
    ASSERT_TRUE(small);
    EXPECT_EQ((*small)[0], (std::array<uint8_t, 4>{255, 255, 255, 255}));
    auto large = group::wmo_group_fixed_colors(group_of(kRing), root);
    // Reaching the bound is not an error: the call succeeds and vertex 0 keeps its stored colour.
    ASSERT_TRUE(large);
    EXPECT_EQ((*large)[0], (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST(WmoGroupSubmeshes, ShortListsAndBadInputs) {
    auto b = three_batches(0x2000);
    // One normal and one texture coordinate serve three vertices, and MOCV is absent. The
    // coordinate's bytes are 0x3F, so a zero seen later can't have come from the file.
    b.spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})),
                               chunk("MONR", quarnel_fixtures::vec3s({{0, 0, 1}})), chunk("MOTV", ByteVec(8, 0x3F)),
                               chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2})), chunk("MOBA", quarnel_fixtures::moba_entry(0, 3, 0))});
    auto root = root_of(portal_root(0x2000, b.materials));
    auto subs = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(b.spec), root);
    ASSERT_TRUE(subs);
    ASSERT_EQ(subs->size(), 1u);
    // Short lists are treated differently: too few normals drop the whole list, while missing
    // texture coordinates are filled with (0,0) and the rest are kept.
    EXPECT_TRUE((*subs)[0].normals.empty());
    EXPECT_TRUE((*subs)[0].colors.empty());
    EXPECT_EQ((*subs)[0].uvs[2], (std::array<float, 2>{0, 0}));

    EXPECT_TRUE(group::wmo_group_submeshes(portal_root(0x8), root)->empty());  // a root file: no submeshes
    // Puts a group where the parsed root belongs. The type allows it, so wmo_group_submeshes has
    // to check and return an error.
    root::WmoRoot not_root{quarnel_wmo::WmoGroup{}, {}, {}, {}, {}, {}, {}};
    auto bad = group::wmo_group_submeshes(quarnel_fixtures::mogp_chunk(b.spec), not_root);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "WmoRoot is not a root");
}

}  // namespace
