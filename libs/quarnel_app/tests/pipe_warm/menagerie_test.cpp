// The warm-up catalogue: which views get which rigs, with and without the optional neighbours
// (a portrait booth, the warm booth and tile cameras, the fallback cube, world lane materials).
#include "quarnel_app/pipe_warm/menagerie.hpp"

#include <map>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/entities/catalogs.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"

namespace quarnel_app::pipe_warm {
namespace menagerie_testing {

namespace mm = quarnel_world::model_mat;

// A fresh world with one world camera and no optional views; tests fill in views or stores before
// calling spawn(). Member order matters: the camera is spawned from w and views copies its entity,
// so w must come first and world before views.
struct Menagerie {
    engine::World w;
    engine::Entity world = w.spawn(engine::Camera3d{});
    MenagerieViews views{world, std::nullopt, std::nullopt, std::nullopt};
    mm::ModelMaterials cache;

    // Each call spawns a new camera, so two views on the same layer remain distinct parents for
    // under().
    WarmView view(unsigned layer) { return {w.spawn(engine::Camera3d{}), engine::RenderLayers::only(layer)}; }
    uint64_t spawn() {
        w.init_resource<engine::Assets<engine::Mesh>>();
        return spawn_menagerie(w, views, cache, mm::LightBinding{1});
    }
    // Counts the marker component in the world, independently of the number spawn_menagerie
    // returns, so the two can be checked against each other.
    size_t rigs() { return w.query<engine::Entity, engine::With<WarmRig>>().count(); }
    // Rigs hanging under a camera, and whether each carries the camera's layers.
    size_t under(const WarmView& v, bool* layered = nullptr) {
        size_t n = 0;
        bool all = true;
        // Layers are optional in the query so that a rig lacking them is still counted and turns
        // the layer result false, instead of dropping out unseen.
        for (auto [parent, layers] : w.query<const engine::ChildOf&, engine::Opt<const engine::RenderLayers>, engine::With<WarmRig>>()) {
            if (parent.parent != v.camera) continue;
            ++n;
            all = all && layers && *layers == v.layers;
        }
        // With no matching rigs this reports true, so callers also need to check the count.
        if (layered) *layered = all;
        return n;
    }
    // The empty layers are never looked at, as no result pointer is passed on that a caller could
    // read.
    size_t under_world() { return under(WarmView{world, {}}); }
};

// The model list holds 66 materials; the warm tile camera sees each on the four mesh shapes.
constexpr size_t kModelList = 66;

TEST(Menagerie, TheCountIsTheRigsSpawnedAndEveryViewGetsItsShare) {
    Menagerie bare;
    const uint64_t without = bare.spawn();
    EXPECT_EQ(without, bare.rigs());

    Menagerie full;
    full.views.first_booth = full.view(22);
    // Same layer as the first booth but another camera, so the rigs are told apart by parent
    // alone.
    full.views.warm_booth = full.view(22);
    full.views.warm_tile = full.view(23);
    const uint64_t with = full.spawn();
    EXPECT_EQ(with, full.rigs());
    bool booth_layers = false, warm_layers = false, tile_layers = false;
    const size_t booth = full.under(*full.views.first_booth, &booth_layers);
    EXPECT_GT(booth, 0u);
    EXPECT_EQ(full.under(*full.views.warm_booth, &warm_layers), booth) << "both booths see the same variants";
    // One rig for each pair of material and shape: 4 * 66 = 264.
    EXPECT_EQ(full.under(*full.views.warm_tile, &tile_layers), 4 * kModelList);
    EXPECT_TRUE(booth_layers && warm_layers && tile_layers) << "booth and tile rigs carry their camera's layers";
    EXPECT_EQ(full.under_world(), bare.under_world()) << "the world camera's share does not depend on the booths";
    // Rules out extra rigs outside the three views. If a booth held 100 rigs, the total would have
    // to grow by 2 * 100 + 264 = 464.
    EXPECT_EQ(with, without + 2 * booth + 4 * kModelList);
}

TEST(Menagerie, SkinnedShapesGetNoBoxAndNoLayeringVariants) {
    Menagerie m;
    m.spawn();
    // Both stores are fetched after spawn(), once the handles carried by the rigs can be resolved
    // in them.
    const auto& store = *m.w.res<mm::MaterialStore>();
    const auto& meshes = *m.w.res<engine::Assets<engine::Mesh>>();
    size_t skinned = 0;
    // Only rigs with a ModelMaterial are visited; the box is optional so that its absence can be
    // tested too.
    for (auto [mesh, material, aabb] : m.w.query<const engine::Mesh3d&, const engine::MeshMaterial3d<mm::ModelMaterial>&,
                                                 engine::Opt<const engine::Aabb>, engine::With<WarmRig>>()) {
        const engine::Mesh* shape = meshes.get(mesh.h.id());
        ASSERT_NE(shape, nullptr);
        // Joint indices in the mesh decide what counts as skinned, not anything on the rig entity.
        if (!shape->has(quarnel_assets::model::attr::JOINT_INDEX.id)) {
            EXPECT_NE(aabb, nullptr) << "a static rig is never culled away";
            continue;
        }
        ++skinned;
        EXPECT_EQ(aabb, nullptr);
        const mm::ModelMaterial* mat = store.get(material.h.id());
        ASSERT_NE(mat, nullptr);
        // These biases mark the layering variants. Comparing floats exactly works because all
        // three values are exactly representable.
        for (float bias : {4.0f, 12.0f, 32.0f}) EXPECT_NE(mat->base.depth_bias, bias);
    }
    // Without this the skinned checks could pass by never running.
    EXPECT_GT(skinned, 0u);
}

TEST(Menagerie, OptionalStoresAddTheirRigsOnlyWhenTheyHoldMaterials) {
    Menagerie bare;
    const uint64_t base = bare.spawn();
    // fill is a plain function pointer, so the lambdas cannot capture; more is the number of rigs
    // expected beyond the bare world's.
    struct Case {
        const char* name;
        void (*fill)(engine::World&);
        uint64_t more;
    };
    // The empty store shows that the count follows the materials held, not the presence of the
    // resource.
    const Case cases[] = {
        {"an empty sky store", [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sky::SkyMaterial>>(); }, 0},
        {"one sky material",
         [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sky::SkyMaterial>>().add({}); }, 1},
        {"one star material, on the triangle and the quad",
         [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sun::StarMaterial>>().add({}); }, 2},
        {"the fallback cube's two materials",
         [](engine::World& w) {
             auto& meshes = w.init_resource<engine::Assets<engine::Mesh>>();
             auto& materials = w.init_resource<engine::Assets<engine::StandardMaterial>>();
             // Two meshes and two materials must give two more rigs, not the four of a full cross
             // product.
             w.insert_resource(entities::CubeAssets{meshes.add(engine::Mesh{}), meshes.add(engine::Mesh{}), materials.add({}),
                                                    materials.add({})});
         },
         2},
    };
    // Each case gets its own world, so additions do not carry over, and the store is filled before
    // spawn() reads it.
    for (const Case& c : cases) {
        Menagerie m;
        c.fill(m.w);
        EXPECT_EQ(m.spawn(), base + c.more) << c.name;
    }
}

TEST(Menagerie, FarTwinsAreMadeOnlyForBlendedMaterials) {
    Menagerie m;
    m.spawn();
    std::map<bool, size_t> twins_by_blend;
    const auto& store = *m.w.res<mm::MaterialStore>();
    store.for_each([&](mm::MaterialId, const mm::ModelMaterial& mat) {
        // The flags are held in a float, so they are cast to an integer before testing bit 11, the
        // far twin mark. For example, 2050 is 2048 + 2 and counts, while 2 does not.
        if (uint32_t(mat.ext.clutter_fade.z) & (1u << 11)) ++twins_by_blend[mat.base.alpha == engine::AlphaMode::Blend];
    });
    EXPECT_GT(twins_by_blend[true], 0u);
    // operator[] creates a missing key with zero, so a blend state that was never met reads as 0.
    EXPECT_EQ(twins_by_blend[false], 0u);
}

}  // namespace menagerie_testing
}  // namespace quarnel_app::pipe_warm
