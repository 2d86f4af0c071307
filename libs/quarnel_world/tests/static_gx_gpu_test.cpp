// A baked cell drawn on the headless driver through its own buffers: the item record's mask bit
// hides an item, and the draw runs leave masked items out.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/platform.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_world/static_gx/bake.hpp"
#include "quarnel_world/static_gx/gpu.hpp"

namespace gx = quarnel_world::static_gx;
namespace gpu = engine::gpu;
namespace mat = quarnel_assets::materials;

namespace {

// Members are destroyed in reverse order, so the device goes before the window it was created on,
// and the window before its platform. An empty device means that set-up failed, and error then
// holds the message of the failing step.
struct GxGpuEnv {
    std::optional<engine::platform::Platform> platform;
    std::optional<engine::platform::NativeWindow> window;
    std::optional<gpu::Device> device;
    std::string error;
};

// Built once, on the first call, and shared by the tests here. A failed set-up is kept too, so
// later tests get the same error without trying again.
GxGpuEnv& gpu_env() {
    static GxGpuEnv e = [] {
        GxGpuEnv g;
        auto p = engine::platform::Platform::init();
        // The comma expression stores the message first and then returns g. The explicit move is
        // needed because the operand of a comma is not moved implicitly.
        if (!p) return g.error = p.error().to_string(), std::move(g);
        g.platform.emplace(std::move(*p));
        engine::platform::Window desc;
        desc.physical = {8, 8};
        desc.focused = false;
        desc.present = engine::platform::PresentMode::AutoNoVsync;
        auto w = g.platform->open_window(desc);
        if (!w) return g.error = w.error().to_string(), std::move(g);
        g.window.emplace(std::move(*w));
        gpu::DeviceDesc dd;
        dd.debug = true;
        auto d = gpu::Device::create(*g.window, dd);
        if (!d) return g.error = d.error().to_string(), std::move(g);
        g.device.emplace(std::move(*d));
        return g;
    }();
    return e;
}

// A screen-covering triangle at clip depth 0.5 once the view and projection are identities: the
// game axes (x, y, z) land on engine (-y, z, -x).
gx::GxItem cover(float grey) {
    auto m = std::make_shared<gx::RenderSubmesh>();
    // These land on engine (-1, -1, 0.5), (3, -1, 0.5) and (-1, 3, 0.5), which encloses the whole
    // -1..1 clip square.
    m->positions = {{-0.5f, 1, -1}, {-0.5f, -3, -1}, {-0.5f, 1, 3}};
    m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->indices = {0, 1, 2};
    // White leaves the colours empty and relies on the bake to fill them with 1, so both the given
    // and the filled-in colours get drawn.
    if (grey < 1) m->colors.assign(3, {grey, grey, grey, 1});
    gx::GxItem i;
    i.geometry = m;
    // With lighting and fog off, the pixel depends on texture and vertex colour alone, so 0.5 grey
    // can be expected as about 128.
    i.unlit = true;
    i.fog_off = true;
    return i;
}

}  // namespace

TEST(StaticGxGpu, MaskedItemsAreHiddenByRecordAndByRun) {
    auto& env = gpu_env();
    if (!env.device) QUARNEL_NO_GPU(env.error);
    gpu::Device& device = *env.device;
    auto light = mat::SharedLightBuffer::create(device);
    ASSERT_TRUE(light);
    // The cache asks for shader text by path. An unknown path gives nullopt, and the pipeline
    // check below then reports the cache's error.
    gpu::PipelineCache cache(device, [](std::string_view p) -> std::optional<std::string> {
        if (auto t = mat::find_shader(p)) return std::string(*t);
        return std::nullopt;
    });
    gx::GxPipelineKey key;
    // The format has to match the texture drawn into below. Being two-sided, the result does not
    // depend on the triangle's winding.
    key.target = gpu::Format::RGBA8;
    key.depth = false;
    key.two_sided = true;
    const auto id = cache.queue(gx::static_gx_pipeline(key));
    cache.process();
    ASSERT_NE(cache.get(id), nullptr) << cache.error(id);

    // Item 0 white, item 1 half grey drawn after it (no depth test: the later draw wins).
    const std::vector<gx::GxItem> items{cover(1.0f), cover(0.5f)};
    gx::GxCellDraw draw;
    // The returned mesh is not needed, because upload_cell works from the draw record and the
    // layer list, which has one entry per item.
    gx::bake_cell(draw, items);
    const std::vector<uint16_t> layers{0, 0};
    auto cell = gx::upload_cell(device, draw, layers);
    ASSERT_TRUE(cell) << cell.error().to_string();

    glm::mat4 view[2] = {glm::mat4(1), glm::mat4(1)};
    // Two identity matrices followed by 16 zero bytes; the same size is used for the buffer and
    // for its bound range.
    std::vector<uint8_t> view_bytes(sizeof(view) + 16, 0);
    std::memcpy(view_bytes.data(), view, sizeof(view));
    auto vu = device.buffer("static_gx_view", view_bytes.size(), gpu::Uniform | gpu::CopyDst);
    ASSERT_TRUE(vu);
    ASSERT_TRUE(device.queue().write_buffer(*vu, 0, view_bytes));
    // A white texel leaves the vertex colour unchanged, whichever of the two texture units an item
    // samples.
    const uint8_t texel[4] = {255, 255, 255, 255};
    const std::span<const uint8_t> level(texel, 4);
    gpu::TextureDesc td{"static_gx_pool_array", 1, 1, 1, 1, 1, gpu::Format::RGBA8};
    td.array = true;
    auto tex = device.texture(td, {&level, 1});
    ASSERT_TRUE(tex);
    auto tex_view = device.view(*tex);
    ASSERT_TRUE(tex_view);
    gpu::Sampler clamp = device.sampler({});
    gpu::SamplerDesc rd;
    rd.u = rd.v = gpu::SamplerDesc::Repeat;
    gpu::Sampler repeat = device.sampler(rd);
    auto target = device.texture({"static_gx_target", 8, 8, 1, 1, 1, gpu::Format::RGBA8,
                                  gpu::Sampled | gpu::Attachment | gpu::CopySrc});
    ASSERT_TRUE(target);
    auto target_view = device.view(*target);
    ASSERT_TRUE(target_view);

    // Draws the cell once and returns the red byte of pixel (4, 4), at offset 4 * (8 * 4 + 4) =
    // 144. Failure returns -1, which is outside the expected ranges. The bind group is rebuilt on
    // each call, so it refers to the cell's buffers as they are then.
    auto shoot = [&](bool by_runs) -> int {
        gpu::BindGroup group{{
            gpu::BindEntry{gx::kViewBinding, gpu::BufferBinding{&*vu, gpu::URange{0, view_bytes.size()}, false, false}},
            gpu::BindEntry{gx::kCellBinding, gpu::BufferBinding{&cell->cell_buffer, gpu::URange{0, 16}, false, false}},
            gpu::BindEntry{gx::kLightBinding,
                           gpu::BufferBinding{&light->buffer(), gpu::URange{0, mat::kLightBufferBytes}, true, false}},
            gpu::BindEntry{gx::kRecordsBinding,
                           gpu::BufferBinding{&cell->records_buffer, gpu::URange{0, cell->records.size() * 16}, true, false}},
            gpu::BindEntry{gx::kRepeatUnit, &*tex_view},
            gpu::BindEntry{gx::kRepeatUnit, &repeat},
            gpu::BindEntry{gx::kClampUnit, &*tex_view},
            gpu::BindEntry{gx::kClampUnit, &clamp},
        }};
        gpu::Encoder enc = device.encoder();
        // Clearing to blue makes red 0 where nothing is drawn, which cannot be mistaken for 128 or
        // 255.
        gpu::ColorAttachment ca{&*target_view, nullptr, glm::vec4(0, 0, 1, 1)};
        auto pass = enc.begin_pass("static_gx_probe", {&ca, 1});
        EXPECT_TRUE(pass);
        if (!pass) return -1;
        pass->set_pipeline(*cache.get(id));
        pass->set_bind_group(0, group);
        pass->set_vertex_buffer(0, cell->vertices);
        pass->set_index_buffer(cell->indices, 0, true);
        if (by_runs) {
            for (const auto& r : cell->runs) pass->draw_indexed(r.index_end - r.index_start, r.index_start, 0);
        } else {
            // The full index range includes masked items, so here only the item record can hide
            // one.
            pass->draw_indexed(cell->index_count, 0, 0);
        }
        enc.end_pass(*pass);
        auto img = device.queue().read_texture(*target);
        EXPECT_TRUE(img);
        if (!img) return -1;
        return (*img)[4 * (8 * 4 + 4)];
    };
    EXPECT_NEAR(shoot(false), 128, 2);

    // Bit i stands for item i, so binary 10 masks item 1. The mask and its version change
    // together, before refresh_mask carries them to the uploaded cell.
    draw.item_mask[0] = 2;  // item 1 masked
    ++draw.mask_version;
    ASSERT_TRUE(gx::refresh_mask(device, *cell, draw));
    EXPECT_NEAR(shoot(false), 255, 1);  // hidden by its record
    // The single run left is item 0's, so drawing by runs never submits item 1.
    EXPECT_EQ(cell->runs.size(), 1u);
    EXPECT_NEAR(shoot(true), 255, 1);
}

TEST(StaticGxGpu, PoolCopiesSmallCompressedMipsAndFallsBackToWhite) {
    auto& env = gpu_env();
    if (!env.device) QUARNEL_NO_GPU(env.error);
    // The device is shared with the other test, so errors already waiting are taken out first;
    // those read at the end then belong to this test.
    gpu::Device& device = *env.device;
    (void)device.take_errors();
    // A 64 x 64 BC1 texture with all 7 levels; each level's bytes are whole 4 x 4 blocks.
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t m = 0; m < 7; ++m) {
        // A BC1 block covers 4 x 4 texels in 8 bytes. Level 0 has 16 x 16 blocks, or 2048 bytes;
        // level 5 is 2 x 2 texels, where 2 / 4 gives 0 and is raised to one block.
        const uint32_t blocks = std::max(1u, (64u >> m) / 4);
        std::vector<uint8_t> b(size_t(blocks) * blocks * 8);
        // The level number shifts the pattern, so a copy from the wrong level shows: level 5
        // starts with 155 and level 6 with 186.
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + m * 31);
        levels.push_back(std::move(b));
    }
    std::vector<std::span<const uint8_t>> spans(levels.begin(), levels.end());
    gpu::TextureDesc td{"bc1 source", 64, 64, 1, 7, 1, gpu::Format::BC1};
    auto src = device.texture(td, spans);
    ASSERT_TRUE(src) << src.error().to_string();

    gx::GxPoolGpu pool;
    using S = gx::GxPoolLedger::Source;
    // The result has two layers: the outer one reports a device error, the inner one is empty
    // while there is no layer to use yet.
    auto waiting = pool.layer_for(device, gx::TextureId{1}, nullptr, S::Ready);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(*waiting);  // no prepared image yet: the cell waits
    auto at = pool.layer_for(device, gx::TextureId{1}, &*src, S::Ready);
    ASSERT_TRUE(at && *at) << (at ? "" : at.error().to_string());
    // Levels 5 and 6 are smaller than a block, yet their copy must still carry the whole 8 bytes.
    for (uint32_t m : {5u, 6u}) {
        auto got = device.queue().read_texture(pool.arrays[(*at)->cls], m, (*at)->layer);
        ASSERT_TRUE(got) << got.error().to_string();
        EXPECT_EQ(*got, levels[m]) << "level " << m;
    }
    // A failed source has no image to wait for, so it must get a layer at once; an empty answer
    // would keep the cell waiting.
    auto failed = pool.layer_for(device, gx::TextureId{2}, nullptr, S::Failed);
    ASSERT_TRUE(failed && *failed);
    auto white = device.queue().read_texture(pool.arrays[(*failed)->cls], 0, (*failed)->layer);
    ASSERT_TRUE(white);
    EXPECT_EQ(*white, (std::vector<uint8_t>{255, 255, 255, 255}));
    const auto errors = device.take_errors();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}
