// World textures on the GPU, headless on the software renderer: the block-upload decision made
// from the live device, DXT blocks and block-compressed array layers read back as uploaded (the
// layer-major packing addressed by layer and level), and the generated installation's tiles and
// textures reaching the GPU through the "mpq" source.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/terrain.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace {

using namespace quarnel_assets;
using engine::gpu::Format;
namespace inst = quarnel_fixtures::installation;

// The folder is written on the first call and shared by the tests of this process; the process id
// keeps parallel runs apart. The lambda returns a value, so it can use EXPECT but not ASSERT.
std::filesystem::path& data_folder() {
    static std::filesystem::path p = [] {
        auto path = std::filesystem::temp_directory_path() / ("quarnel-gpu-road-" + std::to_string(::getpid()));
        EXPECT_TRUE(inst::write_installation(path));
        return path;
    }();
    return p;
}

// Each test gets its own app with a real device and an offscreen window. Tests add or load an
// image, wait for it with on_gpu and compare the texels from read_back.
class GpuUpload : public ::testing::Test {
protected:
    void SetUp() override {
        // The upload decision and filter settings live outside the app, so they are reset before
        // and after each test to keep one device's answer from reaching the next.
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
        ASSERT_TRUE(register_mpq_source(app, data_folder()));
        engine::platform::WindowPlugin wp;
        wp.primary = quarnel_fixtures::offscreen_window(32, 32);
        wp.primary.title = "upload test";
        app.add_plugin(std::move(wp));
        app.add_plugin(engine::AssetPlugin{});
        engine::render::RenderPlugin rp;
        rp.debug = true;
        app.add_plugin(std::move(rp));
        register_asset_loaders(app);
        // One frame has to run before the device's capabilities can be read from the world.
        app.update();
        caps = app.world().res<engine::render::RenderCaps>();
        if (!caps) QUARNEL_NO_GPU("the render plug-in made none");
    }
    // GoogleTest calls this even when SetUp stopped early, hence the null checks. Collected GL
    // errors fail a test whose own comparisons all passed.
    void TearDown() override {
        if (app.render_app())
            if (auto* dev = app.render_app()->world().res_mut<engine::render::RenderDevice>())
                for (const auto& e : dev->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
    }
    // Runs once after the last test, since the tests share the folder.
    static void TearDownTestSuite() { std::filesystem::remove_all(data_folder()); }

    // Runs up to `frames` updates and returns as soon as the image is on the GPU, or null when
    // they run out. It does not sleep, so an image still loading from disk needs a larger count.
    const engine::render::GpuImage* on_gpu(engine::AssetId<engine::Image> id, int frames = 20) {
        for (int i = 0; i < frames; ++i) {
            app.update();
            if (auto* g = app.render_app()->world().res<engine::render::RenderAssets>()->image(id)) return g;
        }
        return nullptr;
    }
    // A failed read is recorded and gives an empty vector, so the caller's comparison fails too
    // instead of using a missing value.
    std::vector<uint8_t> read_back(const engine::render::GpuImage& g, uint32_t mip, uint32_t layer) {
        auto* dev = app.render_app()->world().res_mut<engine::render::RenderDevice>();
        auto bytes = dev->device.queue().read_texture(g.texture, mip, layer);
        EXPECT_TRUE(bytes) << bytes.error().to_string();
        return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
    }
    engine::Handle<engine::Image> add(engine::Image img) {
        return app.world().res_mut<engine::Assets<engine::Image>>()->add(std::move(img));
    }

    engine::App app;
    // Points into the app's world, so it is valid no longer than `app`.
    const engine::render::RenderCaps* caps = nullptr;
};

TEST_F(GpuUpload, DecisionFollowsTheDeviceAndDxtBlocksArriveUnchanged) {
    EXPECT_EQ(gpu_blp::bc_supported(), caps->caps.bc);
    if (!caps->caps.bc) QUARNEL_GPU_LACKS("S3TC");
    // Two different end colours and an index pattern using all four palette entries make a swapped
    // or re-encoded block visible.
    const auto block = quarnel_fixtures::dxt1_block(0xF800, 0x001F, 0x1B1B1B1B);
    auto chain = quarnel_formats::blp_bytes_to_native_chain(
        quarnel_fixtures::BlpWriter::dxt(0, 8, 4, true, {block.begin(), block.end()}).bytes());
    ASSERT_TRUE(chain);
    auto up = gpu_blp::for_upload(std::move(*chain));
    ASSERT_EQ(up.format, Format::BC1);
    const auto h = add(blp::world_art_image(std::move(up), true, true));
    const auto* g = on_gpu(h.id());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->format, Format::BC1);
    // 8 × 4 texels are two blocks at level 0. Level 1 is 4 × 2 and still takes one whole block of
    // 8 bytes.
    std::vector<uint8_t> want;
    for (int i = 0; i < 2; ++i) want.insert(want.end(), block.begin(), block.end());
    EXPECT_EQ(read_back(*g, 0, 0), want);
    EXPECT_EQ(read_back(*g, 1, 0), std::vector<uint8_t>(block.begin(), block.end()));
}

TEST_F(GpuUpload, CorruptChainIsCutBeforeUpload) {
    // A short level 1 is dropped: the texture has one level and the upload raises no GL error.
    quarnel_formats::BlpMipChain c{{std::vector<uint8_t>(4 * 4 * 4, 9), std::vector<uint8_t>(5, 1)}, 4, 4,
                                   quarnel_formats::BlockFormat::Rgba8};
    // Level 1 of a 4 × 4 RGBA8 image is 2 × 2 and needs 16 bytes, but this one has 5. The intact
    // level 0 must survive the cut.
    const auto h = add(blp::world_art_image(gpu_blp::for_upload(std::move(c)), true, true));
    const auto* g = on_gpu(h.id());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mips, 1u);
    EXPECT_EQ(read_back(*g, 0, 0), std::vector<uint8_t>(64, 9));
}

TEST_F(GpuUpload, LayerArraysAreAddressedByLayerAndLevel) {
    // RGBA8: three layers whose level m of layer l holds the byte 10·l + m.
    terrain::PackedLayers p;
    p.format = Format::RGBA8;
    p.mip_levels = 3;
    // Layer outside, level inside: this is the packing order under test. One layer takes 4 · (64 +
    // 16 + 4) = 336 bytes, so layer 1 starts there.
    for (uint32_t l = 0; l < 3; ++l)
        for (uint32_t m = 0; m < 3; ++m) {
            const uint32_t s = 8 >> m;
            p.bytes.insert(p.bytes.end(), size_t(s) * s * 4, uint8_t(10 * l + m));
        }
    auto img = terrain::layer_array_image(8, 3, p);
    ASSERT_TRUE(img) << img.error().to_string();
    const auto h = add(std::move(*img));
    const auto* g = on_gpu(h.id());
    ASSERT_NE(g, nullptr);
    for (uint32_t l = 0; l < 3; ++l)
        for (uint32_t m = 0; m < 3; ++m) {
            const uint32_t s = 8 >> m;
            // Each pair has its own byte, so a mixed-up address shows which image was read: layer
            // 2, level 1 must be 64 bytes of 21.
            EXPECT_EQ(read_back(*g, m, l), std::vector<uint8_t>(size_t(s) * s * 4, uint8_t(10 * l + m))) << l << "/" << m;
        }
    // A plain return, not a skip, because the RGBA8 half has already been checked.
    if (!caps->caps.bc) return;
    // BC1: the second layer of a packed tile, level 0 and level 7, as the raw layer stored them.
    quarnel_formats::BlpMipChain raw{{}, 256, 256, quarnel_formats::BlockFormat::Dxt1};
    for (uint32_t m = 0; m < 8; ++m) {
        // Blocks per side, with at least one: level 0 has 64 × 64 blocks, and level 7, at 2 × 2
        // texels, still has a full block.
        const uint32_t s = std::max(4u, 256u >> m) / 4;
        // The level number goes into both the first colour and the indices, so no two levels have
        // equal bytes.
        const auto b = quarnel_fixtures::dxt1_block(uint16_t(0x1000 + m), 0x0001, m * 0x01010101u);
        std::vector<uint8_t> level;
        for (uint32_t i = 0; i < s * s; ++i) level.insert(level.end(), b.begin(), b.end());
        raw.levels.push_back(std::move(level));
    }
    // Copied now because `raw` is moved into pack_layers on the next line.
    const auto level0 = raw.levels[0], level7 = raw.levels[7];
    auto packed = terrain::pack_layers(terrain::kPlaceholderFill, {{std::move(raw), false}});
    ASSERT_EQ(packed.format, Format::BC1);
    // Two layers from one input: packing puts the placeholder at index 0 and the given texture at
    // index 1.
    auto bc = terrain::layer_array_image(256, 2, std::move(packed));
    ASSERT_TRUE(bc);
    const auto hb = add(std::move(*bc));
    const auto* gb = on_gpu(hb.id());
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(read_back(*gb, 0, 1), level0);
    EXPECT_EQ(read_back(*gb, 7, 1), level7);
    const uint16_t c0 = quarnel_fixtures::rgb565(0x6B, 0x85, 0x52);
    // A solid BC1 block: the fill colour in little-endian order, a zero second colour, and zero
    // indices that pick the first colour for every texel.
    EXPECT_EQ(read_back(*gb, 7, 0), (std::vector<uint8_t>{uint8_t(c0), uint8_t(c0 >> 8), 0, 0, 0, 0, 0, 0}));
}

TEST_F(GpuUpload, InstallationTileAndTexturesReachTheGpu) {
    auto* server = app.world().res_mut<engine::AssetServer>();
    const auto tile = server->load<adt::AdtTile>("mpq://" + archive_path(inst::adt_path(inst::kFirstTile, inst::kFirstTile)));
    const auto art = server->load<engine::Image>("mpq://" + archive_path(inst::ground_textures()[1]));
    const adt::AdtTile* t = nullptr;
    // Loading finishes in the background, so frames alternate with 5 ms sleeps for about a second
    // at least before giving up.
    for (int i = 0; i < 200 && !t; ++i) {
        app.update();
        t = app.world().res<engine::Assets<adt::AdtTile>>()->get(tile);
        if (!t) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(t, nullptr) << server->load_error(tile.id().untyped()).value_or("still loading");
    // An array texture has one format for all its layers, so the tile's array is judged apart from
    // the single ground texture, which is expected as BC1 below.
    const Format want = caps->caps.bc ? Format::BC3 : Format::RGBA8;
    const auto* layers = on_gpu(t->layer_array.id());
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->format, want);
    ASSERT_NE(on_gpu(t->alpha_array.id()), nullptr);
    const auto* shadow = on_gpu(t->shadow_array.id());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->format, Format::R8);
    // The loop above waited for the tile and not for this texture, so it gets 200 frames instead
    // of the default 20.
    const auto* g = on_gpu(art.id(), 200);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->format, caps->caps.bc ? Format::BC1 : Format::RGBA8);
    EXPECT_EQ(g->mips, quarnel_fixtures::blp_decoded_levels(256, 256, true));
}

}  // namespace
