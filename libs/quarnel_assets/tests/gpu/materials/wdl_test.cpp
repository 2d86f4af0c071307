// The distant-terrain material on the headless driver: its colour by fog, the 33-yard overlap
// inside the far-clip wall, and the depth clamp that keeps it behind world geometry on the wall.
#include <gtest/gtest.h>

#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/materials/wdl.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"
#include "quarnel_assets/tests/gpu/reflection.hpp"

namespace {

using namespace material_scene;
using Wdl = engine::ExtendedMaterial<mat::WdlExt>;
using Model = engine::ExtendedMaterial<mat::GameModelExt>;

// The colours here run from 0 to 1, and run_wdl scales them to bytes. A far_clip of 0 means no
// wall.
struct WdlCase {
    const char* name;
    float hull_depth;  // eye depth of the horizon quad
    std::optional<float> world_depth;  // an unlit red model quad
    glm::vec4 fog_color;
    float far_clip;
    glm::vec3 expect;
};

// Draws the horizon quad, and a model quad if the case has one, straight ahead of a camera at the
// origin, then compares one pixel.
void run_wdl(const WdlCase& c) {
    SCOPED_TRACE(c.name);
    Scene s;
    std::string why;
    if (!s.open(
            [](engine::App& a) {
                a.add_plugin(engine::ExtendedMaterialPlugin<mat::WdlExt>{});
                a.add_plugin(engine::ExtendedMaterialPlugin<mat::GameModelExt>{});
            },
            why))
        QUARNEL_NO_GPU(why);
    auto& meshes = *s.world().res_mut<engine::Assets<engine::Mesh>>();
    // The side grows with the depth, so half the side over the depth is 2 for every case and the
    // quad covers the same part of the view.
    auto hull = meshes.add(engine::Mesh::quad(4 * c.hull_depth, 4 * c.hull_depth));
    auto wmat = s.world().res_mut<engine::Assets<Wdl>>()->add(Wdl{});
    s.world().spawn(engine::Mesh3d{hull}, engine::MeshMaterial3d<Wdl>{wmat},
                    engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, -c.hull_depth))});
    if (c.world_depth) {
        mat::GameModelExt ext;
        // The ambient row is black, yet the case expects full red, so this quad has to ignore the
        // lighting.
        ext.model_flags.w = 1.0f;
        engine::StandardMaterial base;
        base.base_color = {1, 0, 0, 1};
        auto m = s.world().res_mut<engine::Assets<Model>>()->add(Model{base, ext});
        auto q = meshes.add(engine::Mesh::quad(4 * *c.world_depth, 4 * *c.world_depth));
        s.world().spawn(engine::Mesh3d{q}, engine::MeshMaterial3d<Model>{m},
                        engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, -*c.world_depth))});
    }
    s.camera({0, 0, 0}, kClear);
    // Fog ends at 1000, so linear fog at depth 50 would be 5 %; expecting the full fog colour
    // shows that the horizon does not fade with distance.
    s.rows(0, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 20}, c.fog_color, {0, 1000, 0, c.far_clip}});
    auto img = s.shoot();
    ASSERT_TRUE(img);
    auto p = pixel(*img, 8, 8);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expect[k] * 255.0f, 2.0) << "channel " << k;
}

TEST(WdlMaterial, ColourOverlapAndDepthClamp) {
    const glm::vec4 fog{0.2f, 0.6f, 0.4f, 1.0f};
    // With the wall at 100 and an overlap of 33 the horizon starts at 67, so 80 is drawn and 60 is
    // discarded. The last two cases differ in the wall alone: at 6 it pushes the hull at 5 behind
    // the model quad, and without it the ordinary depth order holds.
    const WdlCase cases[] = {
        {"fog on: the flat fog colour", 50, std::nullopt, fog, 0, glm::vec3(fog)},
        {"fog off: white", 50, std::nullopt, {0.2f, 0.6f, 0.4f, 0.0f}, 0, glm::vec3(1)},
        {"20 yards inside the wall is drawn", 80, std::nullopt, fog, 100, glm::vec3(fog)},
        {"40 yards inside the wall is discarded", 60, std::nullopt, fog, 100, glm::vec3(kClear)},
        {"a hull in front of a world quad on the wall stays behind it", 5, 6, fog, 6, {1, 0, 0}},
        {"without a wall the nearer hull wins", 5, 6, fog, 0, glm::vec3(fog)},
    };
    for (const auto& c : cases) run_wdl(c);
}

}  // namespace
