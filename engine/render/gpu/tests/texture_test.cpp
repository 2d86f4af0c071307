// Textures: cleared creation, supplied mip chains, a BC1 block sampled back, array layers, copies,
// sampler address modes, and the refusals of malformed writes.
#include <cstring>

#include "engine/render/gpu/tests/gpu_fixture.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace engine::gpu::testing {
namespace {

using Px = std::array<uint8_t, 4>;

// Returns tightly packed RGBA8 bytes, row by row without padding: solid(4, 4, c) gives 4 × 4 × 4 =
// 64 bytes, the exact size a 4 × 4 RGBA8 level takes.
std::vector<uint8_t> solid(uint32_t w, uint32_t h, Px c) {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < w * h; ++i) v.insert(v.end(), c.begin(), c.end());
    return v;
}

// Draws a full-screen pass whose fragment shader samples binding 0 and returns the RGBA8 pixels.
std::vector<uint8_t> draw_sampled(const std::string& fs_name, const char* fs, const TextureView& tex, const Sampler& smp,
                                  uint32_t w, uint32_t h) {
    PipelineDesc d;
    d.vs.path = std::string(render::shaders::fullscreen_vertex);
    d.fs.path = shader(fs_name, fs);
    d.targets = {ColorTarget{Format::RGBA8}};
    PipelineCache cache(device(), resolver());
    PipelineId id = cache.queue(d);
    cache.process();
    // EXPECT_NE reports a shader failure with the cache's message but does not leave the function,
    // so the check after it returns an empty image before the null pipeline is dereferenced.
    EXPECT_NE(cache.get(id), nullptr) << cache.error(id);
    if (!cache.get(id)) return {};
    Texture out = target(w, h);
    TextureView ov = view_of(out);
    // The view and the sampler both name binding 0 because the GLSL sampler2D at that binding
    // combines the two.
    BindGroup g{{BindEntry{0, &tex}, BindEntry{0, &smp}}};
    Encoder enc = device().encoder();
    ColorAttachment ca{&ov, nullptr, glm::vec4(0)};
    auto pass = enc.begin_pass("sample", {&ca, 1});
    EXPECT_TRUE(pass);
    pass->set_pipeline(*cache.get(id));
    pass->set_bind_group(0, g);
    // No vertex buffer is bound and the description has no vertex layout, so the vertex shader
    // must produce the three corners itself.
    pass->draw(3);
    enc.end_pass(*pass);
    return read(out);
}

class TextureTest : public GpuTest {};

// Reads back every level of each format and expects zero bytes. The desc asks for no initial data,
// so the zeros have to come from creation itself.
TEST_F(TextureTest, NewTexturesAndBuffersStartCleared) {
    for (Format f : {Format::RGBA8, Format::R8, Format::RG8, Format::RGBA16F, Format::Depth32F, Format::BC1, Format::BC3}) {
        // BC formats need a device capability; without it they are left out instead of failing the
        // test.
        if (is_compressed(f) && !device().caps().bc) continue;
        TextureDesc d{.label = "fresh", .w = 8, .h = 8, .mips = 2, .fmt = f};
        auto t = device().texture(d);
        ASSERT_TRUE(t) << t.error().to_string();
        // Level 0 is 8 × 8 and level 1 is 4 × 4, so even the smaller level still fills one whole
        // BC block.
        for (uint32_t m = 0; m < 2; ++m) {
            auto bytes = read(*t, m);
            // all_of is true for an empty range, so the size is checked first. RGBA8 must give 256
            // and 64 bytes, BC1 32 and 8.
            EXPECT_EQ(bytes.size(), region_bytes(f, 8 >> m, 8 >> m));
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) << format_name(f);
        }
    }
}

TEST_F(TextureTest, RingBufferTakesItsRegionsInTurnAndGrowsWhenAFrameNeedsMore) {
    RingBuffer ring(3);
    std::vector<uint64_t> offsets;
    // Four frames over three regions: the fourth has to come back to the first region.
    for (int frame = 0; frame < 4; ++frame) {
        auto r = ring.begin_frame(device(), 100);
        ASSERT_TRUE(r) << r.error().to_string();
        ASSERT_GE(r->size(), 100u);
        ASSERT_NE(ring.buffer().mapped(), nullptr);
        EXPECT_EQ(r->data(), ring.buffer().mapped() + ring.offset());
        // Writes through the returned span, so the region has to be writable mapped memory and not
        // just an address.
        std::fill(r->begin(), r->end(), uint8_t(frame));
        offsets.push_back(ring.offset());
        ring.end_frame(device());
    }
    const uint64_t region = ring.region_size();
    // The region size is a multiple of the storage-buffer alignment, so each multiple of it used
    // as an offset can be bound.
    EXPECT_EQ(region % device().caps().ssbo_align, 0u);
    EXPECT_EQ(offsets, (std::vector<uint64_t>{0, region, 2 * region, 0}));
    // A frame larger than a region: a larger buffer, used from its first region.
    auto big = ring.begin_frame(device(), region * 3);
    ASSERT_TRUE(big);
    EXPECT_GE(ring.region_size(), region * 3);
    EXPECT_EQ(ring.offset(), 0u);
    // The grown buffer still holds three regions, each of the new, larger size.
    EXPECT_GE(ring.buffer().size(), ring.region_size() * 3);
    ring.end_frame(device());
}

TEST_F(TextureTest, SuppliedMipChainIsStoredAndSampledPerLevel) {
    // Each level has its own colour, so a sample taken from the wrong level shows up as a wrong
    // colour.
    const Px c0{255, 0, 0, 255}, c1{0, 255, 0, 255}, c2{0, 0, 255, 255};
    auto l0 = solid(4, 4, c0), l1 = solid(2, 2, c1), l2 = solid(1, 1, c2);
    std::span<const uint8_t> levels[] = {l0, l1, l2};
    auto t = device().texture(TextureDesc{.label = "mips", .w = 4, .h = 4, .mips = 3, .fmt = Format::RGBA8}, levels);
    ASSERT_TRUE(t) << t.error().to_string();
    EXPECT_EQ(read(*t, 1), l1);
    EXPECT_EQ(read(*t, 2), l2);
    TextureView v = view_of(*t);
    // Nearest filtering keeps the texel colours unblended, which allows exact comparison.
    Sampler s = device().sampler(SamplerDesc{.mag_linear = false, .min_linear = false});
    const char* fs = R"(
layout(binding = 0) uniform sampler2D tex;
layout(location = 0) out vec4 out_color;
void main() { out_color = textureLod(tex, vec2(0.5), 1.0); }
)";
    auto img = draw_sampled("lod1.fs", fs, v, s, 2, 2);
    EXPECT_EQ(px(img, 2, 0, 0), c1);
    // A view from level 2 shows only the last level.
    TextureView tail = view_of(*t, ViewDesc{.base_mip = 2});
    // Level 2 of a 4-texel-wide texture is 4 >> 2 = 1 texel wide.
    EXPECT_EQ(tail.width(), 1u);
    // The shader still asks for level 1.0, but the view holds a single level, so the lookup is
    // clamped to it and returns c2.
    img = draw_sampled("lod1.fs", fs, tail, s, 2, 2);
    EXPECT_EQ(px(img, 2, 1, 1), c2);
}

TEST_F(TextureTest, Bc1BlockDecodesWhenSampled) {
    if (!device().caps().bc) GTEST_SKIP() << "no S3TC";
    // colour0 = pure red (0xF800) > colour1 = pure blue (0x001F): four-colour mode. Row 0 uses
    // index 0 (red), row 1 index 1 (blue), rows 2 and 3 the two blends.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    // A 4 × 4 BC1 texture is exactly one block, so these 8 bytes are the whole of level 0.
    std::span<const uint8_t> levels[] = {block};
    auto t = device().texture(TextureDesc{.label = "bc1", .w = 4, .h = 4, .fmt = Format::BC1}, levels);
    ASSERT_TRUE(t) << t.error().to_string();
    // Read-back returns the compressed block as stored, not decoded texels; decoding is checked by
    // the draw below.
    auto stored = read(*t);
    EXPECT_EQ(stored, std::vector<uint8_t>(block, block + 8));
    TextureView v = view_of(*t);
    Sampler s = device().sampler(SamplerDesc{.mag_linear = false, .min_linear = false});
    const char* fs = R"(
layout(binding = 0) uniform sampler2D tex;
layout(location = 0) out vec4 out_color;
void main() { out_color = texelFetch(tex, ivec2(gl_FragCoord.xy), 0); }
)";
    // The target has the size of the texture and the shader fetches by fragment coordinate, so
    // each pixel shows one texel.
    auto img = draw_sampled("fetch.fs", fs, v, s, 4, 4);
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(px(img, 4, x, 0), (Px{255, 0, 0, 255}));
        EXPECT_EQ(px(img, 4, x, 1), (Px{0, 0, 255, 255}));
        // Index 2 is two thirds of colour0 and one third of colour1: red 255 × 2/3 = 170, blue 255
        // / 3 = 85. The tolerance of 2 leaves room for different rounding in decoders.
        auto two_thirds_red = px(img, 4, x, 2);
        EXPECT_NEAR(two_thirds_red[0], 170, 2);
        EXPECT_NEAR(two_thirds_red[2], 85, 2);
    }
}

TEST_F(TextureTest, ArrayLayersWriteCopyAndRead) {
    TextureDesc d{.label = "layers", .w = 4, .h = 4, .layers = 3, .fmt = Format::RGBA8, .array = true};
    auto t = device().texture(d);
    ASSERT_TRUE(t) << t.error().to_string();
    auto patch = solid(2, 2, Px{9, 8, 7, 6});
    // Writes level 0 of layer 1 at columns 2 to 3 and rows 1 to 2. Texel (3, 2) is the far corner
    // of that rectangle and (1, 1) lies just left of it, so the checks below catch a shifted
    // write.
    ASSERT_TRUE(device().queue().write_texture(*t, 0, 1, URect{2, 1, 2, 2}, patch));
    auto layer1 = read(*t, 0, 1);
    EXPECT_EQ(px(layer1, 4, 3, 2), (Px{9, 8, 7, 6}));
    EXPECT_EQ(px(layer1, 4, 1, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(read(*t, 0, 0), std::vector<uint8_t>(64, 0)) << "other layers untouched";

    auto dst = device().texture(TextureDesc{.label = "copy", .w = 4, .h = 4, .fmt = Format::RGBA8});
    ASSERT_TRUE(dst);
    // Copies layer 1 of the array into layer 0 of a plain texture; width, height and format agree
    // on both sides.
    ASSERT_TRUE(device().queue().copy_texture(*t, 1, *dst, 0));
    EXPECT_EQ(read(*dst), layer1);
    // One layer of an array seen as a plain 2-D texture.
    TextureView one = view_of(*t, ViewDesc{.base_layer = 1, .layers = 1});
    EXPECT_EQ(one.layers(), 1u);
}

TEST_F(TextureTest, SamplerAddressModes) {
    // Two texels, black then white; sampling at u = 1.25 wraps to the black one or clamps to white.
    std::vector<uint8_t> texels = {0, 0, 0, 255, 255, 255, 255, 255};
    std::span<const uint8_t> levels[] = {texels};
    auto t = device().texture(TextureDesc{.label = "edge", .w = 2, .h = 1, .fmt = Format::RGBA8}, levels);
    ASSERT_TRUE(t);
    TextureView v = view_of(*t);
    const char* fs = R"(
layout(binding = 0) uniform sampler2D tex;
layout(location = 0) out vec4 out_color;
void main() { out_color = texture(tex, vec2(1.25, 0.5)); }
)";
    // Only the u mode differs between the two samplers. Repeat takes 1.25 to 0.25, in the left
    // black texel; Clamp takes it to the right edge, in the white one.
    Sampler repeat = device().sampler(SamplerDesc{.u = SamplerDesc::Repeat, .mag_linear = false, .min_linear = false});
    Sampler clamp = device().sampler(SamplerDesc{.u = SamplerDesc::Clamp, .mag_linear = false, .min_linear = false});
    EXPECT_EQ(px(draw_sampled("wrap.fs", fs, v, repeat, 1, 1), 1, 0, 0)[0], 0);
    EXPECT_EQ(px(draw_sampled("wrap.fs", fs, v, clamp, 1, 1), 1, 0, 0)[0], 255);
}

TEST_F(TextureTest, MalformedRequestsAreRefused) {
    // Three levels of 4 × 4 are numbered 0 to 2 and there is one layer, so level 3 and layer 1 are
    // the first invalid values.
    auto t = device().texture(TextureDesc{.label = "small", .w = 4, .h = 4, .mips = 3, .fmt = Format::RGBA8});
    ASSERT_TRUE(t);
    Queue& q = device().queue();
    std::vector<uint8_t> four(4 * 4 * 4, 1);
    EXPECT_FALSE(q.write_texture(*t, 0, 0, URect{1, 0, 4, 4}, four)) << "rectangle past the edge";
    // The full rectangle needs 64 bytes; 63 is one byte short.
    EXPECT_FALSE(q.write_texture(*t, 0, 0, URect{0, 0, 4, 4}, std::span(four).first(63))) << "short data";
    EXPECT_FALSE(q.write_texture(*t, 3, 0, URect{0, 0, 1, 1}, std::span(four).first(4))) << "no such level";
    EXPECT_FALSE(q.write_texture(*t, 0, 1, URect{0, 0, 1, 1}, std::span(four).first(4))) << "no such layer";
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would look as if it were inside the texture.
    EXPECT_FALSE(q.write_texture(*t, 0, 0, URect{0xFFFFFFFFu, 0, 2, 1}, std::span(four).first(8))) << "overflowing rectangle";
    EXPECT_FALSE(q.read_texture(*t, 5));

    struct Case {
        const char* what;
        TextureDesc desc;
    };
    // Each entry breaks one rule of creation. A 4 × 4 texture, for example, has at most the three
    // levels 4, 2 and 1, so four are refused.
    const Case bad[] = {
        {"zero size", {.w = 0, .h = 4}},
        {"too many mips", {.w = 4, .h = 4, .mips = 4}},
        {"layers without array", {.w = 4, .h = 4, .layers = 2}},
        {"unsupported samples", {.w = 4, .h = 4, .samples = 3}},
        {"multisampled with mips", {.w = 4, .h = 4, .mips = 2, .samples = 4}},
        {"compressed not multiple of 4", {.w = 6, .h = 4, .fmt = Format::BC1}},
        {"too many layers", {.w = 4, .h = 4, .layers = 100000, .array = true}},
    };
    for (const auto& c : bad) EXPECT_FALSE(device().texture(c.desc)) << c.what;
    // A 4 × 4 RGBA8 level takes 64 bytes, so 10 cannot describe it.
    std::vector<uint8_t> wrong(10);
    std::span<const uint8_t> levels[] = {wrong};
    EXPECT_FALSE(device().texture(TextureDesc{.w = 4, .h = 4}, levels)) << "level data of the wrong size";

    auto b = device().buffer("b", 16, Uniform);
    ASSERT_TRUE(b);
    // Bytes 12 to 15 end exactly at the buffer's 16; starting at 13 goes one past it, and adding 4
    // to the largest 64-bit offset would wrap to 3.
    EXPECT_TRUE(q.write_buffer(*b, 12, std::span(four).first(4)));
    EXPECT_FALSE(q.write_buffer(*b, 13, std::span(four).first(4)));
    EXPECT_FALSE(q.write_buffer(*b, ~uint64_t(0), std::span(four).first(4)));

    auto small = device().texture(TextureDesc{.w = 2, .h = 2});
    ASSERT_TRUE(small);
    EXPECT_FALSE(q.copy_texture(*t, 0, *small, 0)) << "sizes differ";
    EXPECT_FALSE(device().view(*t, ViewDesc{.base_mip = 3}));
}

}  // namespace
}  // namespace engine::gpu::testing
