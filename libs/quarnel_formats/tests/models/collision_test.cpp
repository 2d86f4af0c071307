/*
 * Checks the collision triangles taken from M2 hulls and from WMO groups, first on bytes in memory
 * and then by path through an archive chain. M2 hulls are taken whole or emptied, while WMO groups
 * are filtered face by face and appended to lists owned by the caller. Test vertices carry their
 * own number as x, so a position shows which source vertex it came from even after renumbering.
 */
#include "quarnel_formats/models/collision.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using namespace quarnel_formats::models::collision;

// Vertex i is placed at (i, 0, 1). The header entry needs the offset that append() returns, so the
// vertex bytes are added as part of writing the reference.
ByteVec hull_model(size_t vertices, std::vector<uint16_t> indices) {
    quarnel_fixtures::M2Builder b;
    std::vector<uint8_t> v;
    for (size_t i = 0; i < vertices; ++i) {
        quarnel_fixtures::ByteWriter w;
        w.f32(float(i)).f32(0).f32(1);
        v.insert(v.end(), w.data().begin(), w.data().end());
    }
    b.ref(quarnel_fixtures::m2_header::collision_vertices, uint32_t(vertices), b.append(v));
    b.u16_array(quarnel_fixtures::m2_header::collision_triangles, indices);
    return b.build();
}

TEST(M2CollisionHull, ReadsValidHullsAndEmptiesBadOnes) {
    auto ok = parse_m2_collision_hull(hull_model(4, {0, 1, 2, 2, 1, 3}));
    ASSERT_TRUE(ok) << ok.error().to_string();
    EXPECT_EQ(ok->vertices.size(), 4u);
    EXPECT_EQ(ok->vertices[3], (std::array<float, 3>{3, 0, 1}));
    EXPECT_EQ(ok->indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    // Index 4 is one past the last of four vertices, four indices don't divide into triangles, and
    // the third hull has no triangles. Each parses successfully with both lists empty, so a caller
    // can't take success to mean there is a hull.
    for (const auto& bad : {hull_model(4, {0, 1, 4}), hull_model(4, {0, 1, 2, 3}), hull_model(4, {})}) {
        auto m = parse_m2_collision_hull(bad);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->vertices.empty());
        EXPECT_TRUE(m->indices.empty());
    }
    auto broken = parse_m2_collision_hull(ByteVec{'M', 'D', '2', '0'});
    ASSERT_FALSE(broken);
    // rfind with position 0 can match only at the start, which makes this a prefix check and
    // leaves the rest of the message free.
    EXPECT_EQ(broken.error().to_string().rfind("parsing M2 hull: ", 0), 0u);
}

// A face is three MOVI indices and one two-byte MOPY entry, whose first byte holds the flags. The
// two lists are passed separately so that tests can make them disagree in length.
ByteVec faces_group(ByteVec mopy, std::vector<uint16_t> indices, size_t vertices = 6) {
    quarnel_fixtures::MogpSpec spec;
    std::vector<std::array<float, 3>> v;
    for (size_t i = 0; i < vertices; ++i) v.push_back({float(i), 0, 0});
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s(v)), chunk("MOVI", quarnel_fixtures::u16s(indices)), chunk("MOPY", mopy)});
    return quarnel_fixtures::wmo_group_file(spec);
}

TEST(WmoCollision, SelectsFacesByFlags) {
    // Four faces start at vertices 0, 1, 2 and 3 and carry flags 0x04, 0x02, 0x06 and 0. Collision
    // takes those with 0x04, camera collision those with 0x02, and camera-only those with 0x02 but
    // not 0x04; the face without flags is in none of them.
    auto group = faces_group(ByteVec{0x04, 0, 0x02, 0, 0x06, 0, 0x00, 0}, {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5});
    struct Case {
        void (*accumulate)(std::span<const uint8_t>, std::vector<std::array<float, 3>>&, std::vector<uint32_t>&);
        std::vector<float> first_xs;  // the x of each face's first vertex
    } cases[] = {
        {accumulate_wmo_group_collision, {0, 2}},
        {accumulate_wmo_group_camera_collision, {1, 2}},
        {accumulate_wmo_group_camera_only_collision, {1}},
    };
    for (const auto& c : cases) {
        std::vector<std::array<float, 3>> v;
        std::vector<uint32_t> i;
        c.accumulate(group, v, i);
        ASSERT_EQ(i.size(), c.first_xs.size() * 3);
        // The output is renumbered, so the position has to be reached through the index list to
        // identify the face.
        for (size_t f = 0; f < c.first_xs.size(); ++f) EXPECT_EQ(v[i[3 * f]][0], c.first_xs[f]);
    }
}

TEST(WmoCollision, SharesVerticesWithinACallAndAppendsAcrossCalls) {
    auto group = faces_group(ByteVec{0x04, 0, 0x04, 0}, {0, 1, 2, 2, 1, 3});
    std::vector<std::array<float, 3>> v;
    std::vector<uint32_t> i;
    accumulate_wmo_group_collision(group, v, i);
    // Two faces have six corners, but vertices 1 and 2 are used by both and stored once.
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(i, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    accumulate_wmo_group_collision(group, v, i);
    EXPECT_EQ(v.size(), 8u);
    // The second call starts numbering at the four vertices already present and doesn't reuse
    // them, although they are identical.
    EXPECT_EQ(std::vector<uint32_t>(i.begin() + 6, i.end()), (std::vector<uint32_t>{4, 5, 6, 6, 5, 7}));
}

TEST(WmoCollision, PartialAndBrokenFacesAreNeverTaken) {
    std::vector<std::array<float, 3>> v;
    std::vector<uint32_t> i;
    accumulate_wmo_group_collision(faces_group(ByteVec{0x04, 0}, {0, 1, 2, 3, 4}), v, i);  // one whole face
    EXPECT_EQ(i.size(), 3u);
    i.clear();
    // The second face is complete but has no MOPY entry, so its flags are unknown and it is left
    // out.
    accumulate_wmo_group_collision(faces_group(ByteVec{0x04, 0}, {0, 1, 2, 3, 4, 5}), v, i);  // beyond MOPY
    EXPECT_EQ(i.size(), 3u);
    i.clear();
    v.clear();
    // A face with a corner past the vertex list goes whole, so the list stays in threes.
    accumulate_wmo_group_collision(faces_group(ByteVec{0x04, 0, 0x04, 0}, {0, 1, 9, 2, 3, 4}, 5), v, i);
    // Vertex 9 doesn't exist among the five, so the first face goes and its good corners 0 and 1
    // aren't added either. The second face, 2, 3, 4, is renumbered to 0, 1, 2.
    EXPECT_EQ(i, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(v.size(), 3u);
    // Neither a root file nor three stray bytes is a group, and both leave the caller's lists as
    // they were.
    accumulate_wmo_group_collision(quarnel_fixtures::wmo_root_file(1), v, i);
    accumulate_wmo_group_collision(ByteVec{1, 2, 3}, v, i);
    EXPECT_EQ(i.size(), 3u);
}

TEST(WmoCollision, LoadsEveryGroupOfARootBoundedByItsGroupInfo) {
    auto face = faces_group(ByteVec{0x04, 0}, {0, 1, 2});
    // The offset 8 + 4 + 8 + 4 skips the version chunk, the MOHD header and its first u32, landing
    // on the group count in bytes 24 to 27.
    auto huge_count = quarnel_fixtures::wmo_root_file(2);
    // MOHD claims 2^32 - 1 groups while MOGI lists two.
    huge_count[8 + 4 + 8 + 4] = 0xFF, huge_count[8 + 4 + 8 + 5] = 0xFF, huge_count[8 + 4 + 8 + 6] = 0xFF,
    huge_count[8 + 4 + 8 + 7] = 0xFF;
    quarnel_fixtures::MemoryChain chain({{"world\\test.wmo", quarnel_fixtures::wmo_root_file(2)},
                                 {"world\\test_000.wmo", face},
                                 {"world\\test_001.wmo", face},
                                 {"world\\huge.wmo", huge_count},
                                 {"world\\huge_000.wmo", face},
                                 {"world\\group_000.wmo", face},
                                 {"world\\nosuffix", quarnel_fixtures::wmo_root_file(1)},
                                 {"world\\nosuffix_000.wmo", face}});
    // Group names come from the lower-cased root path without its .wmo, plus _000, _001 and so on.
    // Vertices aren't shared between groups, so two one-face groups give six.
    auto mesh = load_wmo_collision_tris(chain.chain(), "World\\Test.WMO");
    ASSERT_TRUE(mesh) << mesh.error().to_string();
    EXPECT_EQ(mesh->indices.size(), 6u);
    EXPECT_EQ(mesh->vertices.size(), 6u);
    auto huge = load_wmo_collision_tris(chain.chain(), "world\\huge.wmo");
    ASSERT_TRUE(huge);
    // The listed second group has no file here; it is skipped and the first group's face is still
    // returned.
    EXPECT_EQ(huge->indices.size(), 3u);
    EXPECT_EQ(load_wmo_collision_tris(chain.chain(), "world\\nosuffix")->indices.size(), 3u);
    auto missing = load_wmo_collision_tris(chain.chain(), "World\\None.wmo");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading WMO world\\none.wmo");
    auto group = load_wmo_collision_tris(chain.chain(), "world\\group_000.wmo");
    ASSERT_FALSE(group);
    EXPECT_EQ(group.error().to_string(), "world\\group_000.wmo is not a WMO root file");
}

TEST(M2CollisionHull, LoadsByNormalisedPath) {
    quarnel_fixtures::MemoryChain chain({{"creature\\bear\\bear.m2", hull_model(3, {0, 1, 2})}});
    // Both .MDX and .mdl become .m2 and the path is lower-cased before the lookup. The error below
    // quotes that normalised path, not the one the caller passed.
    auto hull = load_m2_collision_hull(chain.chain(), "Creature\\Bear\\Bear.MDX");
    ASSERT_TRUE(hull) << hull.error().to_string();
    EXPECT_EQ(hull->indices.size(), 3u);
    auto missing = load_m2_collision_hull(chain.chain(), "Creature\\Wolf.mdl");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading M2 creature\\wolf.m2");
}

}  // namespace
