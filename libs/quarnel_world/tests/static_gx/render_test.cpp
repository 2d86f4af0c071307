// The static-geometry pass through the engine's frame on the headless driver: a part diverted into
// the store is baked, culled, published, extracted, assembled and drawn by the pass's node into the
// world camera's view (and only that view); the variants follow the view's sample count.
#include <gtest/gtest.h>

#include "quarnel_world/tests/static_gx_switch.hpp"

#include <algorithm>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/testing/gpu_scene.hpp"
#include "quarnel_world/static_gx/plugin.hpp"
#include "quarnel_world/static_gx/render.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/view.hpp"

namespace {

namespace gx = quarnel_world::static_gx;
namespace gpu = engine::gpu;
namespace mat = quarnel_assets::materials;

constexpr uint32_t kSize = 8;

// A resource, because the screenshot observer in shoot receives it as a system parameter.
struct GxShots {
    std::vector<engine::Image> images;
};

// Owns an app with two small image targets. A test calls open first and stops if it fails, then
// adds cameras and quads, and reads pixels with shoot, which is also what advances the frames.
class GxFrameScene {
public:
    // Returns false with the reason in `why` when the material scene cannot be made ready; the
    // tests hand that reason to QUARNEL_NO_GPU. The targets and the default lanes are set up only
    // after that point, so nothing else here may be used after a failure.
    bool open(std::string& why) {
        const engine::platform::Window desc = engine::gpu::testing::test_window(kSize, kSize);
        app.add_plugins(engine::render::window_render_plugins(desc));
        app.add_plugin(gx::StaticGxPlugin{});
        app.init_resource<GxShots>();
        app.update();
        if (auto missing = mat::testing::ready_material_scene(app, light)) {
            why = *missing;
            return false;
        }
        quarnel_world::shaders::plugin(app);
        auto& images = *app.world().res_mut<engine::Assets<engine::Image>>();
        // Two targets, so that a world camera and a plain one can be compared within the same app.
        for (auto& t : targets) t = images.add(engine::Image::render_target(kSize, kSize, gpu::Format::RGBA8));
        world().res_mut<gx::StaticGx>()->lanes = {};
        return true;
    }
    // The body runs before the members are destroyed, so the render world drops its shared storage
    // while `light` still exists. The render app is tested first because it may be absent.
    ~GxFrameScene() {
        if (app.render_app()) app.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }
    engine::World& world() { return app.world(); }
    engine::World& render_world() { return app.render_app()->world(); }

    // An HDR camera at the origin looking down -Z into target i, the world camera when `world_camera`.
    engine::Entity camera(size_t i, bool world_camera, uint32_t msaa = 1) {
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(targets[i]);
        // Blue, so the centre pixel tells the cases apart: red 0 and blue 255 mean nothing was
        // drawn, while the grey quad gives about 128 in both.
        cam.clear = glm::vec4(0, 0, 1, 1);
        cam.msaa = msaa;
        cam.hdr = true;
        cam.order = int(i);
        // With a 90 degree field of view the half extent seen at distance 10 is 10 * tan(45°) =
        // 10. The quad reaches 20 to each side, so it covers the whole target.
        const engine::Entity e = world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 200}},
                                               engine::Transform{}, engine::GlobalTransform{});
        if (world_camera) world().insert(e, quarnel_world::view::WorldCamera{});
        return e;
    }
    // A white unlit quad of side 40 yards 10 yards in front of the camera, diverted into the store.
    void divert_quad(std::optional<engine::Handle<engine::Image>> texture = std::nullopt, gx::CellKey owner = {0, 0}) {
        auto m = std::make_shared<gx::RenderSubmesh>();
        // Game axes: x forward is the engine's -z, y is the engine's -x, z up is the engine's y.
        m->positions = {{10, 20, -20}, {10, -20, -20}, {10, -20, 20}, {10, 20, 20}};
        m->normals.assign(4, {-1, 0, 0});
        // 0.5 * 255 = 127.5, hence the 128 with a tolerance of 2 in the tests.
        m->colors.assign(4, {0.5f, 0.5f, 0.5f, 1});
        m->indices = {0, 1, 2, 0, 2, 3};
        gx::GxCandidate c;
        c.geometry = m;
        c.world_object = std::make_shared<gx::WorldObject>();
        // Unlit and two-sided, so the expected pixel depends neither on the light buffer nor on
        // the winding after the axis swap.
        c.unlit = true;
        c.two_sided = true;
        c.fog_mode = 4;
        c.texture_handle = std::move(texture);
        // The owner is what release_owner later removes by. It does not place the part: quads with
        // different owners still lie at the same spot and share a cell.
        c.owner = owner;
        auto* store = world().res_mut<gx::StaticGx>();
        // A failed ASSERT returns from this helper only, not from the calling test, and then
        // leaves flush_all unset.
        ASSERT_TRUE(store->divert(std::move(c)));
        store->flush_all = true;
    }
    // Reads the centre pixel of target i as RGBA bytes. It runs between one and eight frames until
    // the capture arrives and returns nullopt if none does, so callers must not count on an exact
    // number of frames.
    std::optional<std::array<int, 4>> shoot(size_t i) {
        // Dropping earlier captures makes images[0] belong to this shot and lets the loop below
        // wait for a new one.
        world().res_mut<GxShots>()->images.clear();
        engine::Entity shot = world().spawn(engine::Screenshot{engine::RenderTarget::to_image(targets[i])});
        world().observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<GxShots> s) {
            s->images.push_back(t.event().image);
        });
        for (int k = 0; k < 8 && world().res<GxShots>()->images.empty(); ++k) app.update();
        if (world().res<GxShots>()->images.empty()) return std::nullopt;
        // Four bytes a pixel, row by row: pixel (4, 4) of the 8 by 8 image starts at byte (4 * 8 +
        // 4) * 4 = 144.
        const uint8_t* p = &world().res<GxShots>()->images[0].data[(size_t(kSize / 2) * kSize + kSize / 2) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    }

    // Declared first and so destroyed last: the light buffer and the image handles below go before
    // the app they came from.
    engine::App app;
    std::optional<mat::SharedLightBuffer> light;
    std::array<engine::Handle<engine::Image>, 2> targets;
};

}  // namespace

TEST(StaticGxFrame, DivertedPartReachesOnlyTheWorldCamerasView) {
    QUARNEL_NEEDS_STATIC_GX();
    GxFrameScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera(0, true);
    s.camera(1, false);
    s.divert_quad();
    auto world_px = s.shoot(0);
    ASSERT_TRUE(world_px);
    EXPECT_NEAR((*world_px)[0], 128, 2);
    EXPECT_NEAR((*world_px)[2], 128, 2);
    auto other_px = s.shoot(1);
    ASSERT_TRUE(other_px);
    EXPECT_EQ((*other_px)[0], 0);  // the clear: no static draws in a view without StaticGxView
    EXPECT_EQ((*other_px)[2], 255);

    auto& rw = s.render_world();
    const auto* cache = rw.res<gx::GxGpuCache>();
    ASSERT_TRUE(cache);
    // One cell is assembled although two cameras render; the choice of view is made when drawing.
    EXPECT_EQ(cache->grid.size(), 1u);
    const auto* pipes = rw.res<gx::GxPipelines>();
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->pipelines.size(), 4u);
    EXPECT_EQ(pipes->samples, 1u);

    // The store emptied: the pool and the cache go with the last cell.
    s.world().res_mut<gx::StaticGx>()->clear();
    // A few frames, so that the emptied store is published and extracted before the render world
    // is examined.
    for (int i = 0; i < 3; ++i) s.app.update();
    EXPECT_EQ(rw.res<gx::GxGpuCache>()->size(), 0u);
    EXPECT_TRUE(rw.res<gx::GxTexturePool>()->arrays.empty());
    auto gone = s.shoot(0);
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)[2], 255);
    EXPECT_EQ((*gone)[0], 0);
}

// The bake's mesh is made for the render world: once the cell draws, the main world's asset of it
// holds no vertices; a re-bake's mesh is on the GPU in the frame that publishes it (no frame
// without the cell), and the old mesh leaves both worlds.
TEST(StaticGxFrame, BakedMeshLivesOnlyInTheRenderWorld) {
    QUARNEL_NEEDS_STATIC_GX();
    GxFrameScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera(0, true);
    s.divert_quad();
    auto px = s.shoot(0);
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[0], 128, 2);
    // The mesh id of the only published cell. An empty map fails the check and yields a default
    // id, so begin() is not dereferenced on it.
    auto published = [&] {
        const auto& draws = s.world().res<gx::StaticGx>()->grid_draws;
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? engine::AssetId<engine::Mesh>{} : draws.begin()->second->mesh.id();
    };
    const auto& meshes = *s.world().res<engine::Assets<engine::Mesh>>();
    const auto* uploaded = s.render_world().res<engine::render::RenderAssets>();
    ASSERT_TRUE(uploaded);
    const auto first = published();
    const engine::Mesh* kept = meshes.get(first);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->vertex_count(), 0u);
    EXPECT_TRUE(kept->indices().empty());
    ASSERT_TRUE(uploaded->mesh(first));
    // Two triangles. The count has to come from the uploaded mesh, since the main world's copy has
    // no indices left.
    EXPECT_EQ(uploaded->mesh(first)->index_count, 6u);

    // Falls into the same cell as the first quad, which forces a re-bake of that cell.
    s.divert_quad();
    // One plain update and not shoot, which may run up to eight frames and would hide a frame in
    // which the new mesh was still missing.
    s.app.update();
    const auto second = published();
    EXPECT_NE(second, first);
    EXPECT_TRUE(uploaded->mesh(second));
    const auto& cache = s.render_world().res<gx::GxGpuCache>()->grid;
    ASSERT_EQ(cache.size(), 1u);
    // The cell was assembled again around the new mesh; a stale id here would keep drawing the old
    // one.
    EXPECT_EQ(cache.begin()->second.mesh_id, second);
    px = s.shoot(0);
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[0], 128, 2);
    // The old mesh is looked for only after shoot has run further frames, so its removal is not
    // tied to the frame that published the new one.
    EXPECT_FALSE(meshes.contains(first));
    EXPECT_FALSE(uploaded->mesh(first));
    ASSERT_TRUE(meshes.get(second));
    EXPECT_EQ(meshes.get(second)->vertex_count(), 0u);
}

// A texture whose load fails is sampled as white, so its cell is drawn instead of waiting forever.
TEST(StaticGxFrame, FailedTextureLoadFallsBackToWhite) {
    QUARNEL_NEEDS_STATIC_GX();
    GxFrameScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera(0, true);
    auto* server = s.world().res_mut<engine::AssetServer>();
    ASSERT_TRUE(server);
    auto missing = server->load<engine::Image>("no/such/texture.png");
    s.divert_quad(missing);
    std::optional<std::array<int, 4>> px;
    // The load fails some frames later, and until then the centre shows the clear colour with red
    // 0. Red above 100 means the quad has appeared; four shots bound the wait.
    for (int i = 0; i < 4 && !(px && (*px)[0] > 100); ++i) px = s.shoot(0);
    ASSERT_TRUE(px);
    // Shows that the grey pixel comes from the fallback and not from a load that succeeded.
    EXPECT_EQ(server->load_state(missing), engine::LoadState::Failed);
    EXPECT_NEAR((*px)[0], 128, 2);  // white texel times the grey vertex colour
    EXPECT_TRUE(s.render_world().res<gx::GxTextureWaits>()->failed.count(missing.id()));
}

// A texture keeps its pool layer after the last cell that used it is re-baked without it; the next
// texture of its size takes the next layer, and the layers go only with the whole pool.
TEST(StaticGxFrame, PoolLayersOutliveTheCellsThatUsedThem) {
    QUARNEL_NEEDS_STATIC_GX();
    GxFrameScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera(0, true);
    auto& images = *s.world().res_mut<engine::Assets<engine::Image>>();
    // The three textures have the same size and are made the same way, so they fall into one pool
    // class and compete for its layers.
    const auto red = images.add(engine::Image::solid(2, 2, {255, 0, 0, 255}));
    const auto green = images.add(engine::Image::solid(2, 2, {0, 255, 0, 255}));
    const auto blue = images.add(engine::Image::solid(2, 2, {0, 0, 255, 255}));
    s.divert_quad(red, {0, 0});
    s.divert_quad(green, {1, 1});
    // init_resource gives a reference whether or not the pool exists yet, as no cell has been
    // drawn at this point.
    const auto& ledger = s.render_world().init_resource<gx::GxTexturePool>().ledger;
    // Each shot advances the frames that bring the textures into the pool; the loop ends once both
    // have a layer.
    for (int i = 0; i < 4 && !(ledger.find(red.id()) && ledger.find(green.id())); ++i) ASSERT_TRUE(s.shoot(0));
    const auto red_at = ledger.find(red.id()), green_at = ledger.find(green.id());
    ASSERT_TRUE(red_at && green_at);

    // The red quad's tile goes: the cell is re-baked with the green one alone.
    s.world().res_mut<gx::StaticGx>()->release_owner(0, 0);
    // Nothing is diverted here, so the flush that divert_quad would ask for is requested by hand.
    s.world().res_mut<gx::StaticGx>()->flush_all = true;
    ASSERT_TRUE(s.shoot(0));
    // Red is used by no cell now, yet its layer is neither freed nor moved.
    EXPECT_EQ(ledger.find(red.id()), red_at);
    EXPECT_EQ(ledger.find(green.id()), green_at);
    s.divert_quad(blue, {2, 2});
    for (int i = 0; i < 4 && !ledger.find(blue.id()); ++i) ASSERT_TRUE(s.shoot(0));
    const auto blue_at = ledger.find(blue.id());
    ASSERT_TRUE(blue_at);
    EXPECT_EQ(blue_at->cls, red_at->cls);
    // Red and green may have been placed in either order, so the next layer is counted from the
    // higher one: with 0 and 1 taken, blue gets 2. Reusing red's layer would fail here.
    EXPECT_EQ(blue_at->layer, std::max(red_at->layer, green_at->layer) + 1);
    // Red still counts as used, next to green and blue.
    EXPECT_EQ(ledger.classes().at(red_at->cls).used, 3u);
}

TEST(StaticGxFrame, VariantsFollowTheViewsSampleCount) {
    QUARNEL_NEEDS_STATIC_GX();
    GxFrameScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    // The cameras are HDR, so the sample counts of the half-float format decide whether this test
    // can run.
    const auto caps = s.world().res<engine::render::RenderCaps>()->caps.samples(gpu::Format::RGBA16F);
    if (std::find(caps.begin(), caps.end(), 4u) == caps.end()) QUARNEL_GPU_LACKS("4-sample targets");
    const engine::Entity cam = s.camera(0, true, 4);
    s.divert_quad();
    auto px = s.shoot(0);
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[0], 128, 2);
    auto& rw = s.render_world();
    EXPECT_EQ(rw.res<gx::GxPipelines>()->samples, 4u);
    // A copy, so that it can be compared with the set that takes its place below.
    const auto four = rw.res<gx::GxPipelines>()->pipelines;
    s.world().get_mut<engine::Camera>(cam)->msaa = 1;
    px = s.shoot(0);
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[0], 128, 2);
    EXPECT_EQ(rw.res<gx::GxPipelines>()->samples, 1u);
    // A pipeline is built for one sample count, so the old set cannot serve the changed view and
    // must be replaced.
    EXPECT_NE(rw.res<gx::GxPipelines>()->pipelines, four);
}

TEST(StaticGxRenderSide, SamplersFollowTheFilterSetting) {
    struct Case {
        uint32_t anisotropy;
        bool trilinear;
        bool mip_linear;
        uint16_t aniso;
    };
    // Anisotropy is held between 1 and 16: 0 becomes 1 and 64 becomes 16. Mips are filtered
    // linearly with trilinear on, but also at anisotropy 8 with it off.
    for (const Case& c : {Case{0, false, false, 1}, Case{1, true, true, 1}, Case{8, false, true, 8}, Case{8, true, true, 8},
                         Case{64, false, true, 16}}) {
        SCOPED_TRACE(testing::Message() << c.anisotropy << " " << c.trilinear);
        const auto [repeat, clamp] = gx::gx_sampler_descs({c.anisotropy, c.trilinear});
        // The two samplers agree on all of this and differ only in how they address u and v.
        for (const auto& d : {repeat, clamp}) {
            EXPECT_EQ(d.mip_linear, c.mip_linear);
            EXPECT_EQ(d.aniso, c.aniso);
            EXPECT_TRUE(d.mag_linear && d.min_linear);
            EXPECT_EQ(d.w, gpu::SamplerDesc::Clamp);
            EXPECT_EQ(d.lod_max, 32.0f);
        }
        EXPECT_EQ(repeat.u, gpu::SamplerDesc::Repeat);
        EXPECT_EQ(repeat.v, gpu::SamplerDesc::Repeat);
        EXPECT_EQ(clamp.u, gpu::SamplerDesc::Clamp);
        EXPECT_EQ(clamp.v, gpu::SamplerDesc::Clamp);
    }
}

TEST(StaticGxRenderSide, DrawListPutsWmoCellsFirstAndSkipsWhatIsMissing) {
    // Bare handles without a world behind them; draw_list uses them just as keys.
    const engine::Entity w1{1, 0}, w2{2, 0}, p1{3, 0}, gone{4, 0};
    gx::GxWorld world;
    auto draw = std::make_shared<gx::GxCellDraw>();
    world.grid_draws[{1, 1}] = draw;
    world.grid_draws[{5, 5}] = draw;  // published but not assembled
    world.wmo_draws[w1] = world.wmo_draws[w2] = draw;
    world.prop_draws[p1] = draw;
    gx::GxSel sel_a, sel_b;
    sel_a.visible_groups = {1};
    sel_b.visible_groups = {0, 1};
    // Deliberately neither in id order nor complete: the WMO part of the list has to follow this
    // order, and `gone` has no published draw.
    world.wmo_sels = {{w2, sel_a}, {gone, sel_a}, {w1, sel_b}};
    gx::GxPropVis prop{p1, {1, 0}, {}};
    world.doodad_vis = {gx::GxGridVis{{5, 5}}, gx::GxGridVis{{1, 1}}, prop};
    gx::GxGpuCache cache;
    // Indexing alone creates the empty cache entry that counts as assembled.
    cache.grid[{1, 1}];
    cache.wmo[w1];
    cache.wmo[w2];
    cache.wmo[gone];  // assembled once, no longer published
    cache.prop[p1];
    // Only the grid cell's mesh is uploaded yet.
    const engine::AssetId<engine::Mesh> uploaded_id{7, 1};
    cache.grid[{1, 1}].mesh_id = uploaded_id;
    // This id is absent from `meshes`, so the prop stands for a cell whose upload is still to
    // come.
    cache.prop[p1].mesh_id = engine::AssetId<engine::Mesh>{8, 1};
    engine::render::RenderAssets meshes;
    meshes.meshes[uploaded_id];
    const auto list = gx::draw_list(world, cache, &meshes);
    // w2, w1, grid cell {1, 1} and p1 remain. `gone` drops out for want of a published draw, {5,
    // 5} for want of a cache entry.
    ASSERT_EQ(list.size(), 4u);
    // Entries point into the cache, so a list must not outlive the cache it was made from.
    EXPECT_EQ(list[0].cell, &cache.wmo[w2]);
    EXPECT_EQ(*list[0].visible_groups, sel_a.visible_groups);
    EXPECT_EQ(list[1].cell, &cache.wmo[w1]);
    const gx::GxCellGpu* grid_cell = &cache.grid[gx::CellKey{1, 1}];
    EXPECT_EQ(list[2].cell, grid_cell);
    // A grid cell has no groups to choose from; null makes run_visible accept each of its runs.
    EXPECT_EQ(list[2].visible_groups, nullptr);
    EXPECT_EQ(list[2].mesh, meshes.mesh(uploaded_id));
    EXPECT_EQ(list[3].cell, &cache.prop[p1]);
    // A missing mesh does not remove the entry, so whoever walks the list has to check for null.
    EXPECT_EQ(list[3].mesh, nullptr);
    EXPECT_EQ(*list[3].visible_groups, prop.visible_groups);

    gx::GxRun grouped;
    grouped.group = 1;
    const gx::GxRun ungrouped;
    // Group 1 is the second element: set in `shown`, clear in `hidden`, and past the end of
    // `short_list`, which counts as not visible.
    const std::vector<uint8_t> shown{0, 1}, hidden{1, 0}, short_list{1};
    EXPECT_TRUE(gx::run_visible(grouped, &shown));
    EXPECT_FALSE(gx::run_visible(grouped, &hidden));
    EXPECT_FALSE(gx::run_visible(grouped, &short_list));
    EXPECT_TRUE(gx::run_visible(grouped, nullptr));
    // A run without a group is drawn whatever the list says.
    EXPECT_TRUE(gx::run_visible(ungrouped, &hidden));
}
