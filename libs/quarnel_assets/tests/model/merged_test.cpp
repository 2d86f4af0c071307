/*
 * Merges placed submeshes into one static mesh and reads the result back from its interleaved
 * vertex buffer. The merge takes the parts with their transforms, one fade sphere per part and an
 * optional slot per part, and copies a part's fade and slot onto all its vertices. Positions and
 * bounds come out relative to a centre returned beside the mesh, so a caller must add that centre
 * back when placing it. Bad input is returned as an error, and the tests that expect success
 * unwrap with value().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "quarnel_assets/model/merged.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/tests/model/mesh_attribute.hpp"

namespace {

using namespace quarnel_assets::model;
using quarnel_m2::models::types::RenderSubmesh;

using quarnel_assets_test::attribute;

// The normals have length 2 on purpose, to show that the merge normalises them. Asking for colours
// on an empty part still gives an empty list.
std::shared_ptr<const RenderSubmesh> part(std::vector<quarnel_m2::Vec3> positions, bool colours, bool normals) {
    RenderSubmesh s;
    s.positions = std::move(positions);
    s.uvs.assign(s.positions.size(), {0.5f, 0.5f});
    if (colours) s.colors.assign(s.positions.size(), {1, 0, 0, 1});
    if (normals) s.normals.assign(s.positions.size(), {0, 0, 2});
    // Written as i + 2 < size because size - 2 would wrap round for an empty part. One or two
    // positions give no triangle at all.
    for (uint32_t i = 0; i + 2 < s.positions.size(); i += 3) s.indices.insert(s.indices.end(), {i, i + 1, i + 2});
    return std::make_shared<const RenderSubmesh>(std::move(s));
}

TEST(MergedMesh, EmptyMergeHasTheEmptyBox) {
    const float big = std::numeric_limits<float>::max();
    // Two ways to be empty: no parts, and one part without vertices. Both must succeed.
    for (const auto& parts : {std::vector<MergedPart>{}, std::vector<MergedPart>{{part({}, false, false), {}}}}) {
        const glm::vec4 fade[] = {glm::vec4(1)};
        const auto r = merged_static_mesh_faded(parts, fade, std::nullopt).value();
        EXPECT_EQ(r.center, glm::vec3(0));
        // The box keeps its inverted starting values, minimum above maximum, so users of the
        // bounds must expect that for an empty merge. The centre is set to zero and not taken as
        // the box's midpoint.
        EXPECT_EQ(r.bounds, (std::array<float, 6>{big, big, big, -big, -big, -big}));
        EXPECT_EQ(r.mesh.vertex_count(), 0u);
    }
}

TEST(MergedMesh, PlacesCentresAndTagsEveryVertex) {
    engine::Transform t;
    t.translation = {10, 0, 0};
    t.scale = glm::vec3(2);
    const MergedPart one[] = {{part({{1, 0, 0}}, false, false), t}};
    const glm::vec4 fade[] = {{1, 2, 3, 4}};
    auto r = merged_static_mesh_faded(one, fade, std::nullopt).value();
    // The game position (1, 0, 0) becomes (0, 0, -1) in engine axes, is scaled to (0, 0, -2) and
    // then moved by (10, 0, 0). As the only vertex it is the centre itself, so its stored position
    // is zero.
    EXPECT_EQ(r.center, glm::vec3(10, 0, -2));
    EXPECT_EQ(attribute<glm::vec3>(r.mesh, engine::mesh_attr::POSITION)[0], glm::vec3(0));
    // A part without normals gets the up vector.
    EXPECT_EQ(attribute<glm::vec3>(r.mesh, engine::mesh_attr::NORMAL)[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(attribute<glm::vec4>(r.mesh, attr::FADE_SPHERE)[0], glm::vec4(1, 2, 3, 4));
    EXPECT_FALSE(r.mesh.has(attr::MERGED_SLOT.id));
    EXPECT_FALSE(r.mesh.has(engine::mesh_attr::COLOR.id));
    EXPECT_FALSE(r.mesh.keep_cpu);

    engine::Transform turned;
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const MergedPart two[] = {{part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, true), {}},
                              {part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, true), turned}};
    const glm::vec4 fades[] = {glm::vec4(1), glm::vec4(2)};
    const uint32_t slots[] = {7, 9};
    r = merged_static_mesh_faded(two, fades, std::span<const uint32_t>(slots)).value();
    // The second part's indices are shifted by the three vertices before it.
    EXPECT_EQ(r.mesh.indices(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    const auto colours = attribute<glm::vec4>(r.mesh, engine::mesh_attr::COLOR);
    EXPECT_EQ(colours[0], glm::vec4(1, 0, 0, 1));
    // Vertex 4 belongs to the second part, which has no colours. Once one part brings colours the
    // attribute exists for the whole mesh, and white leaves the others unchanged when multiplied.
    EXPECT_EQ(colours[4], glm::vec4(1, 1, 1, 1));
    const auto n = attribute<glm::vec3>(r.mesh, engine::mesh_attr::NORMAL);
    EXPECT_EQ(n[0], glm::vec3(0, 1, 0));  // (0, 0, 2) normalised, up
    EXPECT_NEAR(glm::length(n[3]), 1.0f, 1e-6f);
    EXPECT_EQ(attribute<uint32_t>(r.mesh, attr::MERGED_SLOT)[4], 9u);
    EXPECT_EQ(attribute<glm::vec4>(r.mesh, attr::FADE_SPHERE)[3], glm::vec4(2));
    // bounds are relative to the centre: symmetric about it
    EXPECT_FLOAT_EQ(r.bounds[0], -r.bounds[3]);
}

// Colours come with any part that has one colour per position, an empty part too (none for none);
// every other part's vertices are white.
TEST(MergedMesh, ColoursComeWithAnyPartOfOneColourPerPosition) {
    const auto plain = part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, false);
    auto short_colours = std::make_shared<RenderSubmesh>(*plain);
    // Two colours for three positions: the list does not match, so it is ignored as a whole and
    // not padded.
    short_colours->colors.assign(2, {1, 0, 0, 1});
    struct Case {
        const char* what;
        std::vector<MergedPart> parts;
        bool coloured;
    };
    const Case cases[] = {
        {"plain only", {{plain, {}}}, false},
        {"a colour short", {{short_colours, {}}}, false},
        {"an empty part first", {{part({}, false, false), {}}, {plain, {}}}, true},
        {"an empty part last", {{plain, {}}, {part({}, false, false), {}}}, true},
    };
    // Two fades serve the one-part rows as well: a list longer than the parts is accepted, a
    // shorter one is not.
    const glm::vec4 fades[] = {glm::vec4(1), glm::vec4(1)};
    for (const auto& c : cases) {
        const auto r = merged_static_mesh_faded(c.parts, fades, std::nullopt).value();
        EXPECT_EQ(r.mesh.has(engine::mesh_attr::COLOR.id), c.coloured) << c.what;
        if (c.coloured) {
            EXPECT_EQ(attribute<glm::vec4>(r.mesh, engine::mesh_attr::COLOR),
                      std::vector<glm::vec4>(3, glm::vec4(1, 1, 1, 1)))
                << c.what;
        }
    }
}

TEST(MergedMesh, WrongLengthsAndTheVertexLimitAreErrors) {
    const MergedPart parts[] = {{part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, false), {}},
                                {part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, false), {}}};
    const glm::vec4 one_fade[] = {glm::vec4(1)};
    const glm::vec4 fades[] = {glm::vec4(1), glm::vec4(1)};
    const uint32_t one_slot[] = {1};
    // Two parts with one fade, then with one slot: a missing entry is an error, not a default.
    EXPECT_FALSE(merged_static_mesh_faded(parts, one_fade, std::nullopt));
    EXPECT_FALSE(merged_static_mesh_faded(parts, fades, std::span<const uint32_t>(one_slot)));
    const MergedPart null_part[] = {{nullptr, {}}};
    EXPECT_FALSE(merged_static_mesh_faded(null_part, fades, std::nullopt));
    auto bad = std::make_shared<RenderSubmesh>(*parts[0].first);
    // The part has three vertices, so 2 is its largest valid index. Let through, a 3 would point
    // at whichever part follows in the merged buffer.
    bad->indices[2] = 3;
    const MergedPart past[] = {{bad, {}}};
    EXPECT_FALSE(merged_static_mesh_faded(past, fades, std::nullopt));
    // The limited form takes the vertex limit as an argument, so the error can be reached with six
    // vertices instead of billions. The limit is inclusive: 5 fails and 6 passes.
    auto over = merged_static_mesh_faded_limited(parts, fades, std::nullopt, 5);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().to_string(), "merged mesh under u32 vertices");
    EXPECT_TRUE(merged_static_mesh_faded_limited(parts, fades, std::nullopt, 6));

    // a part with a short uv list does not shift the next part's uvs
    auto short_uv = std::make_shared<RenderSubmesh>(*parts[0].first);
    short_uv->uvs.resize(1);
    const MergedPart mixed[] = {{short_uv, {}}, parts[1]};
    const auto r = merged_static_mesh_faded(mixed, fades, std::nullopt).value();
    EXPECT_EQ(attribute<glm::vec2>(r.mesh, engine::mesh_attr::UV0)[3], glm::vec2(0.5f, 0.5f));
}

}  // namespace
