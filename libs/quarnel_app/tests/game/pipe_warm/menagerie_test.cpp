// The warm-up catalogue: which views get which rigs, with and without the optional neighbours
// (a portrait booth, the warm booth and tile cameras, the fallback cube, world lane materials).
#include "quarnel_app/game/pipe_warm/menagerie.hpp"

#include <map>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"

namespace quarnel_app::pipe_warm {
namespace menagerie_testing {

namespace mm = quarnel_world::model_mat;

// Fixture with its own ECS world, one world camera and the inputs the spawner takes. Members
// initialise in declaration order, so w must come first: world is spawned into it, and views then
// stores that entity. The three optional views start empty, and a test fills them in before
// calling spawn().
struct Menagerie {
    engine::World w;
    engine::Entity world = w.spawn(engine::Camera3d{});
    MenagerieViews views{world, std::nullopt, std::nullopt, std::nullopt};
    mm::ModelMaterials cache;

    // Each call spawns a new camera, so two views on the same layer still have different entities.
    // That is how under() tells the two booths apart although both use layer 22.
    WarmView view(unsigned layer) { return {w.spawn(engine::Camera3d{}), engine::RenderLayers::only(layer)}; }
    // Runs the code under test once and passes on the number it claims to have spawned. Views and
    // optional stores must be in place before this call, since they decide which rigs appear.
    uint64_t spawn() {
        w.init_resource<engine::Assets<engine::Mesh>>();
        return spawn_menagerie(w, views, cache, mm::LightBinding{1});
    }
    // Counts what is really in the world, whatever the parent, so it can be held against the
    // number spawn() returned.
    size_t rigs() { return w.query<engine::Entity, engine::With<WarmRig>>().count(); }
    // Rigs hanging under a camera, and whether each carries the camera's layers.
    size_t under(const WarmView& v, bool* layered = nullptr) {
        // The layer result starts true and is only ever lowered, so a camera with no rigs at all
        // reports true. Callers therefore also check the count: greater than zero for the first
        // booth, an exact number for the others.
        size_t n = 0;
        bool all = true;
        for (auto [parent, layers] : w.query<const engine::ChildOf&, engine::Opt<const engine::RenderLayers>, engine::With<WarmRig>>()) {
            if (parent.parent != v.camera) continue;
            ++n;
            // A rig without a RenderLayers component counts as a failure here, just like one on
            // the wrong layer.
            all = all && layers && *layers == v.layers;
        }
        if (layered) *layered = all;
        return n;
    }
    // The empty layer set is only a filler: without the layered pointer the comparison result is
    // dropped and just the parent decides.
    size_t under_world() { return under(WarmView{world, {}}); }
};

// Puts an empty sweep material store into the world. The store's presence alone is enough to get
// the arena rigs, unlike the sky store, which must hold a material before it adds one.
void add_sweeps(engine::World& w) { w.init_resource<engine::Assets<quarnel_app::skarrow::hud::SweepUiMaterial>>(); }
void add_fills(engine::World& w) { w.init_resource<engine::Assets<quarnel_app::skarrow::fill::FillMaterial>>(); }

// The model list holds 66 materials; the warm tile camera sees each on the four mesh shapes.
constexpr size_t kModelList = 66;

// Spawns the catalogue twice, with only the world camera and with all three optional views, so
// that the difference between the two totals can be explained rig by rig.
TEST(Menagerie, TheCountIsTheRigsSpawnedAndEveryViewGetsItsShare) {
    Menagerie bare;
    const uint64_t without = bare.spawn();
    EXPECT_EQ(without, bare.rigs());

    Menagerie full;
    // Both booths share layer 22 and the tile camera has 23, so a rig that took its layers from
    // the wrong kind of view would show up in the layer checks.
    full.views.first_booth = full.view(22);
    full.views.warm_booth = full.view(22);
    full.views.warm_tile = full.view(23);
    const uint64_t with = full.spawn();
    EXPECT_EQ(with, full.rigs());
    bool booth_layers = false, warm_layers = false, tile_layers = false;
    const size_t booth = full.under(*full.views.first_booth, &booth_layers);
    // Without this, two booths with no rigs at all would pass the equality check that follows.
    EXPECT_GT(booth, 0u);
    EXPECT_EQ(full.under(*full.views.warm_booth, &warm_layers), booth) << "both booths see the same variants";
    // Four shapes times 66 materials makes 264 rigs. A change to the model list has to be matched
    // in kModelList.
    EXPECT_EQ(full.under(*full.views.warm_tile, &tile_layers), 4 * kModelList);
    EXPECT_TRUE(booth_layers && warm_layers && tile_layers) << "booth and tile rigs carry their camera's layers";
    EXPECT_EQ(full.under_world(), bare.under_world()) << "the world camera's share does not depend on the booths";
    // Closes the sum: the bare total, the same share once per booth, and 264 tile rigs. Any rig
    // spawned elsewhere because of the optional views would break the equality.
    EXPECT_EQ(with, without + 2 * booth + 4 * kModelList);
}

// Walks the model rigs and sorts them by mesh: a joint index attribute makes a shape skinned.
// Static shapes must have an Aabb, while skinned ones must have none and must not use one of the
// three layering biases.
TEST(Menagerie, SkinnedShapesGetNoBoxAndNoLayeringVariants) {
    Menagerie m;
    m.spawn();
    const auto& store = *m.w.res<mm::MaterialStore>();
    const auto& meshes = *m.w.res<engine::Assets<engine::Mesh>>();
    size_t skinned = 0;
    for (auto [mesh, material, aabb] : m.w.query<const engine::Mesh3d&, const engine::MeshMaterial3d<mm::ModelMaterial>&,
                                                 engine::Opt<const engine::Aabb>, engine::With<WarmRig>>()) {
        const engine::Mesh* shape = meshes.get(mesh.h.id());
        ASSERT_NE(shape, nullptr);
        // The vertex attribute on the mesh itself decides, so the test needs no marker on the rig
        // to know which rule applies.
        if (!shape->has(quarnel_assets::model::attr::JOINT_INDEX.id)) {
            EXPECT_NE(aabb, nullptr) << "a static rig is never culled away";
            continue;
        }
        ++skinned;
        EXPECT_EQ(aabb, nullptr);
        const mm::ModelMaterial* mat = store.get(material.h.id());
        ASSERT_NE(mat, nullptr);
        // Exact float comparison is fine here, as 4, 12 and 32 are all represented exactly. A
        // skinned rig may still have some other bias.
        for (float bias : {4.0f, 12.0f, 32.0f}) EXPECT_NE(mat->base.depth_bias, bias);
    }
    // Proves that the loop reached the skinned branch; with static shapes only, the checks above
    // would never have run.
    EXPECT_GT(skinned, 0u);
}

// Takes the count of a world without optional stores as the base, then fills a fresh world per
// case and expects exactly base plus the listed surplus.
TEST(Menagerie, OptionalStoresAddTheirRigsOnlyWhenTheyHoldMaterials) {
    Menagerie bare;
    const uint64_t base = bare.spawn();
    // The fill function runs before spawn(), and more is the number of extra rigs it should cause.
    // Plain function pointers suffice because none of the lambdas captures anything.
    struct Case {
        const char* name;
        void (*fill)(engine::World&);
        uint64_t more;
    };
    const Case cases[] = {
        {"an empty sky store", [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sky::SkyMaterial>>(); }, 0},
        {"one sky material",
         [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sky::SkyMaterial>>().add({}); }, 1},
        {"one star material, on the triangle and the quad",
         [](engine::World& w) { w.init_resource<engine::Assets<quarnel_world::sun::StarMaterial>>().add({}); }, 2},
        {"the fallback cube's two materials",
         [](engine::World& w) {
             // Two meshes and two materials are registered, yet the surplus is two: the rigs come
             // as pairs, not as every mesh with every material.
             auto& meshes = w.init_resource<engine::Assets<engine::Mesh>>();
             auto& materials = w.init_resource<engine::Assets<engine::StandardMaterial>>();
             w.insert_resource(entities::CubeAssets{meshes.add(engine::Mesh{}), meshes.add(engine::Mesh{}), materials.add({}),
                                                    materials.add({})});
         },
         2},
        {"the arena's sweep store: its node, the gradient and the shadow", &add_sweeps, 3},
        {"the arena's fill store: its node, the gradient and the shadow", &add_fills, 3},
        {"both arena stores",
         [](engine::World& w) {
             // The surplus is 4 and not 3 + 3 = 6, because the gradient and the shadow rigs are
             // shared: two material nodes plus one of each.
             add_sweeps(w);
             add_fills(w);
         },
         4},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps one case's stores from adding to the next one's count.
        Menagerie m;
        c.fill(m.w);
        EXPECT_EQ(m.spawn(), base + c.more) << c.name;
    }
}

// Fills both arena stores and then checks the rigs by component: first the common node size and
// visibility, then the sweep, the fill, the gradient and the shadow.
TEST(Menagerie, ArenaNodesAreHiddenPixelNodesWithThePipelineSettingsTheScreensUse) {
    namespace fill = quarnel_app::skarrow::fill;
    Menagerie m;
    add_sweeps(m.w);
    add_fills(m.w);
    m.spawn();
    size_t nodes = 0;
    for (auto [node, vis] : m.w.query<const engine::Node&, const engine::Visibility&, engine::With<WarmRig>>()) {
        ++nodes;
        EXPECT_EQ(node.width, engine::Val::px(1));
        EXPECT_EQ(node.height, engine::Val::px(1));
        EXPECT_EQ(vis, engine::Visibility::Hidden) << "the pass reveals it for one frame";
    }
    // One sweep node, one fill node, one gradient and one shadow.
    EXPECT_EQ(nodes, 4u);

    const auto& sweeps = *m.w.res<engine::Assets<quarnel_app::skarrow::hud::SweepUiMaterial>>();
    for (auto [sweep] : m.w.query<const engine::MaterialNode<quarnel_app::skarrow::hud::SweepUiMaterial>&, engine::With<WarmRig>>())
        EXPECT_EQ(sweeps.get(sweep.h.id())->sweep, 0.0f);
    const auto& fills = *m.w.res<engine::Assets<fill::FillMaterial>>();
    size_t filled = 0;
    for (auto [material] : m.w.query<const engine::MaterialNode<fill::FillMaterial>&, engine::With<WarmRig>>()) {
        const fill::FillMaterial* f = fills.get(material.h.id());
        ASSERT_NE(f, nullptr);
        ++filled;
        // Fields a and c must be opaque black while b and glow are zero in all four components,
        // alpha included.
        EXPECT_EQ(f->a, glm::vec4(0, 0, 0, 1));
        EXPECT_EQ(f->c, glm::vec4(0, 0, 0, 1));
        EXPECT_EQ(f->b, glm::vec4(0));
        EXPECT_EQ(f->glow, glm::vec4(0));
        EXPECT_EQ(f->shape, glm::vec4(0, 1, 0.5f, 0));
    }
    EXPECT_EQ(filled, 1u);

    const glm::vec4 black{0, 0, 0, 1};
    size_t gradients = 0, shadows = 0;
    for (auto [g] : m.w.query<const engine::BackgroundGradient&, engine::With<WarmRig>>()) {
        ++gradients;
        ASSERT_EQ(g.gradients.size(), 1u);
        // The gradient is a variant, and get_if gives null for any other kind, so the assertion
        // below stops the test before the pointer is used.
        const auto* linear = std::get_if<engine::LinearGradient>(&g.gradients[0]);
        ASSERT_NE(linear, nullptr);
        // The angle is pi, a half turn in radians, compared with a float tolerance. The stops
        // below are compared exactly.
        EXPECT_FLOAT_EQ(linear->angle, 3.14159265f);
        EXPECT_EQ(linear->stops, (std::vector<engine::ColorStop>{{black, engine::Val::percent(0), 0.5f},
                                                                  {black, engine::Val::percent(100), 0.5f}}));
    }
    for (auto [s] : m.w.query<const engine::BoxShadow&, engine::With<WarmRig>>()) {
        ++shadows;
        EXPECT_EQ(s.shadows, (std::vector<engine::ShadowStyle>{{black, 0, 0, 0, 16}}));
    }
    // Exactly one of each even though both stores are present; a second copy would mean that each
    // store brings its own.
    EXPECT_EQ(gradients, 1u);
    EXPECT_EQ(shadows, 1u);
}

// The player-UI camera draws only what is on its layer, and sees nothing hidden or parented to a
// 3-D camera; the quad must carry the settings every interface batch draws with (alpha test on,
// mask and clamp off) or the warm-up compiles a pipeline the interface never asks for.
TEST(Menagerie, InterfaceQuadRigIsAFreeVisibleUnitQuadOnTheInterfaceLayer) {
    Menagerie m;
    m.spawn();
    const auto& materials = *m.w.res<engine::Assets<ui_pass::UiQuadMaterial>>();
    const auto& meshes = *m.w.res<engine::Assets<engine::Mesh>>();
    // The query picks the rig by its 2-D mesh and quad material. Layers, parent and visibility are
    // optional in it, so a rig that lacks or wrongly has one still reaches the checks instead of
    // dropping out.
    size_t rigs = 0;
    for (auto [mesh, material, t, layers, parent, vis] :
         m.w.query<const engine::Mesh2d&, const engine::MeshMaterial2d<ui_pass::UiQuadMaterial>&, const engine::Transform&,
                   engine::Opt<const engine::RenderLayers>, engine::Opt<const engine::ChildOf>,
                   engine::Opt<const engine::Visibility>, engine::With<WarmRig>>()) {
        ++rigs;
        EXPECT_FALSE(parent) << "the interface camera draws it where it is, not under a 3-D camera";
        EXPECT_TRUE(!vis || *vis == engine::Visibility::Inherited) << "nothing reveals it; it must be drawable";
        ASSERT_TRUE(layers);
        EXPECT_EQ(*layers, engine::RenderLayers::only(1));
        EXPECT_EQ(t.translation, glm::vec3(0.0f));
        // With the half extent of 0.5 checked below, the scale gives a square of 0.001 units a
        // side, centred on the origin.
        EXPECT_EQ(t.scale, glm::vec3(0.001f));
        const engine::Mesh* quad = meshes.get(mesh.h.id());
        ASSERT_NE(quad, nullptr);
        auto box = quad->compute_aabb();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->half, glm::vec3(0.5f, 0.5f, 0.0f));
        const ui_pass::UiQuadMaterial* q = materials.get(material.h.id());
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(q->quad_texture);
        EXPECT_FALSE(q->mask_texture);
        EXPECT_EQ(q->mask_rect, glm::vec4(0, 0, -1, -1));
        EXPECT_EQ(q->uv_clamp, glm::vec4(1, 1, 0, 0));
        // The cut-off is 224 of 255, about 0.878.
        EXPECT_FLOAT_EQ(q->alpha_ref, 224.0f / 255.0f);
        // Five switches in one check: a single one set to 1 makes the sum 1 and fails the test.
        EXPECT_EQ(q->additive + q->circular + q->desaturate + q->premultiplied + q->gamma_texel, 0u);
    }
    // Also catches the case where no entity matched and the loop body never ran.
    EXPECT_EQ(rigs, 1u);
}

TEST(Menagerie, FarTwinsAreMadeOnlyForBlendedMaterials) {
    Menagerie m;
    m.spawn();
    // Keyed by whether the base material blends. Reading a key that was never written gives 0, so
    // the final checks work even if no twin was counted on one side.
    std::map<bool, size_t> twins_by_blend;
    const auto& store = *m.w.res<mm::MaterialStore>();
    store.for_each([&](mm::MaterialId, const mm::ModelMaterial& mat) {
        // Bit 11 of the flag word marks a twin. The word is kept as a float, so it is converted to
        // an integer before the test: 2049.0 becomes 2049, and 2049 & 2048 is not zero, so that
        // material counts.
        if (uint32_t(mat.ext.clutter_fade.z) & (1u << 11)) ++twins_by_blend[mat.base.alpha == engine::AlphaMode::Blend];
    });
    // At least one blended twin must exist, otherwise the zero below would also hold for a
    // catalogue that makes no twins.
    EXPECT_GT(twins_by_blend[true], 0u);
    EXPECT_EQ(twins_by_blend[false], 0u);
}

}  // namespace menagerie_testing
}  // namespace quarnel_app::pipe_warm
