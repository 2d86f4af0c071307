// The world renderer's sky, star, cloud, celestial, effect-lane and static-geometry sources compile
// and link on the headless driver in every variant their pipelines use, and the effect and static
// programs see the shared light buffer at the region offsets its owner writes.
#include <gtest/gtest.h>

#include "material_scene.hpp"
#include "reflection.hpp"

namespace {

using namespace material_scene;
namespace gpu = engine::gpu;

constexpr std::string_view kFolder = "embedded://quarnel_assets/shaders/";

// The test also compares pipeline paths with this result, so both sides must build them here.
std::string path(std::string_view file) { return std::string(kFolder) + std::string(file); }

// One program to build. Both stages may name the same file, which then holds the vertex and the
// fragment source.
struct Variant {
    std::string vs, fs;
    std::vector<std::string> defs;
    std::vector<gpu::VertexLayout> vertex;
};

// Two vec3 and a vec2 fill 32 bytes. The optional colour is appended at offset 32, which makes the
// stride 48, and it uses location 5.
gpu::VertexLayout sky_mesh(bool colour) {
    gpu::VertexLayout l{32, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x3, 12}, {2, gpu::VertexAttr::F32x2, 24}}};
    if (colour) {
        l.stride = 48;
        l.attrs.push_back({5, gpu::VertexAttr::F32x4, 32});
    }
    return l;
}

const gpu::VertexLayout kEffect{36, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x2, 12}, {2, gpu::VertexAttr::F32x4, 20}}};
// Location 4 ends at byte 48 and location 5 starts at 52, so four bytes of each vertex are bound
// to nothing; the stride is 52 + 16 = 68.
const gpu::VertexLayout kStatic{68,
                                {{0, gpu::VertexAttr::F32x3, 0},
                                 {1, gpu::VertexAttr::F32x3, 12},
                                 {2, gpu::VertexAttr::F32x2, 24},
                                 {3, gpu::VertexAttr::U32, 32},
                                 {4, gpu::VertexAttr::F32x3, 36},
                                 {5, gpu::VertexAttr::F32x4, 52}}};

// Gives 23 programs: 8 for the sky, 13 for effects and 2 for static geometry.
std::vector<Variant> variants() {
    std::vector<Variant> v;
    for (bool colour : {false, true}) {
        std::vector<std::string> defs;
        // The define and the colour attribute must be switched together, or the shader and the
        // vertex layout would disagree.
        if (colour) defs.push_back("HAS_VERTEX_COLOR");
        for (auto fs : {"sky.glsl", "star.glsl", "cloud.glsl", "celestial.glsl"})
            v.push_back({path("sky_vertex.glsl"), path(fs), defs, {sky_mesh(colour)}});
    }
    for (auto blend : {"BLEND_ADD", "BLEND_ALPHA", "BLEND_OPAQUE", "BLEND_ALPHAKEY", "BLEND_MULTIPLY", "BLEND_MOD2X"}) {
        v.push_back({path("wow_effect.glsl"), path("wow_effect.glsl"), {blend}, {kEffect}});
        // Lighting and decal clipping are built as a pair with each blend mode, not separately.
        v.push_back({path("wow_effect.glsl"), path("wow_effect.glsl"), {blend, "EFFECT_LIT", "DECAL_WORLD_CLIP"}, {kEffect}});
    }
    v.push_back({path("wow_effect.glsl"), path("wow_effect.glsl"), {"WOW_PARTICLE_FLAT"}, {kEffect}});
    v.push_back({path("static_gx.glsl"), path("static_gx.glsl"), {}, {kStatic}});
    v.push_back({path("static_gx.glsl"), path("static_gx.glsl"), {"GX_CUTOUT"}, {kStatic}});
    return v;
}

TEST(WorldShaders, EveryVariantCompilesAndLinks) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App&) {}, why)) QUARNEL_NO_GPU(why);
    auto& device = s.app.render_app()->world().res_mut<engine::render::RenderDevice>()->device;
    // A cache of its own, apart from the renderer's, holds just these variants. A path that
    // find_shader does not know gives no source, so its pipeline cannot become ready.
    gpu::PipelineCache cache(device, [](std::string_view p) -> std::optional<std::string> {
        if (auto t = mat::find_shader(p)) return std::string(*t);
        return std::nullopt;
    });
    std::vector<gpu::PipelineId> ids;
    for (const auto& var : variants()) {
        gpu::PipelineDesc d;
        d.label = var.fs;
        d.vs.path = var.vs;
        d.fs.path = var.fs;
        d.defs = var.defs;
        d.vertex = var.vertex;
        d.depth = gpu::DepthState{};
        d.targets = {gpu::ColorTarget{gpu::Format::RGBA16F}};
        ids.push_back(cache.queue(std::move(d)));
    }
    // Queued programs are built here, so their states are read afterwards.
    cache.process();
    for (auto id : ids) {
        // Fatal, because the program is used right below; the first broken variant ends the test
        // with its description and error.
        ASSERT_EQ(cache.state(id), gpu::PipelineState::Ready) << cache.describe(id) << "\n" << cache.error(id);
        const auto* p = cache.get(id);
        // The sky programs are left out: expect_light_block fails any program in which it finds
        // fewer than five members.
        if (p->desc.fs.path == path("wow_effect.glsl") || p->desc.fs.path == path("static_gx.glsl")) {
            SCOPED_TRACE(cache.describe(id));
            expect_light_block(*p);
        }
    }
}

}  // namespace
