// Ground clutter: the settings, the shade and normal of a placement, the merge of a group into one
// mesh, scattering over a fixture chunk, the horizon, and the nearest-first build of at most eight
// chunks a frame (a chunk whose models all fail stops taking a slot), and the materials it takes
// from the world's one cache; the built meshes are drawn under their chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/check_visibility.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/world_art.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_formats/models/loading.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_world::terrain;
namespace inst = quarnel_fixtures::installation;
using quarnel_formats::ground_effects::GroundDoodadPlacement;

TEST(Clutter, FrillDensityAndHorizon) {
    ClutterConfig c;
    struct Case {
        float x, density;
    };
    for (const auto& k : {Case{16, 1}, Case{256, 16}, Case{0, 1.0f / 16}, Case{1000, 16}}) {
        EXPECT_TRUE(c.set_frill_density(k.x));
        EXPECT_EQ(c.density, k.density) << k.x;
    }
    EXPECT_FALSE(c.set_frill_density(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(c.density, 16.0f);  // a NaN leaves it

    EXPECT_FLOAT_EQ(horizon_factor(nullptr), 1.1589417f);
    const auto [build, release] = clutter_radii(horizon_factor(nullptr), 70.0f);
    EXPECT_NEAR(build, 89.125923f, 1e-4f);
    EXPECT_NEAR(release, 95.125923f, 1e-4f);
    engine::Projection p;
    std::get<engine::Perspective>(p.p) = {float(std::numbers::pi / 2), 2.0f, 0.1f, 100};
    EXPECT_FLOAT_EQ(horizon_factor(&p), std::sqrt(6.0f));  // t = 1: √(1 + 1 + 4)
}

TEST(Clutter, MergedVertexIsPlacedTurnedAndScaled) {
    ShadedPlacement p{{"m", {100, 200, 30}, float(std::numbers::pi / 2), 2.0f}};
    const glm::vec3 v = clutter_vertex(p, {1, 0, 0});
    // E(s·p) = (0, 0, -2), turned a quarter about +Y to (-2, 0, 0), then moved to E(P).
    EXPECT_NEAR(v.x, -202.0f, 1e-4f);
    EXPECT_NEAR(v.y, 30.0f, 1e-4f);
    EXPECT_NEAR(v.z, -100.0f, 1e-4f);
}

quarnel_formats::terrain::ChunkMesh fixture_chunk(size_t index) {
    for (const auto& a : inst::archives())
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(inst::kFirstTile, inst::kFirstTile))
                return quarnel_formats::terrain::adt_to_tile_mesh(f.data)->chunks.at(index);
    return {};
}

TEST(Clutter, ShadeAndNormalFromTheChunk) {
    auto chunk = fixture_chunk(17);
    const auto corner = chunk.positions[0];
    chunk.shadow = std::vector<uint8_t>(4096, 0);
    (*chunk.shadow)[1 * 64 + 2] = 0xFF;  // the texel a little in from the corner
    const float texel = 533.3333f / 16 / 64;
    auto at = [&](float du, float dv) {
        return shade_placement(chunk, {"m", {corner[0] - du * texel, corner[1] - dv * texel, 0}, 0, 1});
    };
    EXPECT_EQ(at(1.5f, 2.5f).shade, kShadowedShade);
    EXPECT_EQ(at(5.5f, 5.5f).shade, 1.0f);
    EXPECT_EQ(at(-3.0f, 2.5f).shade, 1.0f);  // outside its own chunk
    const auto& n = chunk.normals[0];
    const auto sp = at(0.1f, 0.1f);
    EXPECT_EQ(sp.normal, glm::vec3(-n[1], n[2], -n[0]));
}

TEST(Clutter, ScatterGroupsPerModelOverTheFixtureChunks) {
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    catalog.effects[1].slots[0] = "Testland\\Grass.mdx";
    catalog.effects[1].density = 4;
    std::vector<quarnel_formats::terrain::ChunkMesh> chunks{fixture_chunk(0), fixture_chunk(1)};
    engine::World w;
    std::vector<engine::Entity> out;
    scatter_tile_clutter(w, chunks, inst::kFirstTile, inst::kFirstTile, catalog, 2.0f, out);
    ASSERT_EQ(out.size(), 2u);
    const auto* c = w.get<ClutterChunk>(out[0]);
    ASSERT_EQ(c->groups.size(), 1u);
    EXPECT_EQ(c->groups[0].first, "Testland\\Grass.mdx");
    EXPECT_FALSE(c->groups[0].second.empty());
    float top = -1e9f;
    for (const auto& v : chunks[0].positions) top = std::max(top, v[2]);
    EXPECT_FLOAT_EQ(c->max.y, top + 3.0f);
    out.clear();
    scatter_tile_clutter(w, chunks, inst::kFirstTile, inst::kFirstTile, catalog, 0.0f, out);
    EXPECT_TRUE(out.empty());
}

// A scattered chunk's built meshes hang under it and are drawn: they inherit visibility from the
// chunk, a camera above the ground sees them, the exterior cull leaves them alone while the camera
// is indoors (they are not among the scenery it hides), and despawning the chunk takes them along.
TEST(Clutter, BuiltMeshesUnderAScatteredChunkAreSeen) {
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    catalog.effects[1].slots[0] = "Testland\\Grass.mdx";
    catalog.effects[1].density = 4;
    const std::vector<quarnel_formats::terrain::ChunkMesh> chunks{fixture_chunk(0)};
    engine::World w;
    engine::install_hierarchy_hooks(w);
    w.insert_resource(quarnel_assets::WorldAssets{});
    w.init_resource<ClutterGeometry>();
    w.init_resource<engine::Assets<engine::Mesh>>();
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    const auto target = images.add(engine::Image::render_target(64, 64));
    w.insert_resource(ClutterConfig{});
    quarnel_m2::models::types::RenderSubmesh card;
    card.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    card.indices = {0, 1, 2};
    w.res_mut<ClutterGeometry>()->cache.insert(
        "Testland\\Grass.mdx", std::make_shared<const std::vector<quarnel_m2::models::types::RenderSubmesh>>(1, card));
    std::vector<engine::Entity> out;
    scatter_tile_clutter(w, chunks, inst::kFirstTile, inst::kFirstTile, catalog, 2.0f, out);
    ASSERT_EQ(out.size(), 1u);
    const auto* c = w.get<ClutterChunk>(out[0]);
    const glm::vec3 middle = (c->min + c->max) * 0.5f;
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    const auto eye = engine::Transform::looking_at(middle + glm::vec3(0, 20, 0), middle, {0, 0, -1});
    w.spawn(quarnel_world::view::WorldCamera{}, cam, engine::Projection{}, eye, engine::GlobalTransform::from(eye));

    stream_chunk_clutter(w);
    const auto built = w.get<ClutterChunk>(out[0])->built;
    ASSERT_FALSE(built.empty());
    engine::propagate_visibility(w);
    engine::check_visibility(w);
    for (auto b : built) {
        EXPECT_EQ(w.get<engine::ChildOf>(b)->parent, out[0]);
        EXPECT_TRUE(w.get<engine::InheritedVisibility>(b)->v);
        EXPECT_TRUE(w.get<engine::ViewVisibility>(b)->v);
    }
    // Indoors with no window onto it: the cull hides every bounded piece of scenery, and the grass
    // is none of them.
    w.init_resource<quarnel_world::wmo_portal::exterior_cull::ExteriorCullVerdict>();
    w.insert_resource(quarnel_world::wmo_portal::ExteriorWindows{std::vector<quarnel_world::wmo_portal::NdcRect>{}});
    const auto cull = w.register_system("exterior cull", &quarnel_world::wmo_portal::exterior_cull::apply_exterior_cull);
    ASSERT_TRUE(w.run_system(cull).has_value());
    EXPECT_EQ(w.res<quarnel_world::wmo_portal::exterior_cull::ExteriorCullVerdict>()->scenery, 0u);
    for (auto b : built) {
        EXPECT_FALSE(w.get<quarnel_world::wmo_portal::exterior_cull::ExteriorScene>(b));
        EXPECT_EQ(*w.get<engine::Visibility>(b), engine::Visibility::Inherited);
    }
    engine::despawn_recursive(w, out[0]);
    for (auto b : built) EXPECT_FALSE(w.alive(b));
}

struct Horizon : ::testing::Test {
    engine::World w;
    void SetUp() override {
        w.insert_resource(quarnel_assets::WorldAssets{});
        w.init_resource<ClutterGeometry>();
        w.init_resource<engine::Assets<engine::Mesh>>();
        w.insert_resource(ClutterConfig{});
        w.spawn(quarnel_world::view::WorldCamera{}, engine::GlobalTransform{});
        quarnel_m2::models::types::RenderSubmesh quad;
        quad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        quad.uvs = {{0, 0}, {1, 0}, {0, 1}};
        quad.indices = {0, 1, 2};
        auto& cache = w.res_mut<ClutterGeometry>()->cache;
        cache.insert("grass", std::make_shared<const std::vector<quarnel_m2::models::types::RenderSubmesh>>(1, quad));
        cache.insert("broken", std::make_shared<const std::vector<quarnel_m2::models::types::RenderSubmesh>>());
    }
    // A chunk whose box starts `d` yards out along engine +X.
    engine::Entity chunk_at(float d, const std::string& model = "grass") {
        ClutterChunk c;
        c.groups.push_back({model, {ShadedPlacement{{model, {0, -d, 0}, 0, 1}}}});
        c.min = {d, -1, -1};
        c.max = {d + 2, 1, 1};
        return w.spawn(std::move(c));
    }
    std::vector<size_t> built_per_frame(int frames) {
        std::vector<size_t> out;
        size_t before = 0;
        for (int i = 0; i < frames; ++i) {
            stream_chunk_clutter(w);
            size_t now = 0;
            for (auto [c] : w.query<const ClutterChunk&>()) now += c.built.empty() ? 0 : 1;
            out.push_back(now - before);
            before = now;
        }
        return out;
    }
};

// Clutter cards take the world's model material: the 0.75 fade ramp, one cache that a map change
// empties, and a texture that failed once is asked for again on the next build.
TEST(Clutter, MaterialsComeFromTheWorldCacheWithItsRampAndMapClear) {
    const auto grass_blp = quarnel_fixtures::BlpWriter::raw_bgra(8, 8, false).bytes();
    quarnel_fixtures::MemoryChain mc({{"world\\grass.blp", grass_blp}});
    engine::App app;
    app.add_plugin(WorldArtPlugin{});
    auto& w = app.world();
    w.insert_resource(quarnel_assets::WorldAssets(mc.shared()));
    w.init_resource<ClutterGeometry>();
    w.init_resource<engine::Assets<engine::Mesh>>();
    w.init_resource<engine::Assets<engine::Image>>();
    w.init_resource<quarnel_assets::world_assets::ModelMaterials>();
    w.insert_resource(ClutterConfig{});
    w.spawn(quarnel_world::view::WorldCamera{}, engine::GlobalTransform{});
    app.update();
    auto card = [](std::string texture) {
        quarnel_m2::models::types::RenderSubmesh s;
        s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        s.indices = {0, 1, 2};
        s.texture = std::move(texture);
        return std::make_shared<const std::vector<quarnel_m2::models::types::RenderSubmesh>>(1, s);
    };
    auto& geometry = w.res_mut<ClutterGeometry>()->cache;
    geometry.insert("grass", card("World\\Grass.blp"));
    geometry.insert("weed", card("World\\Weed.blp"));  // not in the archives yet
    ClutterChunk c;
    for (const char* model : {"grass", "weed"}) c.groups.push_back({model, {ShadedPlacement{{model, {0, -10, 0}, 0, 1}}}});
    c.min = {10, -1, -1};
    c.max = {12, 1, 1};
    const auto chunk = w.spawn(std::move(c));

    const auto material = [&](size_t i) {
        const auto* m = w.get<engine::MeshMaterial3d<quarnel_assets::world_assets::ModelMaterial>>(
            w.get<ClutterChunk>(chunk)->built.at(i));
        return w.res<quarnel_assets::world_assets::ModelMaterials>()->get(m->h.id());
    };
    stream_chunk_clutter(w);
    ASSERT_EQ(w.get<ClutterChunk>(chunk)->built.size(), 2u);
    EXPECT_EQ(w.res<quarnel_assets::WorldAssets>()->materials.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto* m = material(i);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ext.clutter_fade, glm::vec4(52.5f, 70.0f, 0.0f, 1.0f));
    }
    EXPECT_TRUE(material(0)->base.base_color_texture);
    EXPECT_EQ(material(0)->base.alpha, engine::AlphaMode::Mask);
    EXPECT_TRUE(material(0)->base.double_sided);
    EXPECT_FALSE(material(1)->base.base_color_texture) << "the untextured material stands in";

    // The missing texture turns up: the next build of the chunk finds it.
    mc.archive("patch.MPQ", {{"world\\weed.blp", grass_blp}});
    w.res_mut<quarnel_assets::WorldAssets>()->chain = mc.shared();
    for (auto b : w.get<ClutterChunk>(chunk)->built) w.despawn(b);
    w.get_mut<ClutterChunk>(chunk)->built.clear();
    stream_chunk_clutter(w);
    ASSERT_EQ(w.get<ClutterChunk>(chunk)->built.size(), 2u);
    EXPECT_TRUE(material(1)->base.base_color_texture);

    w.write(MapChange{});
    app.update();
    EXPECT_EQ(w.res<quarnel_assets::WorldAssets>()->materials.size(), 0u);
}

TEST_F(Horizon, BuildsEightAFrameNearestFirstAndReleasesBeyondTheGap) {
    std::vector<engine::Entity> chunks;
    for (int i = 0; i < 20; ++i) chunks.push_back(chunk_at(70.0f - float(i) * 3));
    EXPECT_EQ(built_per_frame(4), (std::vector<size_t>{8, 8, 4, 0}));
    // The first frame took the nearest eight (the last spawned).
    EXPECT_FALSE(w.get<ClutterChunk>(chunks[19])->built.empty());
    // A built chunk at 93 yd stays (inside the 95.1 release radius); an unbuilt one there waits.
    const auto far_built = chunks[0];
    auto* c = w.get_mut<ClutterChunk>(far_built);
    c->min.x = 93;
    c->max.x = 95;
    const auto far_new = chunk_at(93);
    stream_chunk_clutter(w);
    EXPECT_FALSE(w.get<ClutterChunk>(far_built)->built.empty());
    EXPECT_TRUE(w.get<ClutterChunk>(far_new)->built.empty());
    c = w.get_mut<ClutterChunk>(far_built);
    c->min.x = 96;
    c->max.x = 98;
    const auto part = w.get<ClutterChunk>(far_built)->built[0];
    stream_chunk_clutter(w);
    EXPECT_TRUE(w.get<ClutterChunk>(far_built)->built.empty());
    EXPECT_FALSE(w.alive(part));
}

// A chunk whose models all failed stops taking a build slot while their empty entries live; once
// an entry is gone (a map change empties the cache) or holds geometry, the chunk is built again.
TEST_F(Horizon, ChunkWhoseModelsAllFailWaitsWhileItsEmptyEntriesLive) {
    const auto broken = chunk_at(1, "broken");
    for (int i = 0; i < 15; ++i) chunk_at(10.0f + float(i));
    EXPECT_EQ(built_per_frame(3), (std::vector<size_t>{7, 8, 0}));
    EXPECT_TRUE(w.get<ClutterChunk>(broken)->built_empty);

    auto& cache = w.res_mut<ClutterGeometry>()->cache;
    const auto grass = cache.fetch("grass");
    ASSERT_TRUE(grass);
    cache.clear();
    stream_chunk_clutter(w);
    EXPECT_TRUE(cache.contains("broken")) << "asked for again once its entry was gone";
    EXPECT_TRUE(w.get<ClutterChunk>(broken)->built.empty());

    cache.insert("broken", *grass);  // the model reads now
    stream_chunk_clutter(w);
    EXPECT_EQ(w.get<ClutterChunk>(broken)->built.size(), 1u);
    EXPECT_FALSE(w.get<ClutterChunk>(broken)->built_empty);
}

TEST_F(Horizon, CutoutChangeDropsEveryBuiltMeshOnce) {
    for (int i = 0; i < 3; ++i) chunk_at(10.0f + float(i));
    remesh_on_cutout_change(w);  // the first frame only remembers
    stream_chunk_clutter(w);
    w.res_mut<ClutterConfig>()->alpha = 0.25f;
    remesh_on_cutout_change(w);
    for (auto [c] : w.query<const ClutterChunk&>()) EXPECT_TRUE(c.built.empty());
    stream_chunk_clutter(w);
    remesh_on_cutout_change(w);  // the same value again: nothing dropped
    size_t built = 0;
    for (auto [c] : w.query<const ClutterChunk&>()) built += c.built.size();
    EXPECT_EQ(built, 3u);
}

}  // namespace

namespace {

TEST(Clutter, InstallationGrassModelLoadsFromTheDetailFolder) {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (const auto& a : inst::archives())
        for (const auto& f : a.files)
            if (f.name == inst::kGrassModel) files.emplace_back(f.name, f.data);
    quarnel_fixtures::MemoryChain chain(files);
    auto subs = quarnel_formats::models::load_m2_mesh(chain.chain(), "World\\NoDXT\\Detail\\Grass.m2");
    ASSERT_TRUE(subs) << subs.error().to_string();
    ASSERT_FALSE(subs->empty());
    EXPECT_FALSE(subs->front().positions.empty());
}

}  // namespace
