// Drawing through the facade on the software renderer, checked pixel by pixel: the top-left origin,
// vertex and index buffers, bind groups with remapped and dynamic bindings, viewport and scissor,
// reverse-Z depth, the sRGB path through a UNORM view, and MSAA resolves.
#include <cstring>

#include "engine/render/gpu/tests/gpu_fixture.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace engine::gpu::testing {
namespace {

using Px = std::array<uint8_t, 4>;
// black has alpha 0, so it equals a clear to vec4(0) and stands for a pixel that no draw touched.
// Opaque black would be a different value.
constexpr Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 0};

const char* color_vs = R"(
layout(location = 0) in vec2 pos;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;
void main() { v_color = color; gl_Position = vec4(pos, 0.0, 1.0); }
)";
const char* color_fs = R"(
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 out_color;
void main() { out_color = v_color; }
)";

// One vertex of 12 bytes: the position takes bytes 0 to 7 and the colour bytes 8 to 11.
// color_pipeline repeats these offsets by hand, so a change to the fields must be made there too.
struct V {
    float x, y;
    uint8_t r, g, b, a;
};

// Describes a pipeline that draws V vertices in their own colour, with no depth state and the
// default culling. Tests that need something else change the returned description before they
// queue it.
PipelineDesc color_pipeline(Format fmt = Format::RGBA8, uint32_t samples = 1) {
    PipelineDesc d;
    d.label = "color";
    d.vs.path = shader("color.vs", color_vs);
    d.fs.path = shader("color.fs", color_fs);
    // Location 0 reads two floats at offset 0 and location 1 reads four bytes at offset 8, each
    // scaled from 0…255 to 0…1. The stride is sizeof(V), so consecutive vertices must be packed as
    // the array holds them.
    d.vertex = {VertexLayout{sizeof(V), {{0, VertexAttr::F32x2, 0}, {1, VertexAttr::Unorm8x4, 8}}}};
    d.targets = {ColorTarget{fmt}};
    d.samples = samples;
    return d;
}

// Makes a buffer of exactly the size of vs and fills it through the queue; three vertices give 36
// bytes. The caller owns the result and must keep it until its pass has been recorded and ended.
Buffer vertex_buffer(std::span<const V> vs) {
    auto b = device().buffer("vertices", vs.size_bytes(), Vertex | CopyDst);
    EXPECT_TRUE(b);
    EXPECT_TRUE(device().queue().write_buffer(*b, 0, {reinterpret_cast<const uint8_t*>(vs.data()), vs.size_bytes()}));
    return std::move(*b);
}

// The base fixture skips or fails a case that has no device, and turns any GL error left at the
// end of a case into a failure. A case here can therefore fail although all its pixels match.
class DrawTest : public GpuTest {};

// gpu_required_test.cpp runs this case by its full name in a child process and searches the output
// for that name, so renaming it here means renaming it there.
TEST_F(DrawTest, TriangleLandsWithTheTopLeftOrigin) {
    PipelineCache cache(device(), resolver());
    PipelineId id = cache.queue(color_pipeline());
    // queue() only registers the description. The pipeline is built by process(), and until then
    // get() returns null, so the order queue, process, get matters in every test here.
    cache.process();
    ASSERT_EQ(cache.state(id), PipelineState::Ready) << cache.error(id);
    // Counter-clockwise: top-left, bottom-left, top-right corners; covers pixels with x + y < 7.
    V tri[] = {{-1, 1, 255, 0, 0, 255}, {-1, -1, 255, 0, 0, 255}, {1, 1, 255, 0, 0, 255}};
    Buffer vb = vertex_buffer(tri);
    Texture t = target(8, 8);
    TextureView v = view_of(t);
    Encoder enc = device().encoder();
    // The clear colour is blue rather than transparent, so pixels outside the triangle show that
    // the clear ran as well.
    ColorAttachment ca{&v, nullptr, glm::vec4(0, 0, 1, 1)};
    auto pass = enc.begin_pass("tri", {&ca, 1});
    ASSERT_TRUE(pass) << pass.error().to_string();
    pass->set_pipeline(*cache.get(id));
    pass->set_vertex_buffer(0, vb);
    pass->draw(3);
    enc.end_pass(*pass);
    auto img = read(t);
    // The slanted edge runs from the bottom-left to the top-right corner, where x + y = 8 in pixel
    // units. The centre of pixel (x, y) adds 0.5 twice, so it is inside when x + y < 7. A
    // vertically flipped image would be red where x < y instead, and pixel (1, 0) would come out
    // blue, not red.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            if (x + y == 7) continue;  // pixel centres on the edge
            EXPECT_EQ(px(img, 8, x, y), x + y < 7 ? red : blue) << x << "," << y;
        }
}

TEST_F(DrawTest, IndexedDrawWithScissorAndViewport) {
    PipelineCache cache(device(), resolver());
    PipelineDesc d = color_pipeline();
    // Culling is off so that the winding of the two triangles has no say in the result.
    d.cull = Cull::None;
    PipelineId id = cache.queue(d);
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);
    V quad[] = {{-1, 1, 0, 255, 0, 255}, {-1, -1, 0, 255, 0, 255}, {1, -1, 0, 255, 0, 255}, {1, 1, 0, 255, 0, 255}};
    Buffer vb = vertex_buffer(quad);
    // Two triangles share the corners 0 and 2, so four vertices are enough for the six indices
    // that draw_indexed(6) reads.
    uint16_t idx[] = {0, 1, 2, 0, 2, 3};
    auto ib = device().buffer("indices", sizeof idx, Index | CopyDst);
    ASSERT_TRUE(ib);
    ASSERT_TRUE(device().queue().write_buffer(*ib, 0, {reinterpret_cast<const uint8_t*>(idx), sizeof idx}));
    Texture t = target(8, 8);
    TextureView v = view_of(t);
    Encoder enc = device().encoder();
    ColorAttachment ca{&v, nullptr, glm::vec4(0)};
    auto pass = enc.begin_pass("quad", {&ca, 1});
    ASSERT_TRUE(pass);
    pass->set_pipeline(*cache.get(id));
    pass->set_vertex_buffer(0, vb);
    // The indices are uint16_t, and the last argument must agree with that width. Otherwise the 12
    // bytes would be split into the wrong numbers.
    pass->set_index_buffer(*ib, 0, false);
    // The viewport is the right half; the scissor cuts rows 1–2 of it.
    pass->set_viewport(FRect{4, 0, 4, 8});
    // The scissor is given in target pixels and not relative to the viewport: it spans all 8
    // columns, and rows 1 and 2 counted from the top.
    pass->set_scissor(URect{0, 1, 8, 2});
    pass->draw_indexed(6);
    enc.end_pass(*pass);
    auto img = read(t);
    // Only the overlap of both rectangles is green. Pixel (4, 1) lies in both, (3, 1) is outside
    // the viewport, and (4, 3) is inside the viewport but cut by the scissor. Counting rows from
    // the bottom would colour rows 5 and 6 instead.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(px(img, 8, x, y), (x >= 4 && (y == 1 || y == 2)) ? green : black) << x << "," << y;
}

TEST_F(DrawTest, BindGroupsReachRemappedAndDynamicBindings) {
    // Group 1 binding 100 of the shader's source numbering lives at GL uniform binding 3.
    const char* fs = R"(
layout(std140, binding = 3) uniform Material { vec4 color; } mat;
layout(location = 0) out vec4 out_color;
void main() { out_color = mat.color; }
)";
    PipelineDesc d;
    d.label = "uniform";
    // The embedded vertex shader derives its positions from gl_VertexID, so this pipeline has no
    // vertex layout and draw(3) needs no vertex buffer.
    d.vs.path = std::string(render::shaders::fullscreen_vertex);
    d.fs.path = shader("uniform.fs", fs);
    d.targets = {ColorTarget{Format::RGBA8}};
    // Maps group 1, binding 100 to GL binding 3. The three numbers must match the group index
    // passed to set_bind_group, the binding in the BindEntry and the binding written in the GLSL.
    d.bindings = {BindingRemap{1, 100, 3}};
    PipelineCache cache(device(), resolver());
    PipelineId id = cache.queue(d);
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);

    // GL accepts a uniform buffer offset only if it is a multiple of this alignment, so the second
    // colour starts at align and not at 16. With an alignment of 256 the buffer is 272 bytes long.
    uint32_t align = device().caps().ubo_align;
    auto ub = device().buffer("material", align + 16, Uniform | CopyDst);
    ASSERT_TRUE(ub);
    float first[4] = {1, 0, 0, 1}, second[4] = {0, 0, 1, 1};
    ASSERT_TRUE(device().queue().write_buffer(*ub, 0, {reinterpret_cast<const uint8_t*>(first), 16}));
    ASSERT_TRUE(device().queue().write_buffer(*ub, align, {reinterpret_cast<const uint8_t*>(second), 16}));
    // The range covers one 16-byte colour from offset 0. The entry is dynamic, so the offset given
    // to set_bind_group moves that range, and one group serves both colours.
    BindGroup g{{BindEntry{100, BufferBinding{&*ub, URange{0, 16}, false, true}}}};

    Texture t = target(2, 2);
    TextureView v = view_of(t);
    // Each round clears the target to transparent, so the blue of the second round cannot be
    // mistaken for a leftover of the first.
    for (uint32_t offset : {0u, align}) {
        Encoder enc = device().encoder();
        ColorAttachment ca{&v, nullptr, glm::vec4(0)};
        auto pass = enc.begin_pass("uniform", {&ca, 1});
        ASSERT_TRUE(pass);
        // The group is set before the pipeline on purpose of coverage: the remap to GL binding 3
        // belongs to the pipeline, so the pass has to combine the two whichever comes first.
        pass->set_bind_group(1, g, {&offset, 1});
        pass->set_pipeline(*cache.get(id));
        pass->draw(3);
        enc.end_pass(*pass);
        EXPECT_EQ(px(read(t), 2, 1, 1), offset == 0 ? red : blue);
    }
}

// A draw with no pipeline set is counted and dropped, and the pass stays usable. The green clear
// must survive it, and TearDown sees to it that the dropped draw leaves no GL error.
TEST_F(DrawTest, DrawWithoutPipelineIsSkipped) {
    Texture t = target(2, 2);
    TextureView v = view_of(t);
    Encoder enc = device().encoder();
    ColorAttachment ca{&v, nullptr, glm::vec4(0, 1, 0, 1)};
    auto pass = enc.begin_pass("empty", {&ca, 1});
    ASSERT_TRUE(pass);
    pass->draw(3);
    EXPECT_EQ(pass->skipped_draws(), 1u);
    enc.end_pass(*pass);
    EXPECT_EQ(px(read(t), 2, 0, 0), green);
}

TEST_F(DrawTest, SrgbTargetThroughItsUnormViewIsByteExact) {
    // Column x writes x / 255: through the UNORM view the stored bytes are exactly 0…255; through
    // the sRGB view the same values are encoded.
    const char* fs = R"(
layout(location = 0) out vec4 out_color;
void main() { float v = floor(gl_FragCoord.x) / 255.0; out_color = vec4(v, v, v, 1.0); }
)";
    PipelineCache cache(device(), resolver());
    // Queues the same shader for a given target format. Two pipelines are needed because the
    // description names the format of the view that is drawn into, not that of the texture behind
    // it.
    auto make = [&](Format f) {
        PipelineDesc d;
        d.vs.path = std::string(render::shaders::fullscreen_vertex);
        d.fs.path = shader("ramp.fs", fs);
        d.targets = {ColorTarget{f}};
        return cache.queue(d);
    };
    PipelineId unorm = make(Format::RGBA8), srgb = make(Format::RGBA8Srgb);
    cache.process();
    ASSERT_NE(cache.get(unorm), nullptr) << cache.error(unorm);
    ASSERT_NE(cache.get(srgb), nullptr);
    // The target is 256 pixels wide so that each byte value gets one column.
    Texture t = target(256, 1, Format::RGBA8Srgb);
    for (bool as_unorm : {true, false}) {
        TextureView v = view_of(t, ViewDesc{.as_unorm = as_unorm});
        EXPECT_EQ(v.format(), as_unorm ? Format::RGBA8 : Format::RGBA8Srgb);
        Encoder enc = device().encoder();
        ColorAttachment ca{&v, nullptr, glm::vec4(0)};
        auto pass = enc.begin_pass("ramp", {&ca, 1});
        ASSERT_TRUE(pass);
        pass->set_pipeline(*cache.get(as_unorm ? unorm : srgb));
        pass->draw(3);
        enc.end_pass(*pass);
        // The readback gives the stored bytes without decoding them, which is what lets both
        // rounds compare against plain numbers.
        auto img = read(t);
        if (as_unorm) {
            for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(px(img, 256, x, 0), (Px{uint8_t(x), uint8_t(x), uint8_t(x), 255})) << x;
        } else {
            // Linear 128/255 encodes to 188 (rounding of 187.8): the sRGB store happened.
            EXPECT_EQ(px(img, 256, 128, 0)[0], 188);
            // The sRGB curve leaves 0 and 1 where they are, so these two columns only guard the
            // ends; the value 188 above is what tells encoding from a plain copy.
            EXPECT_EQ(px(img, 256, 255, 0)[0], 255);
            EXPECT_EQ(px(img, 256, 0, 0)[0], 0);
        }
    }
}

TEST_F(DrawTest, ReverseZKeepsTheNearestLayerAndClipsBeyondTheFarPlane) {
    // Clip z maps to depth unchanged (0…1), so depths order as given; the red layer at z = -0.5 lies
    // beyond the far plane and is clipped. Under GL's default -1…1 mapping it would land at depth
    // 0.25 and show on the right half, and every stored depth would differ.
    const char* vs = R"(
layout(location = 0) in vec2 pos;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;
layout(std140, binding = 0) uniform Layer { float depth; } layer;
void main() { v_color = color; gl_Position = vec4(pos, layer.depth, 1.0); }
)";
    PipelineDesc d = color_pipeline();
    d.vs.path = shader("depth.vs", vs);
    d.depth = DepthState{};  // Depth32F, write, GreaterEqual
    d.cull = Cull::None;
    PipelineCache cache(device(), resolver());
    PipelineId id = cache.queue(d);
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);

    uint32_t align = device().caps().ubo_align;
    // One slot per layer, each align bytes apart, so layer i sits at align * i. Only its first 4
    // bytes are written, while the bound range is 16 because a std140 block is padded to that
    // size.
    auto ub = device().buffer("layers", align * 4, Uniform | CopyDst);
    ASSERT_TRUE(ub);
    struct Layer {
        float depth;
        Px color;
        float right;  // the layer spans x from -1 to here
    };
    // Drawn in this order; green is the nearest of the left half, blue comes after it and loses.
    const Layer layers[] = {{0.2f, red, 0.0f}, {0.8f, green, 0.0f}, {0.5f, blue, 0.0f}, {-0.5f, red, 1.0f}};
    std::vector<V> verts;
    for (uint32_t i = 0; i < 4; ++i) {
        float dv = layers[i].depth;
        ASSERT_TRUE(device().queue().write_buffer(*ub, align * i, {reinterpret_cast<const uint8_t*>(&dv), 4}));
        const Px& c = layers[i].color;
        float r = layers[i].right;
        // Six corners make the two triangles of a rectangle over the full height. Layer i thus
        // owns vertices 6 * i to 6 * i + 5, which the draw loop relies on. On the 4-pixel target,
        // a right edge of 0 covers columns 0 and 1, and a right edge of 1 covers all four.
        for (auto [x, y] : {std::pair{-1.f, 1.f}, {-1.f, -1.f}, {r, -1.f}, {-1.f, 1.f}, {r, -1.f}, {r, 1.f}})
            verts.push_back({x, y, c[0], c[1], c[2], c[3]});
    }
    Buffer vb = vertex_buffer(verts);
    Texture color = target(4, 4);
    Texture depth = target(4, 4, Format::Depth32F);
    TextureView cv = view_of(color), dv = view_of(depth);
    BindGroup g{{BindEntry{0, BufferBinding{&*ub, URange{0, 16}, false, true}}}};
    Encoder enc = device().encoder();
    ColorAttachment ca{&cv, nullptr, glm::vec4(0)};
    // Under reverse-Z the far plane is 0, so the depth is cleared to 0 and larger values win. In
    // the left half 0.2 passes against 0, 0.8 passes against 0.2, and 0.5 then fails against 0.8.
    auto pass = enc.begin_pass("depth", {&ca, 1}, DepthAttachment{&dv, 0.0f});
    ASSERT_TRUE(pass) << pass.error().to_string();
    pass->set_pipeline(*cache.get(id));
    pass->set_vertex_buffer(0, vb);
    for (uint32_t i = 0; i < 4; ++i) {
        // The dynamic offset picks the depth of the layer and the first vertex picks its
        // rectangle; both must use the same i.
        uint32_t off = align * i;
        pass->set_bind_group(0, g, {&off, 1});
        pass->draw(6, 1, 6 * i);
    }
    enc.end_pass(*pass);
    auto img = read(color);
    auto dbytes = read(depth);
    ASSERT_EQ(dbytes.size(), 4u * 16);
    // Reads the stored depth of one pixel: for (1, 2) that is the float at byte 4 * (2 * 4 + 1) =
    // 36. It is copied out because the data is a byte vector.
    auto stored = [&](uint32_t x, uint32_t y) {
        float v = 0;
        std::memcpy(&v, dbytes.data() + 4 * (y * 4 + x), 4);
        return v;
    };
    // Columns 1 and 2 lie on either side of the middle. Column 2 is reached only by the clipped
    // layer, so it must keep both clear values.
    for (uint32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(px(img, 4, 1, y), green) << y;
        EXPECT_FLOAT_EQ(stored(1, y), 0.8f) << y;
        EXPECT_EQ(px(img, 4, 2, y), black) << y;
        EXPECT_FLOAT_EQ(stored(2, y), 0.0f) << y;
    }
}

TEST_F(DrawTest, MsaaResolvesIntoTheSingleSampleTarget) {
    auto counts = device().caps().samples(Format::RGBA8);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 1u);
    uint32_t samples = counts.back();
    // With a single sample there is nothing to resolve, so the case is skipped even where a device
    // is required.
    if (samples == 1) GTEST_SKIP() << "no multisampling";
    PipelineCache cache(device(), resolver());
    PipelineId id = cache.queue(color_pipeline(Format::RGBA8, samples));
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);
    V tri[] = {{-1, 1, 255, 255, 255, 255}, {-1, -1, 255, 255, 255, 255}, {1, 1, 255, 255, 255, 255}};
    Buffer vb = vertex_buffer(tri);
    Texture ms = target(8, 8, Format::RGBA8, samples);
    Texture resolved = target(8, 8);
    TextureView msv = view_of(ms), rv = view_of(resolved);
    Encoder enc = device().encoder();
    // The second view is the resolve target. It has one sample and the size of the first, and it
    // receives the averaged samples when the pass ends.
    ColorAttachment ca{&msv, &rv, glm::vec4(0, 0, 0, 1)};
    auto pass = enc.begin_pass("msaa", {&ca, 1});
    ASSERT_TRUE(pass) << pass.error().to_string();
    pass->set_pipeline(*cache.get(id));
    pass->set_vertex_buffer(0, vb);
    pass->draw(3);
    enc.end_pass(*pass);
    EXPECT_FALSE(device().queue().read_texture(ms)) << "multisampled textures are not readable";
    auto img = read(resolved);
    EXPECT_EQ(px(img, 8, 0, 0), (Px{255, 255, 255, 255}));
    EXPECT_EQ(px(img, 8, 7, 7), (Px{0, 0, 0, 255}));
    // Pixels on the diagonal are partly covered: their resolved value lies strictly between.
    int partial = 0;
    // These are the pixels with x + y = 7, which the edge crosses. One white sample out of four
    // would resolve to about 64. Sample positions differ between drivers, so one such pixel is
    // enough.
    for (uint32_t x = 0; x < 8; ++x) {
        uint8_t r = px(img, 8, x, 7 - x)[0];
        partial += r > 0 && r < 255;
    }
    EXPECT_GT(partial, 0);
}

// Each begin_pass here must return an error instead of a pass, so there is nothing to end, and the
// same encoder can go on to the next attempt.
TEST_F(DrawTest, PassRejectsMismatchedAttachments) {
    Texture a = target(4, 4), b = target(8, 8), d = target(4, 4, Format::Depth32F);
    TextureView av = view_of(a), bv = view_of(b), dv = view_of(d);
    Encoder enc = device().encoder();
    ColorAttachment two[] = {{&av, nullptr, {}}, {&bv, nullptr, {}}};
    EXPECT_FALSE(enc.begin_pass("sizes", two));
    ColorAttachment resolve_wrong{&av, &bv, {}};  // single-sampled source
    EXPECT_FALSE(enc.begin_pass("resolve", {&resolve_wrong, 1}));
    ColorAttachment depth_as_color{&dv, nullptr, {}};
    EXPECT_FALSE(enc.begin_pass("depth colour", {&depth_as_color, 1}));
    // A pass needs at least one attachment, colour or depth.
    EXPECT_FALSE(enc.begin_pass("nothing", {}));
}

}  // namespace
}  // namespace engine::gpu::testing

namespace engine::gpu::testing {
namespace {

using Px = std::array<uint8_t, 4>;

// Only the texture is compared pixel by pixel. For the window copy, the check is that present()
// and submit() leave no GL error for TearDown to report.
TEST_F(DrawTest, PresentCopiesTheOutputToTheWindow) {
    // The window output is an sRGB texture shown through its UNORM view, as the renderer keeps it.
    Texture out = target(64, 64, Format::RGBA8Srgb);
    TextureView unorm = view_of(out, ViewDesc{.as_unorm = true});
    Encoder enc = device().encoder();
    // No draw is needed, since the clear alone fills the output. Through the UNORM view 0.5 is
    // stored as 128; an sRGB encoding would store about 188.
    ColorAttachment ca{&unorm, nullptr, glm::vec4(0.5f, 0, 0, 1)};
    auto pass = enc.begin_pass("output", {&ca, 1});
    ASSERT_TRUE(pass);
    enc.end_pass(*pass);
    EXPECT_EQ(px(read(out), 64, 0, 0), (Px{128, 0, 0, 255}));
    device().present(unorm);
    device().queue().submit();
}

}  // namespace
}  // namespace engine::gpu::testing
