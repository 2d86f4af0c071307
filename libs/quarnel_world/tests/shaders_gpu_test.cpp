// The world renderer's sky, star, cloud, celestial, effect-lane and static-geometry sources compile
// and link on the headless driver in every variant their pipelines use, and the effect and static
// programs see the shared light buffer at the region offsets its owner writes.
#include <gtest/gtest.h>

#include "engine/render/gpu/encoder.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"
#include "quarnel_assets/tests/gpu/reflection.hpp"
#include "quarnel_world/shaders.hpp"

namespace {

using namespace material_scene;
namespace gpu = engine::gpu;

// The prefix under which the shader lookup knows these sources; a path built without it would not
// match what the pipelines ask for.
constexpr std::string_view kFolder = "embedded://quarnel_world/shaders/";

std::string path(std::string_view file) { return std::string(kFolder) + std::string(file); }

// Draws one full-screen triangle into the cleared 4 × 4 target and checks the pixel at (1, 1).
void expect_pixel(gpu::Device& device, const gpu::Pipeline& pipeline, const gpu::BindGroup& group,
                  const gpu::Buffer& vertices, const gpu::Texture& target, const gpu::TextureView& target_view,
                  const glm::vec4& clear, const glm::vec4& want) {
    // The attachment starts at the clear colour, so a triangle that is discarded or never drawn
    // leaves exactly that colour for the read-back.
    gpu::Encoder enc = device.encoder();
    gpu::ColorAttachment ca{&target_view, nullptr, clear};
    auto pass = enc.begin_pass("probe", {&ca, 1});
    ASSERT_TRUE(pass);
    pass->set_pipeline(pipeline);
    pass->set_bind_group(0, group);
    pass->set_vertex_buffer(0, vertices);
    pass->draw(3);
    enc.end_pass(*pass);
    auto img = device.queue().read_texture(target);
    ASSERT_TRUE(img);
    // Four bytes per pixel and four pixels per row put pixel (1, 1) at byte 4 * (4 + 1) = 20. The
    // tolerance of 1.5 steps absorbs rounding to 8 bits: 0.5 * 255 is 127.5, which may be stored
    // as 127 or 128.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR((*img)[4 * (4 * 1 + 1) + k], want[k] * 255.0f, 1.5) << "channel " << k;
}

// One pipeline to build: the sources of both stages, the defines they share and the vertex layout
// that must agree with those defines.
struct Variant {
    std::string vs, fs;
    std::vector<std::string> defs;
    std::vector<gpu::VertexLayout> vertex;
};

// Position, normal and uv take 12 + 12 + 8 = 32 bytes. A colour follows at offset 32 and widens
// the stride to 48; its location is 5, so 3 and 4 stay unused here.
gpu::VertexLayout sky_mesh(bool colour) {
    gpu::VertexLayout l{32, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x3, 12}, {2, gpu::VertexAttr::F32x2, 24}}};
    if (colour) {
        l.stride = 48;
        l.attrs.push_back({5, gpu::VertexAttr::F32x4, 32});
    }
    return l;
}

// Tightly packed: 12 bytes of position, 8 of uv and 16 of colour make 36, which is nine floats per
// vertex in the arrays that feed it.
const gpu::VertexLayout kEffect{36, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x2, 12}, {2, gpu::VertexAttr::F32x4, 20}}};
// The offsets must match the Vertex struct of the static test byte for byte: the integer word sits
// at 32, between the uv and the three floats at 36, and the colour ends at 64.
const gpu::VertexLayout kStatic{64,
                                {{0, gpu::VertexAttr::F32x3, 0},
                                 {1, gpu::VertexAttr::F32x3, 12},
                                 {2, gpu::VertexAttr::F32x2, 24},
                                 {3, gpu::VertexAttr::U32, 32},
                                 {4, gpu::VertexAttr::F32x3, 36},
                                 {5, gpu::VertexAttr::F32x4, 48}}};

// Gives 23 entries: 4 sky sources with and without colour (8), 6 blend modes plain and lit with
// clipping (12), the flat particle, and the static pass with and without cutout.
std::vector<Variant> variants() {
    std::vector<Variant> v;
    for (bool colour : {false, true}) {
        std::vector<std::string> defs;
        // The define and the layout's colour attribute are switched by the same flag, so the
        // shader never reads a colour that the mesh lacks.
        if (colour) defs.push_back("HAS_VERTEX_COLOR");
        for (auto fs : {"sky.glsl", "star.glsl", "cloud.glsl", "celestial.glsl"})
            v.push_back({path("sky_vertex.glsl"), path(fs), defs, {sky_mesh(colour)}});
    }
    for (auto blend : {"BLEND_ADD", "BLEND_ALPHA", "BLEND_OPAQUE", "BLEND_ALPHAKEY", "BLEND_MULTIPLY", "BLEND_MOD2X"}) {
        v.push_back({path("game_effect.glsl"), path("game_effect.glsl"), {blend}, {kEffect}});
        v.push_back({path("game_effect.glsl"), path("game_effect.glsl"), {blend, "EFFECT_LIT", "DECAL_WORLD_CLIP"}, {kEffect}});
    }
    v.push_back({path("game_effect.glsl"), path("game_effect.glsl"), {"QUARNEL_PARTICLE_FLAT"}, {kEffect}});
    v.push_back({path("static_gx.glsl"), path("static_gx.glsl"), {}, {kStatic}});
    v.push_back({path("static_gx.glsl"), path("static_gx.glsl"), {"GX_CUTOUT"}, {kStatic}});
    return v;
}

TEST(WorldShaders, EveryVariantCompilesAndLinks) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App&) {}, why)) QUARNEL_NO_GPU(why);
    auto& device = s.app.render_app()->world().res_mut<engine::render::RenderDevice>()->device;
    // Sources come from the embedded table, copied into a string for the cache; an unknown path
    // yields nothing, and the pipeline that asked for it does not become ready.
    gpu::PipelineCache cache(device, [](std::string_view p) -> std::optional<std::string> {
        if (auto t = quarnel_world::shaders::find(p)) return std::string(*t);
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
        // The ids are kept because nothing is looked at until the whole batch has been processed;
        // each is then checked by itself, with its own description and error text.
        ids.push_back(cache.queue(std::move(d)));
    }
    cache.process();
    for (auto id : ids) {
        ASSERT_EQ(cache.state(id), gpu::PipelineState::Ready) << cache.describe(id) << "\n" << cache.error(id);
        const auto* p = cache.get(id);
        // Among these variants only the effect and static programs are held to the light buffer's
        // layout, so the sky sources are not checked for it.
        if (p->desc.fs.path == path("game_effect.glsl") || p->desc.fs.path == path("static_gx.glsl")) {
            SCOPED_TRACE(cache.describe(id));
            expect_light_block(*p);
        }
    }
}

// The effect lane's fragment rules on one full-screen triangle: a white texel of alpha `alpha`
// times an opaque grey vertex colour, no light rows (fog and the far-clip wall off).
struct EffectCase {
    // The alpha goes into the texel and the clip rectangle, as min x, min y, max x, max y, into
    // the second parameter vector; the defines pick the shader's rule.
    const char* name;
    std::vector<std::string> defs;
    float alpha;
    glm::vec4 clip;
    std::optional<glm::vec4> expect;  // none: discarded (the clear colour stays)
};

TEST(WorldShaders, EffectKeysClipsAndBlendOutputs) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App&) {}, why)) QUARNEL_NO_GPU(why);
    auto& device = s.app.render_app()->world().res_mut<engine::render::RenderDevice>()->device;
    gpu::PipelineCache cache(device, [](std::string_view p) -> std::optional<std::string> {
        if (auto t = quarnel_world::shaders::find(p)) return std::string(*t);
        return std::nullopt;
    });
    // The key case depends on the 8-bit texel: 224/255 * 255 rounds back to exactly 224, and the
    // case below it to 223, so the two sit on either side of the threshold.
    constexpr float kKey = 224.0f / 255.0f;
    const float g = 0.5f;
    // With grey 0.5 and alpha 0.4, the premultiplied cases expect 0.5 * 0.4 = 0.2, about 51 of
    // 255. A case with an empty clip gets an all-zero rectangle, whose max x is not above its min
    // x, so it clips nothing.
    const EffectCase cases[] = {
        {"alpha key keeps exactly 224/255", {"BLEND_ALPHAKEY"}, kKey, {}, glm::vec4(g, g, g, 1)},
        {"alpha key drops 223/255", {"BLEND_ALPHAKEY"}, 223.0f / 255.0f, {}, std::nullopt},
        {"additive premultiplies with alpha 0", {"BLEND_ADD"}, 0.4f, {}, glm::vec4(g * 0.4f, g * 0.4f, g * 0.4f, 0)},
        {"multiply premultiplies", {"BLEND_MULTIPLY"}, 0.4f, {}, glm::vec4(g * 0.4f, g * 0.4f, g * 0.4f, 0.4f)},
        {"a clip rectangle with max x <= min x clips nothing", {"BLEND_OPAQUE"}, 0.4f, {10, 10, 5, 5}, glm::vec4(g, g, g, 1)},
        {"a clip rectangle away from the pixel discards it", {"BLEND_OPAQUE"}, 0.4f, {10, 10, 12, 12}, std::nullopt},
        {"flat particles are magenta", {"QUARNEL_PARTICLE_FLAT"}, 0.4f, {}, glm::vec4(1, 0, 1, 1)},
    };
    // Camera-relative positions under identity view and projection: clip space directly.
    const float verts[] = {-1, -1, 0.5f, 0, 0, g, g, g, 1, 3, -1, 0.5f, 0, 0, g, g, g, 1, -1, 3, 0.5f, 0, 0, g, g, g, 1};
    // Three vertices of 36 bytes, 108 in all. The corners (-1, -1), (3, -1) and (-1, 3) reach far
    // enough past the target for one triangle to cover every pixel.
    auto vb = device.buffer("effect vertices", sizeof(verts), gpu::Vertex | gpu::CopyDst);
    ASSERT_TRUE(vb);
    ASSERT_TRUE(device.queue().write_buffer(*vb, 0, {reinterpret_cast<const uint8_t*>(verts), sizeof(verts)}));
    glm::mat4 view[3] = {glm::mat4(1), glm::mat4(1), glm::mat4(1)};
    // Three matrices of 64 bytes and 16 zero bytes after them, 208 in all; the binding below
    // covers the whole buffer, tail included.
    std::vector<uint8_t> view_bytes(sizeof(view) + 16, 0);
    std::memcpy(view_bytes.data(), view, sizeof(view));
    auto vu = device.buffer("effect view", view_bytes.size(), gpu::Uniform | gpu::CopyDst);
    auto pu = device.buffer("effect params", 32, gpu::Uniform | gpu::CopyDst);
    ASSERT_TRUE(vu && pu);
    ASSERT_TRUE(device.queue().write_buffer(*vu, 0, view_bytes));
    // CopySrc is what allows the pixel to be read back after the pass.
    auto target = device.texture({"effect target", 4, 4, 1, 1, 1, gpu::Format::RGBA8, gpu::Sampled | gpu::Attachment | gpu::CopySrc});
    ASSERT_TRUE(target);
    auto target_view = device.view(*target);
    ASSERT_TRUE(target_view);
    gpu::Sampler samp = device.sampler({});
    // Blue is not the drawn result of any case, so finding it means the fragment was discarded.
    const glm::vec4 clear{0, 0, 1, 1};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::PipelineDesc d;
        d.label = c.name;
        // One source holds both stages, so both paths name the same file.
        d.vs.path = d.fs.path = path("game_effect.glsl");
        d.defs = c.defs;
        d.vertex = {kEffect};
        // Culling is off so that the triangle's winding cannot decide whether it is drawn.
        d.cull = gpu::Cull::None;
        // Must be the format of the target drawn into, unlike the RGBA16F that the compile test
        // uses without drawing.
        d.targets = {gpu::ColorTarget{gpu::Format::RGBA8}};
        auto id = cache.queue(std::move(d));
        cache.process();
        ASSERT_NE(cache.get(id), nullptr) << cache.error(id);

        // Rounded rather than truncated, so that a product just below a whole number does not lose
        // a step; 0.4 becomes 102.
        const uint8_t texel[4] = {255, 255, 255, uint8_t(std::lround(c.alpha * 255.0f))};
        const std::span<const uint8_t> level(texel, 4);
        auto tex = device.texture({"effect texel", 1, 1, 1, 1, 1, gpu::Format::RGBA8}, {&level, 1});
        ASSERT_TRUE(tex);
        auto tex_view = device.view(*tex);
        ASSERT_TRUE(tex_view);
        const glm::vec4 params[2] = {glm::vec4(0), c.clip};
        // The same buffer serves every case, so it has to be rewritten before each draw or the
        // previous clip rectangle would still apply.
        ASSERT_TRUE(device.queue().write_buffer(*pu, 0, {reinterpret_cast<const uint8_t*>(params), sizeof(params)}));
        // Binding 4 appears twice on purpose: once for the texture and once for the sampler that
        // reads it.
        gpu::BindGroup group{{
            gpu::BindEntry{0, gpu::BufferBinding{&*vu, gpu::URange{0, view_bytes.size()}, false, false}},
            gpu::BindEntry{5, gpu::BufferBinding{&*pu, gpu::URange{0, 32}, false, false}},
            gpu::BindEntry{6, gpu::BufferBinding{&s.light->buffer(), gpu::URange{0, mat::kLightBufferBytes}, true, false}},
            gpu::BindEntry{4, &*tex_view},
            gpu::BindEntry{4, &samp},
        }};
        expect_pixel(device, *cache.get(id), group, *vb, *target, *target_view, clear, c.expect.value_or(clear));
    }
}

// The static pass on one full-screen triangle of one item, untextured (white), grey vertex colours,
// ambient 0.25 and diffuse 0.5 with the sun straight down on an upward normal, no point lights.
struct StaticCase {
    // The word is stored in each vertex and carries the material flags, while the flags value
    // belongs to the item's record; hiding is decided by the record, lighting and colour by the
    // word.
    const char* name;
    uint32_t word;
    uint32_t flags;  // the record's w
    std::optional<float> expect;  // grey level; none: nothing drawn
};

TEST(WorldShaders, StaticHidesItemsAndFoldsVertexColoursOnlyWhenFlagged) {
    Scene s;
    std::string why;
    if (!s.open([](engine::App&) {}, why)) QUARNEL_NO_GPU(why);
    // The light travels along (0, -1, 0) and the vertices' normal is (0, 1, 0), so the diffuse
    // term counts in full: 0.25 + 0.5 * 1 = 0.75.
    s.rows(0, {{0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, -1, 0, 0}});
    auto& device = s.app.render_app()->world().res_mut<engine::render::RenderDevice>()->device;
    gpu::PipelineCache cache(device, [](std::string_view p) -> std::optional<std::string> {
        if (auto t = quarnel_world::shaders::find(p)) return std::string(*t);
        return std::nullopt;
    });
    constexpr uint32_t kUnlit = 1u << 18, kNoFog = 1u << 19, kVertexColor = 1u << 27;
    // The vertices are always grey 0.5, so the results tell whether it was folded in: unlit gives
    // 1.0 without the flag and 0.5 with it, and the lit case would fall from 0.75 to 0.375 if the
    // grey leaked in.
    const StaticCase cases[] = {
        {"a hidden item draws nothing", kUnlit | kNoFog, 1, std::nullopt},
        {"unlit without vertex colours multiplies by exactly 1", kUnlit | kNoFog, 0, 1.0f},
        {"unlit with vertex colours folds them in", kUnlit | kNoFog | kVertexColor, 0, 0.5f},
        {"an exterior static without the sun lobe takes ambient + diffuse", kNoFog, 0, 0.75f},
    };
    // One pipeline serves all the cases; they differ only in the vertex word and the record, not
    // in defines.
    gpu::PipelineDesc d;
    d.label = "static";
    d.vs.path = d.fs.path = path("static_gx.glsl");
    d.vertex = {kStatic};
    d.cull = gpu::Cull::None;
    d.targets = {gpu::ColorTarget{gpu::Format::RGBA8}};
    auto id = cache.queue(std::move(d));
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);

    // Two matrices here, where the effect pass takes three, followed by the same 16 zero bytes:
    // 144 in all.
    glm::mat4 view[2] = {glm::mat4(1), glm::mat4(1)};
    std::vector<uint8_t> view_bytes(sizeof(view) + 16, 0);
    std::memcpy(view_bytes.data(), view, sizeof(view));
    auto vu = device.buffer("static view", view_bytes.size(), gpu::Uniform | gpu::CopyDst);
    auto cu = device.buffer("static cell", 16, gpu::Uniform | gpu::CopyDst);
    // Room for a single record of four 32-bit words, the one item that the triangle belongs to.
    auto rb = device.buffer("static records", 16, gpu::Storage | gpu::CopyDst);
    auto vb = device.buffer("static vertices", 3 * 64, gpu::Vertex | gpu::CopyDst);
    ASSERT_TRUE(vu && cu && rb && vb);
    ASSERT_TRUE(device.queue().write_buffer(*vu, 0, view_bytes));
    const uint8_t texel[4] = {255, 255, 255, 255};
    const std::span<const uint8_t> level(texel, 4);
    gpu::TextureDesc td{"static layers", 1, 1, 1, 1, 1, gpu::Format::RGBA8};
    // Makes the single layer an array texture, which a plain 2D texture of the same size would not
    // be.
    td.array = true;
    auto tex = device.texture(td, {&level, 1});
    ASSERT_TRUE(tex);
    auto tex_view = device.view(*tex);
    ASSERT_TRUE(tex_view);
    gpu::Sampler clamp = device.sampler({});
    gpu::SamplerDesc rd;
    rd.u = rd.v = gpu::SamplerDesc::Repeat;
    gpu::Sampler repeat = device.sampler(rd);
    auto target = device.texture({"static target", 4, 4, 1, 1, 1, gpu::Format::RGBA8, gpu::Sampled | gpu::Attachment | gpu::CopySrc});
    ASSERT_TRUE(target);
    auto target_view = device.view(*target);
    ASSERT_TRUE(target_view);
    const glm::vec4 clear{0, 0, 1, 1};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mirrors the static vertex layout. Its members are all four bytes wide or arrays of such,
        // so no padding shifts the offsets; the assertion below guards the total size only, not
        // the order of the members.
        struct Vertex {
            float pos[3], normal[3], uv[2];
            uint32_t word;
            float anchor[3], colour[4];
        };
        static_assert(sizeof(Vertex) == 64);
        std::array<Vertex, 3> verts{};
        const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
        for (int i = 0; i < 3; ++i)
            verts[i] = Vertex{{corners[i][0], corners[i][1], 0.5f}, {0, 1, 0}, {0, 0}, c.word, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}};
        ASSERT_TRUE(device.queue().write_buffer(*vb, 0, {reinterpret_cast<const uint8_t*>(verts.data()), sizeof(verts)}));
        // The flags sit in the fourth word; 1 hides the item and 0 shows it.
        const uint32_t rec[4] = {0, 0, 0, c.flags};
        ASSERT_TRUE(device.queue().write_buffer(*rb, 0, {reinterpret_cast<const uint8_t*>(rec), 16}));
        // The same white view is bound at 4 with the repeating sampler and at 5 with the clamping
        // one, so whichever the shader reads, the texture contributes a factor of 1.
        gpu::BindGroup group{{
            gpu::BindEntry{0, gpu::BufferBinding{&*vu, gpu::URange{0, view_bytes.size()}, false, false}},
            gpu::BindEntry{5, gpu::BufferBinding{&*cu, gpu::URange{0, 16}, false, false}},
            gpu::BindEntry{6, gpu::BufferBinding{&s.light->buffer(), gpu::URange{0, mat::kLightBufferBytes}, true, false}},
            gpu::BindEntry{7, gpu::BufferBinding{&*rb, gpu::URange{0, 16}, true, false}},
            gpu::BindEntry{4, &*tex_view},
            gpu::BindEntry{4, &repeat},
            gpu::BindEntry{5, &*tex_view},
            gpu::BindEntry{5, &clamp},
        }};
        // A hidden item is expected to leave the clear colour, so the same pixel check serves
        // drawn and undrawn cases.
        const glm::vec4 want = c.expect ? glm::vec4(*c.expect, *c.expect, *c.expect, 1) : clear;
        expect_pixel(device, *cache.get(id), group, *vb, *target, *target_view, clear, want);
    }
}

}  // namespace
