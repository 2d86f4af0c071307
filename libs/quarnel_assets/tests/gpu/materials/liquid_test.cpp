// The liquid material on the headless driver: each renderer's arm, the depth swatch, the frame
// flip and its freeze, and magma's full opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "quarnel_assets/materials/liquid.hpp"
#include "quarnel_assets/terrain.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"
#include "quarnel_assets/tests/gpu/reflection.hpp"

namespace {

using namespace material_scene;
using mat::LiquidExt;
using LiquidMaterial = engine::ExtendedMaterial<LiquidExt>;
constexpr glm::vec4 kClearBlack{0.0f, 0.0f, 0.0f, 1.0f};

struct LiquidCase {
    const char* name;
    LiquidExt ext;
    float depth = 0.0f;  // uv_1.x
    std::optional<glm::vec4> vertex_colour;
    glm::vec4 expect;  // 0–1, alpha included (an opaque base material keeps the shader's alpha)
    // Optional overrides: the four water rows, a full light (1, no sun) and frames of no detail,
    // so that terrain water shows its bare swatch; and the tolerance in bytes.
    std::optional<std::vector<glm::vec4>> water = std::nullopt;
    bool bare_swatch = false;
    double tolerance = 2.0;
};

// Two frames: frame 0 a dark red with alpha 0.5, frame 1 a dark green with alpha 0.25.
// Blank: both frames all zero.
engine::Image two_frames(bool blank = false) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {40, 0, 0, 128});
    for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {0, 40, 0, 64});
    if (blank) std::ranges::fill(bytes, uint8_t{0});
    auto img = quarnel_assets::terrain::alpha_array_image(4, 2, bytes);  // any RGBA8 array will do
    EXPECT_TRUE(img);
    return img ? std::move(*img) : engine::Image{};
}

void run_liquid(const LiquidCase& c) {
    SCOPED_TRACE(c.name);
    Scene s;
    std::string why;
    if (!s.open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<LiquidExt>{}); }, why)) QUARNEL_NO_GPU(why);
    LiquidExt ext = c.ext;
    ext.frames = s.world().res_mut<engine::Assets<engine::Image>>()->add(two_frames(c.bare_swatch));
    auto m = s.world().res_mut<engine::Assets<LiquidMaterial>>()->add(LiquidMaterial{engine::StandardMaterial{}, ext});
    engine::Mesh mesh = engine::Mesh::quad(6, 6);
    std::vector<glm::vec2> depth(4, glm::vec2(c.depth, 0));
    mesh.set(engine::mesh_attr::UV1, {reinterpret_cast<uint8_t*>(depth.data()), reinterpret_cast<uint8_t*>(depth.data() + 4)});
    if (c.vertex_colour) {
        std::vector<glm::vec4> col(4, *c.vertex_colour);
        mesh.set(engine::mesh_attr::COLOR, {reinterpret_cast<uint8_t*>(col.data()), reinterpret_cast<uint8_t*>(col.data() + 4)});
    }
    auto mh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(std::move(mesh));
    s.world().spawn(engine::Mesh3d{mh}, engine::MeshMaterial3d<LiquidMaterial>{m}, engine::GlobalTransform{glm::mat4(1)});
    s.camera({0, 0, 2}, kClearBlack);
    // Ambient 0.5, sun along −Z (lighting the +Z quad fully) with diffuse 0.25, no specular.
    const float ambient = c.bare_swatch ? 1.0f : 0.5f;
    s.rows(0, {{ambient, ambient, ambient, 1}, {0.25f, 0.25f, 0.25f, 1}, {0, 0, -1, 1}, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    s.rows(mat::light_row::water, c.water.value_or(std::vector<glm::vec4>{
                                      {0.2f, 0.4f, 0.6f, 0.5f}, {0.0f, 0.2f, 0.4f, 1.0f}, {0.1f, 0.3f, 0.5f, 0.4f}, {0.4f, 0.6f, 0.8f, 0.8f}}));
    auto img = s.shoot();
    ASSERT_TRUE(img);
    auto p = pixel(*img, 8, 8);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.expect[k] * 255.0f, c.tolerance) << "channel " << k;
}

LiquidExt liquid(float fullbright, float ocean, mat::LiquidPath path, float frames, float clock, float clock_on = 1) {
    LiquidExt e;
    e.kind = {fullbright, ocean, 0, 1};
    e.path = {float(path), 0, 0, 0};
    e.anim = {0, frames, 0, clock_on};
    e.clock = clock;
    return e;
}

TEST(LiquidMaterial, ArmsSwatchAndFrames) {
    const float f0 = 40 / 255.f, a0 = 128 / 255.f, a1 = 64 / 255.f;
    const float lit = 0.75f;  // ambient 0.5 + diffuse 0.25
    // Terrain river water at depth 0: row 0 of the swatch, the shallow colour in bytes.
    const glm::vec4 shallow{51 / 255.f, 102 / 255.f, 153 / 255.f, 127 / 255.f};
    // Deep ocean (depth 1): 90 % of the deep colour's bytes, alpha 255.
    const glm::vec3 ocean_last = glm::floor(glm::vec3(102, 153, 204) * 0.9f) / 255.f;
    const LiquidCase cases[] = {
        {"magma is opaque and fullbright", liquid(1, 0, mat::LiquidPath::Terrain, 2, 0), 0, std::nullopt, {f0, 0, 0, 1}},
        {"magma flips to frame 1 after 1/24 s", liquid(1, 0, mat::LiquidPath::Terrain, 2, 1.5f / 24), 0, std::nullopt, {0, f0, 0, 1}},
        {"a frozen clock stays on frame 0", liquid(1, 0, mat::LiquidPath::Terrain, 2, 1.5f / 24, 0), 0, std::nullopt, {f0, 0, 0, 1}},
        {"one frame shows frame 0 forever", liquid(1, 0, mat::LiquidPath::Terrain, 1, 1.5f / 24), 0, std::nullopt, {f0, 0, 0, 1}},
        {"terrain water: swatch row 0", liquid(0, 0, mat::LiquidPath::Terrain, 1, 0), 0, std::nullopt,
         glm::vec4(glm::vec3(shallow) * lit + glm::vec3(f0, 0, 0) + 0.25f * a0, shallow.a)},
        {"deep ocean: 90 % of the last row, opaque", liquid(0, 1, mat::LiquidPath::Terrain, 1, 0), 1, std::nullopt,
         glm::vec4(glm::min(ocean_last * lit + glm::vec3(f0, 0, 0) + 0.25f * a0, glm::vec3(1)), 1)},
        {"WMO exterior: lit deep colour, vertex alpha", liquid(0, 0, mat::LiquidPath::WmoExterior, 1, 0), 0.5f, std::nullopt,
         {0 * lit + f0, 0.2f * lit, 0.4f * lit, 0.75f}},
        {"WMO interior pool: no sun, ripple alpha adds", liquid(0, 0, mat::LiquidPath::WmoInterior, 2, 1.5f / 24), 1, glm::vec4(0.1f, 0.2f, 0.3f, 1),
         {0.1f, 0.2f + f0, 0.3f, 1}},
        {"WMO interior pool alpha", liquid(0, 0, mat::LiquidPath::WmoInterior, 2, 1.5f / 24), 0, glm::vec4(0.1f, 0.2f, 0.3f, 1),
         {0.1f, 0.2f + f0, 0.3f, 0.5f + a1}},
        // Shallow 0, deep 255: row 63 is 251, and the deepest ocean 90 % of it, 225 (not 90 % of 255).
        {"deepest ocean: 90 % of row 63", liquid(0, 1, mat::LiquidPath::Terrain, 1, 0), 1, std::nullopt,
         {225 / 255.f, 225 / 255.f, 225 / 255.f, 1},
         std::vector<glm::vec4>{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}, true, 1.0},
    };
    for (const auto& c : cases) run_liquid(c);
}

}  // namespace
