// Liquid surfaces: the material key and parameter table, frame dropping, surface meshes and
// colliders (with index validation), and which material each spawn path takes.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/liquid/liquid.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/surface.hpp"

namespace {

using namespace quarnel_world::liquid;
using quarnel_formats::BlpMipChain;

// Builds a full mip chain, four bytes per pixel, with each byte set to `shade` so that a test can
// tell frames apart.
BlpMipChain frame(uint32_t w, uint32_t h, uint8_t shade = 100) {
    BlpMipChain c;
    c.width = w;
    c.height = h;
    for (uint32_t s = 0;; ++s) {
        // The loop ends only at the 1 × 1 level: a 4 × 4 frame gets levels of 64, 16 and 4 bytes.
        const auto [lw, lh] = c.mip_size(s);
        c.levels.emplace_back(size_t(lw) * lh * 4, shade);
        if (lw == 1 && lh == 1) break;
    }
    return c;
}

// Materials refer to their frame images by handle, so a test needs both stores to follow a
// material to its image.
struct Stores {
    engine::Assets<engine::Image> images;
    engine::Assets<LiquidMaterial> materials;
};

TEST(LiquidAssets, KeysParametersAndMissingFrames) {
    engine::env::ScopedEnv env({});
    Stores s;
    // Every frame of every kind but still water's frame 7 and all of slime.
    const auto assets = build_liquid_assets(
        [](const std::string& path) -> std::optional<BlpMipChain> {
            // A single missing file only shortens the animation, here from 30 frames to 29. A kind
            // with no file at all gets no material.
            if (path == "XTextures\\river\\lake_a.7.blp" || path.starts_with("XTextures\\slime\\")) return std::nullopt;
            return frame(4, 4);
        },
        s.images, s.materials);
    EXPECT_EQ(assets.entries.size(), 3u * 3 + 2 * 3) << "water kinds one variant per path, magma two, slime none";
    EXPECT_FALSE(assets.material(LiquidKind::Slime, LiquidPath::Terrain, false));
    EXPECT_FALSE(assets.material(LiquidKind::Still, LiquidPath::Terrain, true)) << "water has no scroll variant";
    struct Case {
        LiquidKind kind;
        LiquidPath path;
        bool scroll;
        // In `anim`, y is the number of frames kept, z is 1 for the scroll variant and w is 1
        // while the clock runs.
        glm::vec4 kind_row, anim;
        engine::AlphaMode alpha;
        float bias;
    };
    const Case cases[] = {
        {LiquidKind::Still, LiquidPath::Terrain, false, {0, 0, 0, 6}, {0, 29, 0, 1}, engine::AlphaMode::Blend, -20000},
        {LiquidKind::Rapids, LiquidPath::WmoExterior, false, {0, 0, 0, 6}, {0, 16, 0, 1}, engine::AlphaMode::Blend, -20000},
        {LiquidKind::Ocean, LiquidPath::WmoInterior, false, {0, 1, 1, 6}, {0, 30, 0, 1}, engine::AlphaMode::Blend, -20000},
        {LiquidKind::Magma, LiquidPath::WmoInterior, true, {1, 0, 1, 6}, {0, 30, 1, 1}, engine::AlphaMode::Opaque, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto h = assets.material(c.kind, c.path, c.scroll);
        // The lookup returns an empty optional for a combination that was not built, so it is
        // checked before the handle is followed.
        ASSERT_TRUE(h);
        const LiquidMaterial* m = s.materials.get(h->id());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ext.kind, c.kind_row);
        EXPECT_EQ(m->ext.path, glm::vec4(float(uint8_t(c.path)), 0, 0, 0));
        EXPECT_EQ(m->ext.anim, c.anim);
        EXPECT_EQ(m->base.alpha, c.alpha);
        EXPECT_EQ(m->base.depth_bias, c.bias);
        EXPECT_TRUE(m->base.unlit && m->base.double_sided && !m->base.cull_back && m->base.fog);
        // Each frame is one layer of a single image, so the layer count has to match the frame
        // count given to the material in anim.y.
        EXPECT_EQ(s.images.get(m->ext.frames.id())->desc.layers, uint32_t(c.anim.y));
    }
    // This has to be in force before the second build, because the clock flag is written into the
    // materials as they are built.
    engine::env::ScopedEnv capture({{"QUARNEL_CAPTURE", ""}});
    Stores t;
    const auto frozen = build_liquid_assets([](const std::string&) { return std::optional<BlpMipChain>(frame(4, 4)); }, t.images, t.materials);
    // With slime's files present, three water kinds give 3 * 3 = 9 entries and the two scrolling
    // kinds 2 * 2 * 3 = 12.
    EXPECT_EQ(frozen.entries.size(), 21u);
    for (const auto& [key, h] : frozen.entries) EXPECT_EQ(t.materials.get(h.id())->ext.anim.w, 0.0f) << "capture runs stop the clock";
}

TEST(LiquidAssets, FramesMustBeSquareAndOfTheFirstSize) {
    std::vector<std::optional<BlpMipChain>> in;
    in.push_back(frame(8, 4));  // not square: dropped, sets nothing
    in.push_back(std::nullopt);
    in.push_back(frame(4, 4, 1));
    in.push_back(frame(8, 8));  // another size than the first kept
    in.push_back(frame(4, 4, 2));
    // Frames keep their order and the gaps close up. The shades 1 and 2 show which two survived:
    // had the first entry set the size, neither 4 × 4 frame would have fitted.
    const auto kept = keep_frames(std::move(in));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].levels[0][0], 1);
    EXPECT_EQ(kept[1].levels[0][0], 2);
}

// One wet cell of four vertices at z 1. The indices are taken as given, so that a test can pass
// broken ones; `nibble` becomes the raw type that the spawn code reads.
LiquidMesh mesh(std::vector<uint32_t> indices, LiquidKind kind = LiquidKind::Still, uint8_t nibble = 0) {
    LiquidMesh m;
    m.width = m.height = 2;
    m.positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    m.uvs = {{0, 0}, {1, 0}};  // shorter than the positions: the rest read as 0
    m.depths = {0.5f, 0.5f, 0.5f, 0.5f};
    m.cells = {1};
    m.indices = std::move(indices);
    m.kind = kind;
    m.raw_type = nibble;
    return m;
}

TEST(LiquidMeshes, IndicesAreCheckedBeforeTheGpuOrTheColliderSeeThem) {
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        size_t triangles;
    };
    // Indices are taken in threes and a remainder is ignored: seven make two triangles and leave
    // one index over. With four vertices the valid indices are 0 to 3, and one bad index costs its
    // own triangle only.
    const Case cases[] = {
        {"two indices: nothing", {0, 1}, 0},
        {"seven indices: two triangles", {0, 1, 2, 1, 3, 2, 0}, 2},
        {"a triangle naming a vertex past the list is dropped", {0, 1, 2, 1, 3, 4000000000u}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LiquidMesh m = mesh(c.indices);
        EXPECT_EQ(valid_triangles(m).size(), c.triangles);
        // The render mesh is built even when no triangle is left and then has no indices, while
        // the collider is absent in that case. Both must agree with valid_triangles, or the drawn
        // surface and the one that is hit would differ.
        const engine::Mesh em = liquid_engine_mesh(m, std::nullopt);
        EXPECT_EQ(em.indices().size(), c.triangles * 3);
        for (uint32_t i : em.indices()) EXPECT_LT(i, 4u);
        const auto collider = liquid_collider(m);
        EXPECT_EQ(collider.has_value(), c.triangles > 0);
        if (collider) {
            EXPECT_EQ(collider->triangle_count(), c.triangles);
        }
    }
    // The colour attribute exists only when a tint is given.
    const engine::Mesh tinted = liquid_engine_mesh(mesh({0, 1, 2}), std::array<float, 3>{0.5f, 0.25f, 1});
    EXPECT_TRUE(tinted.has(engine::mesh_attr::COLOR.id));
    EXPECT_FALSE(liquid_engine_mesh(mesh({0, 1, 2}), std::nullopt).has(engine::mesh_attr::COLOR.id));
}

TEST(LiquidSpawn, EachPathTakesItsMaterialAndTint) {
    engine::env::ScopedEnv env({});
    Stores s;
    const auto assets = build_liquid_assets([](const std::string&) { return std::optional<BlpMipChain>(frame(4, 4)); }, s.images, s.materials);
    engine::World w;
    engine::Assets<engine::Mesh> meshes;
    std::vector<engine::Entity> spawned;
    {
        // Commands are queued, so the entities have no components to read until the flush after
        // this block.
        engine::Commands cmd = w.commands();
        const LiquidMesh terrain[] = {mesh({0, 1, 2}, LiquidKind::Magma), mesh({0, 1, 2}, LiquidKind::Still)};
        spawn_liquids(cmd, terrain, &assets, meshes, spawned);
        // A mesh's material number indexes this list. Number 3 is the last entry; number 4 is past
        // the end, and that pool is still spawned but without a tint.
        const std::array<float, 3> colours[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.1f, 0.2f, 0.3f}};
        // Raw type 7 asks for the scroll variant, which slime has. The ocean mesh further down
        // asks for it with 6, finds no such material and is skipped, while the pools with 0 take
        // the plain one.
        LiquidMesh slime = mesh({0, 1, 2}, LiquidKind::Slime, 7);
        spawn_wmo_liquids(cmd, &slime, &assets, meshes, engine::Transform{}, true, WmoPool{}, colours, spawned);
        LiquidMesh pool3 = mesh({0, 1, 2}, LiquidKind::Still);
        pool3.material = 3;
        spawn_wmo_liquids(cmd, &pool3, &assets, meshes, engine::Transform{}, true, WmoPool{}, colours, spawned);
        LiquidMesh pool4 = pool3;
        pool4.material = 4;
        spawn_wmo_liquids(cmd, &pool4, &assets, meshes, engine::Transform{}, true, WmoPool{}, colours, spawned);
        LiquidMesh ocean_scroll = mesh({0, 1, 2}, LiquidKind::Ocean, 6);
        spawn_wmo_liquids(cmd, &ocean_scroll, &assets, meshes, engine::Transform{}, false, WmoPool{}, colours, spawned);
    }
    w.flush();
    // Entities are listed in spawn order: magma, still water, slime, then the pools with materials
    // 3 and 4. The indices below rely on it.
    ASSERT_EQ(spawned.size(), 5u) << "water asking for the scroll variant spawns nothing";
    auto material_of = [&](engine::Entity e) { return w.get<engine::MeshMaterial3d<LiquidMaterial>>(e)->h.id(); };
    EXPECT_EQ(material_of(spawned[0]), assets.material(LiquidKind::Magma, LiquidPath::Terrain, false)->id());
    EXPECT_EQ(material_of(spawned[2]), assets.material(LiquidKind::Slime, LiquidPath::WmoInterior, true)->id());
    // Among the terrain surfaces the water gets a foam patch and the magma does not.
    EXPECT_FALSE(w.has<FoamPatch>(spawned[0]));
    EXPECT_TRUE(w.has<FoamPatch>(spawned[1]));
    EXPECT_TRUE(w.has<WaterChunkInfo>(spawned[1]));
    EXPECT_EQ(w.get<LiquidSoundSource>(spawned[2])->nibble, 7);
    EXPECT_TRUE(w.has<engine::MeshTag>(spawned[2]));
    EXPECT_TRUE(meshes.get(w.get<engine::Mesh3d>(spawned[3])->h.id())->has(engine::mesh_attr::COLOR.id)) << "material 3 of 4 colours";
    EXPECT_FALSE(meshes.get(w.get<engine::Mesh3d>(spawned[4])->h.id())->has(engine::mesh_attr::COLOR.id)) << "material 4: none";
}

}  // namespace

namespace {

TEST(LiquidSurfaces, NoLiquidHidesEverySurfaceEachFrameWhileQueriesGoOn) {
    engine::env::ScopedEnv env({{"QUARNEL_NO_LIQUID", "1"}});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugin(LiquidPlugin{});
    auto& w = app.world();
    std::vector<glm::vec3> v{{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}};
    // The surface starts out Visible, so finding it Hidden after the update shows that the plugin
    // changed it. The index works from the WaterChunkInfo, which hiding leaves in place.
    const auto e = w.spawn(LiquidSurface{}, engine::Visibility::Visible,
                           WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 2, 2, v, {true}));
    app.update();
    EXPECT_EQ(*w.get<engine::Visibility>(e), engine::Visibility::Hidden);
    EXPECT_EQ(w.res<WaterIndex>()->over(5, 5), std::vector<engine::Entity>{e}) << "the index still holds it";
    *w.get_mut<engine::Visibility>(e) = engine::Visibility::Visible;
    // Making the surface visible again stands in for other code that sets visibility. Hiding only
    // once, at spawn, would fail here.
    app.update();
    EXPECT_EQ(*w.get<engine::Visibility>(e), engine::Visibility::Hidden) << "hidden again the next frame";
}

}  // namespace
