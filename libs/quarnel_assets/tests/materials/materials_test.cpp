// The world materials without a device: their pipeline edits (shader paths, definitions, refused
// vertex layouts), their uniform bytes and texture units, and the shader registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/render/extended_material.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/materials/liquid.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/tests/materials/pipeline_checks.hpp"

namespace {

namespace mat = quarnel_assets::materials;

using material_checks::has_def;
using material_checks::layout_with;

// The refused rows leave out one location of the accepted set each (5, 3, then 1), so a failing
// row names the attribute whose check changed. Refusal is not a return value: specialize adds the
// MISSING_ATTRIBUTE definition and still sets both shader paths, so the paths are expected for
// refused layouts too.
TEST(TerrainMaterialKey, ShaderPathsAndRefusedLayouts) {
    struct Case {
        const char* name;
        std::vector<uint32_t> locations;
        bool refused;
    };
    const Case cases[] = {
        {"a terrain cell mesh", {0, 1, 2, 3, 5}, false},
        {"no colour (layer indices)", {0, 1, 2, 3}, true},
        {"no second uv (alpha and shadow layers)", {0, 1, 2, 5}, true},
        {"no normal", {0, 2, 3, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::gpu::PipelineDesc d;
        mat::TerrainExtension::specialize(d, layout_with(c.locations), {});
        EXPECT_EQ(d.vs.path, mat::terrain_shader);
        EXPECT_EQ(d.fs.path, mat::terrain_shader);
        EXPECT_EQ(has_def(d, "MISSING_ATTRIBUTE"), c.refused);
    }
}

TEST(TerrainMaterialKey, UniformAndTextureUnits) {
    mat::TerrainExtension t;
    // The first component differs from the other three, so the four bytes read back below cannot
    // match by picking up a neighbour.
    t.params = {4.0f, 9.0f, 9.0f, 9.0f};
    auto u = t.uniform();
    ASSERT_EQ(u.size(), 16u);
    float x = 0;
    std::memcpy(&x, u.data(), 4);
    EXPECT_EQ(x, 4.0f);
    auto tex = t.textures();
    ASSERT_EQ(tex.size(), 3u);
    // Three distinct units, none of them the standard material's base texture unit (3).
    EXPECT_NE(tex[0].first, tex[1].first);
    // Both neighbouring pairs can differ while the first and third units are equal, so the third
    // comparison is needed as well.
    EXPECT_NE(tex[1].first, tex[2].first);
    EXPECT_NE(tex[0].first, tex[2].first);
    for (auto& [unit, h] : tex) EXPECT_NE(unit, 3u);
}

// Location 5 is absent from the accepted layout and location 3 from the refused one: the liquid
// can do without a colour, but not without its depth coordinate.
TEST(LiquidMaterialKey, RequiredAttributesAndUniform) {
    engine::gpu::PipelineDesc d;
    mat::LiquidExt::specialize(d, layout_with({0, 1, 2, 3}), {});
    EXPECT_EQ(d.vs.path, mat::liquid_shader);
    EXPECT_FALSE(has_def(d, "MISSING_ATTRIBUTE")) << "the colour is optional";
    engine::gpu::PipelineDesc refused;
    mat::LiquidExt::specialize(refused, layout_with({0, 1, 2}), {});
    EXPECT_TRUE(has_def(refused, "MISSING_ATTRIBUTE")) << "no depth coordinate";
    mat::LiquidExt l;
    l.clock = 2.5f;
    auto u = l.uniform();
    ASSERT_EQ(u.size(), 64u);
    float c = 0;
    // Byte 48 is the start of the fourth 16-byte row (3 * 16) of the 64-byte block. Moving the
    // clock inside the block means moving it in the shader's block as well.
    std::memcpy(&c, u.data() + 48, 4);
    EXPECT_EQ(c, 2.5f);
}

TEST(LiquidClock, FollowsTheFrameClock) {
    engine::App app;
    app.add_plugin(engine::AssetPlugin{});
    app.add_plugin(engine::TimePlugin{});
    app.add_plugin(engine::ExtendedMaterialPlugin<mat::LiquidExt>{});
    app.add_plugin(mat::LiquidClockPlugin{});
    // Manual steps of 250 ms make the frame clock independent of how fast the test machine runs
    // the loop.
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
    // The material is added before the first update, with its clock at the default value, so
    // whatever the clock reads afterwards was written by the updates.
    auto h = app.world().res_mut<engine::Assets<engine::ExtendedMaterial<mat::LiquidExt>>>()->add({});
    for (int i = 0; i < 5; ++i) app.update();
    const float elapsed = app.world().res<engine::FrameTime>()->elapsed_secs();
    // Without this check a clock that never moved would pass, since an untouched zero would equal
    // a zero elapsed time. The expected value is read from the app, not computed as 5 * 250 ms, so
    // the test does not depend on how the first update is counted.
    EXPECT_GT(elapsed, 0.0f);
    EXPECT_FLOAT_EQ(app.world().res<engine::Assets<engine::ExtendedMaterial<mat::LiquidExt>>>()->get(h)->ext.clock, elapsed);
}

TEST(WorldShaders, RegisteredUnderTheirEmbeddedPaths) {
    engine::App bare;
    EXPECT_FALSE(mat::register_shaders(bare)) << "no asset server to hold them";

    engine::App app;
    app.add_plugin(engine::AssetPlugin{});
    // Registration reports failure through its result, as the bare app shows, so the lookups below
    // only make sense once it has returned true.
    ASSERT_TRUE(mat::register_shaders(app));
    auto* server = app.world().res_mut<engine::AssetServer>();
    const std::string_view order[] = {mat::terrain_shader, mat::model_shader, mat::wdl_shader, mat::liquid_shader};
    auto files = mat::embedded_shader_files();
    // The four materials' sources and the light block they include (the view block is the
    // engine's); nothing else goes under this library's prefix.
    ASSERT_EQ(files.size(), 5u);
    // The files come in a fixed order: the four material sources first, then the light block at
    // index 4.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(files[i].path, order[i]);
    EXPECT_EQ(files[4].path, "embedded://quarnel_assets/shaders/game_light.glsl");
    for (std::string_view path : order) {
        SCOPED_TRACE(path);
        // The text found here is already expanded: no include line is left, and the closing line
        // of the light block is present in all four sources. The version line has to stay at the
        // very start, because GLSL allows only comments and white space before it.
        auto text = mat::find_shader(path);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->starts_with("#version 450"));
        EXPECT_EQ(text->find("#include"), std::string_view::npos);
        EXPECT_NE(text->find("} game_light;"), std::string_view::npos);
        EXPECT_TRUE(server->embedded().contains(path));
    }
}

TEST(SharedLightLayout, RegionsTileTheBufferInOrder) {
    // Holds the end of the previous region. A region that starts later leaves a gap and one that
    // starts earlier overlaps, and both fail the offset check.
    uint64_t at = 0;
    for (const auto& r : mat::kLightRegions) {
        EXPECT_EQ(r.offset, at) << r.name;
        EXPECT_EQ(r.offset % 16, 0u) << r.name << " must start on a row";
        at = r.offset + r.size;
    }
    // The end of the last region must be the buffer's size, so adding or resizing a region means
    // changing kLightBufferBytes with it.
    EXPECT_EQ(at, mat::kLightBufferBytes);
    EXPECT_EQ(mat::region(mat::LightRegion::Points).offset, (mat::light_row::points) * mat::kRowBytes);
    // A point takes two rows, hence the factor 2; the region has room for max_points of them
    // whether or not they are in use.
    EXPECT_EQ(mat::region(mat::LightRegion::Points).size, mat::light_row::max_points * 2 * mat::kRowBytes);
}

}  // namespace
