// Baked cells drawn on the headless driver into 16 x 16 targets through the pass's own pool, slot
// bind groups, view group and variants, with a light buffer filled by hand: masked items, batch
// order, wrap-mixed sampling, the cutout edge, fog, the far wall, and the pool's small-mip copies.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/assets/assets.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/static_gx/bake.hpp"
#include "quarnel_world/static_gx/gpu.hpp"
#include "quarnel_world/static_gx/render.hpp"

namespace gx = quarnel_world::static_gx;
namespace gpu = engine::gpu;
namespace mat = quarnel_assets::materials;

namespace {

constexpr uint32_t kGxWindow = 16;

// Members are declared in the order they are created, so destruction runs the other way: device,
// then window, then platform.
struct GxGpuEnv {
    std::optional<engine::platform::Platform> platform;
    std::optional<engine::platform::NativeWindow> window;
    std::optional<gpu::Device> device;
    std::string error;
};

// One device serves all the tests here and is created on first use. A failed start is kept too:
// the error stays, device stays empty, and no later test tries again.
GxGpuEnv& gpu_env() {
    static GxGpuEnv e = [] {
        GxGpuEnv g;
        auto p = engine::platform::Platform::init();
        // The comma stores the error first and then moves g out. The explicit move is needed
        // because a comma expression gets no implicit move on return.
        if (!p) return g.error = p.error().to_string(), std::move(g);
        g.platform.emplace(std::move(*p));
        const engine::platform::Window desc = engine::gpu::testing::test_window(8, 8);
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

// A screen-covering triangle at view depth 0.5 (the game's x axis is the engine's -z) in one
// colour, with a constant UV.
gx::GxItem cover(glm::vec4 colour, glm::vec2 uv = {0.5f, 0.5f}) {
    // In engine axes, (-y, z, -x), the corners are (-1, -1), (3, -1) and (-1, 3), all at z -0.5.
    // That triangle contains the whole clip square from -1 to 1, so the centre pixel is covered.
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0.5f, 1, -1}, {0.5f, -3, -1}, {0.5f, 1, 3}};
    m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->uvs.assign(3, {uv.x, uv.y});
    m->indices = {0, 1, 2};
    m->colors.assign(3, {colour.r, colour.g, colour.b, colour.a});
    gx::GxItem i;
    i.geometry = m;
    // Without lighting and fog the pixel read back is the vertex colour times the texel, so tests
    // can expect plain numbers such as 0.5 giving 128. Tests about fog switch fog_off back.
    i.unlit = true;
    i.fog_off = true;
    i.two_sided = true;
    return i;
}

std::vector<glm::vec4> prefix_rows() { return std::vector<glm::vec4>(mat::light_row::prefix_rows, glm::vec4(0)); }

// One GPU scene: light buffer, pool, variants for an RGBA8 target with depth, and the view group
// of a camera at the origin whose projection maps view depth d to clip depth d.
struct GxScene {
    gpu::Device& device;
    std::optional<mat::SharedLightBuffer> light;
    gpu::PipelineCache cache;
    gx::GxPipelines pipes;
    gx::GxTexturePool pool;
    std::optional<gpu::Buffer> view_buffer;
    gpu::BindGroup view_group;
    std::optional<gpu::Texture> target, depth;
    std::optional<gpu::TextureView> target_view, depth_view;
    std::map<gx::TextureId, gpu::Texture> sources;
    engine::Assets<engine::Mesh> meshes;
    engine::render::RenderAssets uploaded;

    explicit GxScene(gpu::Device& d)
        : device(d), cache(d, [](std::string_view p) -> std::optional<std::string> {
              if (auto t = quarnel_world::shaders::find(p)) return std::string(*t);
              return std::nullopt;
          }) {}

    // Returns an empty string on success and otherwise what failed, which GX_SCENE turns into a
    // test failure. Nothing else in the scene may be used before this has succeeded.
    std::string setup() {
        auto l = mat::SharedLightBuffer::create(device);
        if (!l) return l.error().to_string();
        light.emplace(std::move(*l));
        if (!set_prefix(prefix_rows())) return "light rows";
        const auto [repeat, clamp] = gx::gx_sampler_descs({1, false});
        pipes.repeat = device.sampler(repeat);
        pipes.clamp = device.sampler(clamp);
        gx::specialize_pipelines(pipes, cache, gpu::Format::RGBA8, 1);
        // Specializing only queues the variants; they have to be processed before get can return
        // them. Checking each one here reports a shader error by its text instead of as a missing
        // draw later.
        cache.process();
        for (const auto& [k, id] : pipes.pipelines)
            if (!cache.get(id)) return cache.error(id);
        // Everything but the z scale stays identity, so w is 1 and x and y pass through unchanged:
        // there is no perspective, and a position's x and y are already clip coordinates.
        glm::mat4 clip(1.0f);
        clip[2][2] = -1.0f;  // view depth 0.5 (view z -0.5) lands at clip depth 0.5
        const auto block = gx::view_block(glm::mat4(1.0f), clip, 0.0f);
        auto vb = device.buffer("static_gx_view", block.size(), gpu::Uniform | gpu::CopyDst);
        if (!vb) return vb.error().to_string();
        view_buffer.emplace(std::move(*vb));
        if (!device.queue().write_buffer(*view_buffer, 0, block)) return "view block";
        // The entries point at view_buffer and at the light's buffer, so both must exist before
        // this and must not be replaced while the group is in use. Rewriting their contents, as
        // set_prefix does, is fine.
        view_group = gpu::BindGroup{{
            gpu::BindEntry{gx::kViewBinding, gpu::BufferBinding{&*view_buffer, gpu::URange{0, gx::kViewBytes}, false, false}},
            gpu::BindEntry{gx::kLightBinding, gpu::BufferBinding{&light->buffer(), gpu::URange{0, mat::kLightBufferBytes}, true, false}},
        }};
        auto t = device.texture({"static_gx_target", kGxWindow, kGxWindow, 1, 1, 1, gpu::Format::RGBA8, gpu::Sampled | gpu::Attachment | gpu::CopySrc});
        auto z = device.texture({"static_gx_depth", kGxWindow, kGxWindow, 1, 1, 1, gpu::Format::Depth32F, gpu::Attachment});
        if (!t || !z) return "targets";
        target.emplace(std::move(*t));
        depth.emplace(std::move(*z));
        auto tv = device.view(*target);
        auto zv = device.view(*depth);
        if (!tv || !zv) return "target views";
        target_view.emplace(std::move(*tv));
        depth_view.emplace(std::move(*zv));
        return {};
    }

    bool set_prefix(const std::vector<glm::vec4>& rows) {
        return bool(light->write_rows(mat::LightRegion::Prefix, 0, rows));
    }

    // A 2 x 2 RGBA8 texture the lookup finds ready under `id`.
    void add_texture(gx::TextureId id, std::array<uint32_t, 4> texels) {
        // Four texels of 4 bytes, row by row: (0,0), (1,0), (0,1), (1,1).
        std::vector<uint8_t> bytes(16);
        std::memcpy(bytes.data(), texels.data(), 16);
        const std::span<const uint8_t> level(bytes);
        auto t = device.texture({"static_gx_source", 2, 2, 1, 1, 1, gpu::Format::RGBA8}, {&level, 1});
        // A failed assertion leaves only this helper, not the calling test. The id then stays
        // unknown to the lookup in assemble.
        ASSERT_TRUE(t) << t.error().to_string();
        sources.emplace(id, std::move(*t));
    }
    void add_solid(gx::TextureId id, uint32_t texel) { add_texture(id, {texel, texel, texel, texel}); }

    // Two kinds of nothing are told apart: an error is a test failure, while an empty result means
    // the cell is still waiting for a texture and simply comes back as nullopt. The lookup may
    // hand out pointers into sources because map nodes do not move when more textures are added.
    std::optional<gx::GxCellGpu> assemble(const gx::GxCellDraw& draw) {
        auto cell = gx::assemble_region(device, pool, draw, [&](gx::TextureId id) {
            gx::GxTextureState s;
            if (auto it = sources.find(id); it != sources.end()) {
                s.texture = &it->second;
                s.source = gx::GxPoolLedger::Source::Ready;
            }
            return s;
        });
        EXPECT_TRUE(cell) << cell.error().to_string();
        if (!cell || !*cell) return std::nullopt;
        return std::move(**cell);
    }

    // Bakes the items into a record whose mesh is uploaded the way the engine uploads mesh assets.
    gx::GxCellDraw baked(const std::vector<gx::GxItem>& items) {
        gx::GxCellDraw d;
        engine::Mesh mesh = gx::render_mesh(gx::bake_cell(d, items));
        engine::render::GpuMesh g;
        g.layout = mesh.layout();
        g.vertex_count = mesh.vertex_count();
        const auto vertices = mesh.interleaved();
        const auto& indices = mesh.indices();
        EXPECT_TRUE(vertices && !vertices->empty() && !indices.empty());
        // The expectation above has already recorded the failure; returning early keeps the code
        // below from uploading empty buffers or reading through an empty optional.
        if (!vertices || vertices->empty() || indices.empty()) return d;
        auto vb = device.buffer("mesh vertices", vertices->size(), gpu::Vertex | gpu::CopyDst);
        auto ib = device.buffer("mesh indices", indices.size() * 4, gpu::Index | gpu::CopyDst);
        EXPECT_TRUE(vb && ib);
        if (!vb || !ib) return d;
        EXPECT_TRUE(device.queue().write_buffer(*vb, 0, *vertices));
        EXPECT_TRUE(device.queue().write_buffer(*ib, 0, {reinterpret_cast<const uint8_t*>(indices.data()), indices.size() * 4}));
        g.vertices = std::move(*vb);
        g.indices = std::move(*ib);
        g.index_count = uint32_t(indices.size());
        // Layout, counts and bytes are all taken from the mesh before this move, as a moved-from
        // mesh need not hold them any more.
        d.mesh = meshes.add(std::move(mesh));
        // Filed under the asset id, which is how shoot finds the buffers again through the cell's
        // mesh_id.
        uploaded.meshes[d.mesh.id()] = std::move(g);
        return d;
    }

    // Draws the cells in order (each bound at its final place) and reads the centre pixel.
    std::array<uint8_t, 4> shoot(std::vector<gx::GxCellGpu*> cells, std::vector<const std::vector<uint8_t>*> visible = {}) {
        std::vector<gx::GxDrawRef> draws;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Binding is repeated on every shot, after all assembling is done, so the groups refer
            // to the pool's arrays as they are now.
            gx::bind_slots(*cells[i], pool, {&pipes.repeat, &pipes.clamp});
            // A cell without an entry in visible gets a null selection, which draws all its runs;
            // an entry restricts the cell to the groups it marks.
            draws.push_back({cells[i], uploaded.mesh(cells[i]->mesh_id), i < visible.size() ? visible[i] : nullptr});
        }
        std::map<std::pair<bool, bool>, const gpu::Pipeline*> ready;
        for (const auto& [k, id] : pipes.pipelines) ready[k] = cache.get(id);
        gpu::Encoder enc = device.encoder();
        // The clear is opaque blue, so a red channel of 0 with blue at 255 is what an undrawn
        // pixel looks like against the white and grey triangles.
        gpu::ColorAttachment ca{&*target_view, nullptr, glm::vec4(0, 0, 1, 1)};
        // Depth is cleared to 0 and the triangles at 0.5 must pass over it: larger depth is nearer
        // here.
        auto pass = enc.begin_pass("static_gx", {&ca, 1}, gpu::DepthAttachment{&*depth_view, 0.0f, true});
        EXPECT_TRUE(pass);
        if (!pass) return {};
        draw_calls = gx::record_draws(*pass, draws, ready, view_group);
        enc.end_pass(*pass);
        auto img = device.queue().read_texture(*target);
        EXPECT_TRUE(img);
        if (!img) return {};
        // Byte offset of pixel (8, 8): 4 * (16 * 8 + 8) = 544.
        const size_t at = 4 * (kGxWindow * (kGxWindow / 2) + kGxWindow / 2);
        return {(*img)[at], (*img)[at + 1], (*img)[at + 2], (*img)[at + 3]};
    }
    // Overwritten by each shoot, not summed, so it has to be read before the next one.
    uint32_t draw_calls = 0;
};

// Red lands in the lowest byte, giving R, G, B, A in memory on a little-endian machine. Alpha is
// widened before the shift because 255 << 24 does not fit a signed int.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return r | g << 8 | b << 16 | uint32_t(a) << 24; }

// A macro, because FAIL has to return from the test body itself. The last statement drops errors
// left by earlier tests on the shared device, so a test that checks take_errors sees its own; the
// caller's semicolon completes it.
#define GX_SCENE(scene)                                         \
    auto& env = gpu_env();                                      \
    if (!env.device) QUARNEL_NO_GPU(env.error);                 \
    GxScene scene(*env.device);                                 \
    if (auto e = scene.setup(); !e.empty()) FAIL() << e;        \
    (void)env.device->take_errors()

}  // namespace

TEST(StaticGxGpu, MaskedItemsAreHiddenByRecordAndByRun) {
    GX_SCENE(s);
    // Item 0 white, item 1 half grey at the same depth: the later item of the cell wins.
    gx::GxCellDraw draw = s.baked({cover({1, 1, 1, 1}), cover({0.5f, 0.5f, 0.5f, 1})});
    auto cell = s.assemble(draw);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->slots.size(), 1u);  // both untextured: the one white class
    EXPECT_EQ(cell->runs.size(), 1u);
    EXPECT_NEAR(s.shoot({&*cell})[0], 128, 2);

    // Masked by its record alone: its vertices leave the depth range though a run covers them.
    draw.item_mask[0] = 2;
    // Bit 1 of the mask stands for item 1. The mask version is left alone and refresh_mask is not
    // called, so the runs still cover both items and only this flag in the record can hide the
    // grey one.
    cell->records[1].w |= gx::kRecMasked;
    ASSERT_TRUE(s.device.queue().write_buffer(cell->records_buffer, 0,
                                              {reinterpret_cast<const uint8_t*>(cell->records.data()), cell->records.size() * 16}));
    EXPECT_NEAR(s.shoot({&*cell})[0], 255, 1);
    // And through the mask version: records and runs follow.
    ++draw.mask_version;
    ASSERT_TRUE(gx::refresh_mask(s.device, *cell, draw));
    EXPECT_EQ(cell->runs.size(), 1u);
    // Item 0 owns indices 0 to 2, so the run now stops at 3 instead of 6.
    EXPECT_EQ(cell->runs[0].index_end, 3u);
    EXPECT_NEAR(s.shoot({&*cell})[0], 255, 1);
    EXPECT_TRUE(s.device.take_errors().empty());
}

TEST(StaticGxGpu, HigherBatchOrderWinsCoplanarWhateverTheDrawOrder) {
    GX_SCENE(s);
    // The two greys read back as about 64 for order 3 and 191 for order 7. Both triangles lie at
    // the same depth, so without the batch order the cell drawn last would win and one of the two
    // passes would read 64.
    auto batch = [](uint16_t order, float grey) {
        auto i = cover({grey, grey, grey, 1});
        i.wmo = gx::GxWmoFacts{};
        i.wmo->batch_order = order;
        i.wmo->group = 0;
        return i;
    };
    for (bool seven_first : {false, true}) {
        SCOPED_TRACE(seven_first);
        // Two cells, so the draw order is the caller's and not the bake's.
        gx::GxCellDraw a = s.baked({batch(3, 0.25f)}), b = s.baked({batch(7, 0.75f)});
        auto ca = s.assemble(a), cb = s.assemble(b);
        ASSERT_TRUE(ca && cb);
        const auto px = seven_first ? s.shoot({&*cb, &*ca}) : s.shoot({&*ca, &*cb});
        EXPECT_NEAR(px[0], 191, 2);
    }
}

TEST(StaticGxGpu, WrapBitsChooseTheSamplerAndTheHeldAxis) {
    GX_SCENE(s);
    // Texels: (0,0) red, (1,0) green, (0,1) blue, (1,1) white; sampled at (1.25, 1.25).
    s.add_texture(gx::TextureId{7, 1}, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)});
    struct Case {
        bool wrap_x, wrap_y;
        std::array<uint8_t, 3> want;
    };
    // Repeating takes 1.25 to 0.25, the centre of texel 0; clamping holds it at the edge, in texel
    // 1. Wrapping x alone therefore reads texel (0,1), blue, and wrapping y alone reads (1,0),
    // green. Hitting texel centres keeps the colours pure even with linear filtering.
    for (const Case& c : {Case{true, true, {255, 0, 0}}, Case{false, false, {255, 255, 255}}, Case{true, false, {0, 0, 255}},
                         Case{false, true, {0, 255, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.wrap_x << c.wrap_y);
        auto item = cover({1, 1, 1, 1}, {1.25f, 1.25f});
        item.texture = gx::TextureId{7, 1};
        item.wrap_x = c.wrap_x;
        item.wrap_y = c.wrap_y;
        auto draw = s.baked({item});
        auto cell = s.assemble(draw);
        ASSERT_TRUE(cell);
        const auto px = s.shoot({&*cell});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], c.want[k], 2) << k;
    }
}

TEST(StaticGxGpu, CutoutKeepsAlpha224AndDiscards223) {
    GX_SCENE(s);
    for (const auto& [alpha, drawn] : {std::pair{224, true}, std::pair{223, false}}) {
        SCOPED_TRACE(alpha);
        // Each alpha needs its own id, 234 and 233: sources and the pool both keep what they first
        // stored under an id, so a shared one would sample alpha 224 twice.
        const gx::TextureId id{uint32_t(10 + alpha), 1};
        s.add_solid(id, rgba(255, 255, 255, uint8_t(alpha)));
        auto item = cover({1, 1, 1, 1});
        item.texture = id;
        item.cutout = true;
        auto draw = s.baked({item});
        auto cell = s.assemble(draw);
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->runs.size(), 1u);
        EXPECT_EQ(cell->runs[0].cutout, 1);
        const auto px = s.shoot({&*cell});
        EXPECT_EQ(px[0], drawn ? 255 : 0);
        EXPECT_EQ(px[2], 255);  // white when drawn, the blue clear when not
    }
}

// Depth 0.5 in a fog from 0 to 1 mixes white half with the fog colour: black gives 128 in each
// channel, red gives (255, 128, 128). The wall distance sits in the fourth fog parameter; 0.6 lies
// behind the surface and keeps it, 0.4 lies before it and discards it, and 0 means no wall.
TEST(StaticGxGpu, FogAndTheFarWallByEyeDepth) {
    GX_SCENE(s);
    // Eye depth 0.5 everywhere; outdoor fog black over 0..1 (half), interior fog red over 0..1.
    struct Case {
        const char* name;
        bool fog_off, interior_fog;
        float wall;
        std::optional<std::array<uint8_t, 3>> want;  // none: discarded (the clear shows)
    };
    for (const Case& c : {Case{"fogged", false, false, 0, std::array<uint8_t, 3>{128, 128, 128}},
                         Case{"fog off", true, false, 0, std::array<uint8_t, 3>{255, 255, 255}},
                         Case{"interior fog", false, true, 0, std::array<uint8_t, 3>{255, 128, 128}},
                         Case{"inside the wall", false, false, 0.6f, std::array<uint8_t, 3>{128, 128, 128}},
                         Case{"beyond the wall", false, false, 0.4f, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        auto rows = prefix_rows();
        rows[mat::light_row::fog_color] = {0, 0, 0, 1};
        rows[mat::light_row::fog_params] = {0, 1, 0, c.wall};
        rows[mat::light_row::wmo_fog_color] = {1, 0, 0, 1};
        rows[mat::light_row::wmo_fog_params] = {0, 1, 0, 0};
        ASSERT_TRUE(s.set_prefix(rows));
        auto item = cover({1, 1, 1, 1});
        item.fog_off = c.fog_off;
        item.wmo = gx::GxWmoFacts{};
        // The fog list passed to refresh_fog is indexed by group, so the item needs group 0 to be
        // reached by its single entry.
        item.wmo->group = 0;
        auto draw = s.baked({item});
        auto cell = s.assemble(draw);
        ASSERT_TRUE(cell);
        const std::vector<uint8_t> fog{uint8_t(c.interior_fog ? 1 : 0)};
        ASSERT_TRUE(gx::refresh_fog(s.device, *cell, draw, fog));
        // The choice travels as one bit in the record's w; outdoor items must have it clear.
        EXPECT_EQ(cell->records[0].w & gx::kRecInteriorFog, c.interior_fog ? gx::kRecInteriorFog : 0u);
        const auto px = s.shoot({&*cell});
        const std::array<uint8_t, 3> want = c.want.value_or(std::array<uint8_t, 3>{0, 0, 255});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], want[k], 2) << k;
    }
}

TEST(StaticGxGpu, SelectionSkipsHiddenGroupsAndRunsMergeIntoOneDrawPerSlot) {
    GX_SCENE(s);
    auto grouped = [](uint16_t group, float grey) {
        auto i = cover({grey, grey, grey, 1});
        i.wmo = gx::GxWmoFacts{};
        i.wmo->group = group;
        return i;
    };
    auto draw = s.baked({grouped(0, 0.25f), grouped(1, 0.75f)});
    auto cell = s.assemble(draw);
    ASSERT_TRUE(cell);
    // Same texture class and variant, yet not merged: a run has to belong to a single group so
    // that a selection can skip it as a whole.
    ASSERT_EQ(cell->runs.size(), 2u);  // two groups: two runs
    const std::vector<uint8_t> none{0, 0}, second{0, 1}, first{1};
    EXPECT_EQ(s.shoot({&*cell}, {&none})[2], 255);  // nothing drawn: the blue clear
    EXPECT_EQ(s.draw_calls, 0u);
    EXPECT_NEAR(s.shoot({&*cell}, {&second})[0], 191, 2);
    EXPECT_EQ(s.draw_calls, 1u);
    EXPECT_NEAR(s.shoot({&*cell}, {&first})[0], 64, 2);  // group 1 past the list's end: hidden
    // A grid cell has no selection: every run is drawn.
    s.shoot({&*cell});
    EXPECT_EQ(s.draw_calls, 2u);

    // Ungrouped items of one texture and variant are one run, one draw.
    auto flat = s.baked({cover({1, 1, 1, 1}), cover({1, 1, 1, 1}), cover({1, 1, 1, 1})});
    auto merged = s.assemble(flat);
    ASSERT_TRUE(merged);
    s.shoot({&*merged});
    EXPECT_EQ(s.draw_calls, 1u);
}

TEST(StaticGxGpu, CellWaitsForItsTexturesAndSharesPoolLayers) {
    GX_SCENE(s);
    auto textured = [](uint32_t id) {
        auto i = cover({1, 1, 1, 1});
        i.texture = gx::TextureId{id, 1};
        return i;
    };
    s.add_solid(gx::TextureId{1, 1}, rgba(255, 0, 0));
    auto draw = s.baked({textured(1), textured(2)});
    // The missing texture holds back the whole cell, but the layer already filled for texture 1 is
    // kept, so the next attempt need not copy it again.
    EXPECT_FALSE(s.assemble(draw));  // texture 2 not prepared yet
    ASSERT_TRUE(s.pool.ledger.find(gx::TextureId{1, 1}));  // texture 1 already has its layer
    s.add_solid(gx::TextureId{2, 1}, rgba(0, 255, 0));
    auto cell = s.assemble(draw);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->slots.size(), 1u);  // both 2 x 2 RGBA8: one class, two layers
    // The record's x is the layer within the slot's array, handed out in the order the textures
    // were first asked for.
    EXPECT_EQ(cell->records[0].x, 0u);
    EXPECT_EQ(cell->records[1].x, 1u);
    // The cell going leaves its layers with their textures; the next texture of that size takes
    // the next layer of the same array.
    cell.reset();
    s.add_solid(gx::TextureId{3, 1}, rgba(0, 0, 255));
    // The baked record is a temporary that ends with this statement; shoot works from the cell and
    // the mesh kept in uploaded.
    auto again = s.assemble(s.baked({textured(3)}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->records[0].x, 2u);
    EXPECT_EQ(s.pool.ledger.find(gx::TextureId{1, 1}), (gx::GxLayer{0, 0}));
    EXPECT_EQ(s.pool.arrays.size(), 1u);
    const auto px = s.shoot({&*again});
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[0], 0);
}

TEST(StaticGxGpu, PoolCopiesSmallCompressedMipsAndFallsBackToWhite) {
    auto& env = gpu_env();
    if (!env.device) QUARNEL_NO_GPU(env.error);
    gpu::Device& device = *env.device;
    (void)device.take_errors();
    // A 64 x 64 BC1 texture with all 7 levels; each level's bytes are whole 4 x 4 blocks.
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t m = 0; m < 7; ++m) {
        // Blocks per side go 16, 8, 4, 2, 1, 1, 1. Levels 5 and 6 are only 2 and 1 texels wide but
        // still take one whole block of 8 bytes.
        const uint32_t blocks = std::max(1u, (64u >> m) / 4);
        std::vector<uint8_t> b(size_t(blocks) * blocks * 8);
        // The level number shifts the pattern, so a copy from the wrong level shows: level 5
        // starts with 155, level 6 with 186.
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + m * 31);
        levels.push_back(std::move(b));
    }
    std::vector<std::span<const uint8_t>> spans(levels.begin(), levels.end());
    gpu::TextureDesc td{"bc1 source", 64, 64, 1, 7, 1, gpu::Format::BC1};
    auto src = device.texture(td, spans);
    ASSERT_TRUE(src) << src.error().to_string();

    gx::GxTexturePool pool;
    using S = gx::GxPoolLedger::Source;
    auto waiting = pool.layer_for(device, gx::TextureId{1}, nullptr, S::Ready);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(*waiting);  // no prepared image yet: the cell waits
    auto at = pool.layer_for(device, gx::TextureId{1}, &*src, S::Ready);
    ASSERT_TRUE(at && *at) << (at ? "" : at.error().to_string());
    // These are the levels smaller than a block, where a copy sized in texels and one sized in
    // blocks differ.
    for (uint32_t m : {5u, 6u}) {
        auto got = device.queue().read_texture(pool.arrays[(*at)->cls], m, (*at)->layer);
        ASSERT_TRUE(got) << got.error().to_string();
        EXPECT_EQ(*got, levels[m]) << "level " << m;
    }
    // Unlike a texture that is still on its way, a failed one gets a layer at once, a single white
    // texel, so its cell does not wait forever.
    auto failed = pool.layer_for(device, gx::TextureId{2}, nullptr, S::Failed);
    ASSERT_TRUE(failed && *failed);
    auto white = device.queue().read_texture(pool.arrays[(*failed)->cls], 0, (*failed)->layer);
    ASSERT_TRUE(white);
    EXPECT_EQ(*white, (std::vector<uint8_t>{255, 255, 255, 255}));
    const auto errors = device.take_errors();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A one-texel texture of the white texel's own format reaches the pool first: the white texel goes
// into the layer handed to it and leaves the texture's layer as it was.
TEST(StaticGxGpu, WhiteTexelFillsItsOwnLayerBesideAOneTexelTexture) {
    auto& env = gpu_env();
    if (!env.device) QUARNEL_NO_GPU(env.error);
    gpu::Device& device = *env.device;
    (void)device.take_errors();
    const std::vector<uint8_t> texel{10, 20, 30, 255};
    const std::vector<std::span<const uint8_t>> level{texel};
    // Size, mip count and format must all match the white texel's, or the two would land in
    // different classes and could not collide; the class check below confirms it.
    auto src = device.texture(gpu::TextureDesc{"one texel", 1, 1, 1, 1, 1, gpu::Format::RGBA8Srgb}, level);
    ASSERT_TRUE(src) << src.error().to_string();

    gx::GxTexturePool pool;
    using S = gx::GxPoolLedger::Source;
    auto textured = pool.layer_for(device, gx::TextureId{1}, &*src, S::Ready);
    ASSERT_TRUE(textured && *textured) << (textured ? "" : textured.error().to_string());
    auto white = pool.layer_for(device, std::nullopt, nullptr, S::Ready);
    ASSERT_TRUE(white && *white) << (white ? "" : white.error().to_string());
    ASSERT_EQ((*white)->cls, (*textured)->cls);
    ASSERT_NE((*white)->layer, (*textured)->layer);
    // A failed read gives an empty vector, which matches neither expected texel, so it shows up as
    // a failed comparison.
    const auto read = [&](const gx::GxLayer& at) {
        auto got = device.queue().read_texture(pool.arrays[at.cls], 0, at.layer);
        return got ? *got : std::vector<uint8_t>{};
    };
    EXPECT_EQ(read(**textured), texel);
    EXPECT_EQ(read(**white), (std::vector<uint8_t>{255, 255, 255, 255}));
    const auto errors = device.take_errors();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A ledger allowing more layers than the device: the class that outgrows the device cannot be
// made. The texture that asked for it is not left holding an unfilled layer, and a class made
// after it still gets its own array.
TEST(StaticGxGpu, PoolKeepsClassIndicesWhenTheDeviceRefusesAClass) {
    auto& env = gpu_env();
    if (!env.device) QUARNEL_NO_GPU(env.error);
    gpu::Device& device = *env.device;
    (void)device.take_errors();
    const std::vector<uint8_t> red{255, 0, 0, 255};
    std::vector<std::span<const uint8_t>> one{red};
    auto small = device.texture(gpu::TextureDesc{"1x1", 1, 1, 1, 1, 1, gpu::Format::RGBA8}, one);
    ASSERT_TRUE(small) << small.error().to_string();
    std::vector<uint8_t> green;
    for (int i = 0; i < 4; ++i) green.insert(green.end(), {0, 255, 0, 255});
    std::vector<std::span<const uint8_t>> two{green};
    auto other = device.texture(gpu::TextureDesc{"2x2", 2, 2, 1, 1, 1, gpu::Format::RGBA8}, two);
    ASSERT_TRUE(other) << other.error().to_string();

    gx::GxTexturePool pool;
    // A limit of 1048576 layers keeps the ledger from splitting the class first, so the refusal
    // comes from the device.
    pool.ledger = gx::GxPoolLedger(1u << 20);
    using S = gx::GxPoolLedger::Source;
    uint32_t refused = 0;
    // Each new id takes another layer of the same 1 x 1 class, all filled from one source image,
    // until the array has to grow past what the device allows. The condition tests for an error,
    // not for a waiting texture.
    for (uint32_t t = 0; t < 100000; ++t)
        if (!pool.layer_for(device, gx::TextureId{t}, &*small, S::Ready)) {
            refused = t;
            break;
        }
    // Zero means either that nothing was refused within 100000 textures or that the very first one
    // was; both would make the rest of the test meaningless.
    ASSERT_GT(refused, 0u);
    EXPECT_FALSE(pool.ledger.find(gx::TextureId{refused}));

    auto at = pool.layer_for(device, gx::TextureId{refused + 1}, &*other, S::Ready);
    ASSERT_TRUE(at && *at) << (at ? "" : at.error().to_string());
    ASSERT_LT((*at)->cls, pool.arrays.size());
    const auto& array = pool.arrays[(*at)->cls];
    ASSERT_TRUE(array.valid());
    // A width of 2 shows that the class index leads to the new texture's own array and not to the
    // 1 x 1 class that was refused.
    EXPECT_EQ(array.desc().w, 2u);
    auto got = device.queue().read_texture(array, 0, (*at)->layer);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, green);
}
