/*
 * Converts submeshes into engine meshes, static and skinned, and compares the attributes read back
 * from the vertex buffer. Both forms move positions and normals from game axes to engine axes, and
 * the skinned form can add joint indices and weights. Most tests start from the same well-formed
 * triangle and damage one list, which shows which mismatches are dropped, filled in or computed
 * anew, and which are errors.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/tests/model/mesh_attribute.hpp"

namespace {

using namespace quarnel_assets::model;
using quarnel_m2::models::types::Billboard;

using quarnel_assets_test::attribute;

// All lists have one entry per vertex. The game x is 1 throughout, so the triangle lies flat in
// one engine plane and its face normal is easy to predict.
RenderSubmesh triangle() {
    RenderSubmesh s;
    s.positions = {{1, 2, 3}, {1, 3, 3}, {1, 2, 4}};
    s.uvs = {{0, 0}, {1, 0}, {0, 1}};
    s.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    s.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    s.indices = {0, 1, 2};
    s.joints = {{{1, 2, 0, 0}}, {{3, 0, 0, 0}}, {{0, 0, 0, 0}}};
    s.weights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    return s;
}

TEST(SubmeshMesh, StaticFormAttributeByAttribute) {
    const auto mesh = submesh_to_static_mesh(triangle()).value();
    EXPECT_FALSE(mesh.keep_cpu);
    const auto pos = attribute<glm::vec3>(mesh, engine::mesh_attr::POSITION);
    ASSERT_EQ(pos.size(), 3u);
    // Game (x, y, z) becomes engine (-y, z, -x), so (1, 2, 3) gives (-2, 3, -1). Normals take the
    // same mapping below.
    EXPECT_EQ(pos[0], glm::vec3(-2, 3, -1));
    EXPECT_EQ(pos[1], glm::vec3(-3, 3, -1));
    EXPECT_EQ(attribute<glm::vec2>(mesh, engine::mesh_attr::UV0)[1], glm::vec2(1, 0));
    EXPECT_EQ(attribute<glm::vec4>(mesh, engine::mesh_attr::COLOR)[2], glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(attribute<glm::vec3>(mesh, engine::mesh_attr::NORMAL)[0], glm::vec3(0, 0, -1));
    EXPECT_EQ(mesh.indices(), (std::vector<uint32_t>{0, 1, 2}));
    // The source triangle does carry joints and weights; the static form leaves them out.
    EXPECT_FALSE(mesh.has(attr::JOINT_INDEX.id));
    EXPECT_FALSE(mesh.has(engine::mesh_attr::TANGENT.id));
}

TEST(SubmeshMesh, SkinnedFormAddsJointsOnlyWithOnePerVertex) {
    auto s = triangle();
    const auto mesh = submesh_to_skinned_mesh(s).value();
    // The skinned form keeps its data on the CPU side, unlike the static one above.
    EXPECT_TRUE(mesh.keep_cpu);
    const auto joints = attribute<std::array<uint16_t, 4>>(mesh, attr::JOINT_INDEX);
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(joints[0], (std::array<uint16_t, 4>{1, 2, 0, 0}));
    EXPECT_EQ(attribute<glm::vec4>(mesh, attr::JOINT_WEIGHT)[0], glm::vec4(0.5f, 0.5f, 0, 0));

    // Two joints for three vertices drop both attributes, the weights too although their list is
    // still complete: weights mean nothing without joints.
    s.joints.pop_back();
    const auto without = submesh_to_skinned_mesh(s).value();
    EXPECT_FALSE(without.has(attr::JOINT_INDEX.id));
    EXPECT_FALSE(without.has(attr::JOINT_WEIGHT.id));

    // A short weight list must not leave the mesh with two vertex counts.
    s = triangle();
    s.weights.resize(1);
    const auto padded = submesh_to_skinned_mesh(s).value();
    EXPECT_TRUE(padded.interleaved().has_value());
    // Vertices past the end of the weight list get their full weight on the first joint. With the
    // joints complete, filling up is preferred to dropping the skin.
    EXPECT_EQ(attribute<glm::vec4>(padded, attr::JOINT_WEIGHT)[2], glm::vec4(1, 0, 0, 0));
}

TEST(SubmeshMesh, BillboardPivotAndCardFacingAway) {
    RenderSubmesh s;
    s.positions = {{1, 2, 3}, {1, 3, 3}, {1, 2, 4}};
    s.uvs = {{0, 0}, {0, 0}, {0, 0}};
    s.normals = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    s.indices = {0, 1, 2};
    s.billboard = Billboard{{}, std::nullopt, {1, 0, 0}, 2, quarnel_m2::models::types::BillboardKind::Spherical};
    const auto mesh = submesh_to_static_mesh(s).value();
    // The pivot (1, 0, 0) is subtracted before the axes are changed: (1, 2, 3) becomes (0, 2, 3)
    // and then (-2, 3, 0). The card's positions are thus relative to its pivot.
    EXPECT_EQ(attribute<glm::vec3>(mesh, engine::mesh_attr::POSITION)[0], glm::vec3(-2, 3, 0));
    // (-1, 0, 0) maps to (0, 0, 1); a card facing away is turned round.
    EXPECT_EQ(attribute<glm::vec3>(mesh, engine::mesh_attr::NORMAL)[1], glm::vec3(0, 0, -1));
}

TEST(SubmeshMesh, MismatchedListsAreSkippedOrReplaced) {
    struct Case {
        const char* name;
        size_t normals, colors;
    };
    // The counts stand against three vertices. A normal list of any other length, even a longer
    // one, must still yield one unit normal per vertex, while a colour list of the wrong length is
    // left out.
    const Case cases[] = {{"no normals", 0, 3}, {"short normals", 2, 3}, {"long normals", 4, 2}};
    for (const auto& c : cases) {
        auto s = triangle();
        s.normals.resize(c.normals, {1, 0, 0});
        s.colors.resize(c.colors, {1, 1, 1, 1});
        const auto mesh = submesh_to_static_mesh(s).value();
        const auto n = attribute<glm::vec3>(mesh, engine::mesh_attr::NORMAL);
        ASSERT_EQ(n.size(), 3u) << c.name;
        // The triangle lies in the engine's x-y plane at z = -1, wound towards +z.
        for (const auto& v : n) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f) << c.name;
        // Only the axis is checked here, so either facing along z passes.
        EXPECT_NEAR(std::abs(n[0].z), 1.0f, 1e-5f) << c.name;
        EXPECT_EQ(mesh.has(engine::mesh_attr::COLOR.id), c.colors == 3) << c.name;
    }
}

TEST(SubmeshMesh, EmptySubmeshAndIndicesPastTheVertices) {
    // An empty submesh is valid input and gives an empty mesh, not an error.
    const auto empty = submesh_to_static_mesh(RenderSubmesh{}).value();
    EXPECT_EQ(empty.vertex_count(), 0u);
    EXPECT_TRUE(empty.indices().empty());

    auto s = triangle();
    // Index 3 is one past the last vertex. The conversion fails as a whole and the message names
    // the vertex count.
    s.indices = {0, 1, 3};
    auto bad = submesh_to_skinned_mesh(s);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().to_string().find("past the submesh's 3 vertices"), std::string::npos);
}

}  // namespace
