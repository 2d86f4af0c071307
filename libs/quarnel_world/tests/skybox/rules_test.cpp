// Skybox rules: the WMO choice, part meshes and rigid spin bones.
#include <gtest/gtest.h>

#include "quarnel_world/skybox/rules.hpp"

namespace {

using namespace quarnel_world::skybox;

TEST(SkyboxRules, SmallestVisibleFlaggedPathWins) {
    const std::vector<uint32_t> flags{0, kShowSkybox, kShowSkybox};
    const std::vector<bool> second{false, true}, third_only{false, false, true}, none{false, false};
    EXPECT_EQ(wmo_skybox({{"sky\\b.m2", &flags, &second}, {"sky\\a.m2", &flags, &third_only}}), "sky\\a.m2");
    // Both paths qualify through group 1, and a path that is a prefix of another sorts first, so
    // the second entry wins whatever the list order.
    EXPECT_EQ(wmo_skybox({{"sky\\ab.m2", &flags, &second}, {"sky\\a", &flags, &second}}), "sky\\a");
    EXPECT_EQ(wmo_skybox({{"sky\\a.m2", &flags, &none}}), std::nullopt);      // not visible this frame
    const std::vector<bool> short_list{false};
    EXPECT_EQ(wmo_skybox({{"sky\\a.m2", &flags, &short_list}}), std::nullopt);  // beyond the list
}

TEST(SkyboxRules, PartMeshesAndSpinBones) {
    quarnel_m2::models::types::RenderSubmesh s;
    s.positions = {{1, 2, 3}, {0, 0, 0}};
    s.joints = {{4, 0, 0, 0}, {4, 1, 0, 0}};
    // A stray weight of 0.0005 on bone 1 still counts as rigid; the 0.001 set below does not.
    s.weights = {{1, 0, 0, 0}, {0.9995f, 0.0005f, 0, 0}};
    // Vertex 9 lies past the two positions, so part_mesh drops the second triangle and 3 of the 6
    // indices remain.
    s.indices = {0, 1, 0, 0, 1, 9};
    EXPECT_EQ(rigid_bone(s), 4);
    s.weights[1] = {0.999f, 0.001f, 0, 0};
    EXPECT_EQ(rigid_bone(s), std::nullopt);
    s.weights[1] = {1, 0, 0, 0};
    s.joints[1] = {5, 0, 0, 0};
    EXPECT_EQ(rigid_bone(s), std::nullopt);
    const engine::Mesh m = part_mesh(s);
    EXPECT_EQ(m.indices().size(), 3u);
    // The position comes first in the interleaved vertex; file (x, y, z) becomes (-y, z, -x).
    glm::vec3 p;
    std::memcpy(&p, m.interleaved()->data(), sizeof p);
    EXPECT_EQ(p, glm::vec3(-2, 3, -1));
}

}  // namespace
