/*
 * Spawns one tiny rig for each wanted pairing of mesh, material and view, and returns how many it
 * made. `mesh_shapes` and `model_lists` build the inputs, and the rig functions multiply them out
 * through a shared `Rigging`, which hangs each rig on a camera, hides it and counts it. The
 * interface rigs go round that path: they have no parent, and the quad rig is not hidden. Every
 * rig carries WarmRig, the mark that tells the warm-up's entities from the rest of the world.
 */
#include "quarnel_app/game/pipe_warm/menagerie.hpp"

#include <memory>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_assets/model/merged.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"

namespace quarnel_app::pipe_warm {

namespace mm = quarnel_world::model_mat;

namespace menagerie_steps {

constexpr float kPi = 3.14159265358979f;

using quarnel_assets::model::RenderSubmesh;

// A mesh with what the rig functions must know about it. `aabb` is empty for skinned shapes, and
// `skinned` keeps those out of the depth-bias rigs.
struct Shape {
    std::optional<engine::Aabb> aabb;
    engine::Handle<engine::Mesh> mesh;
    bool skinned = false;
};

// Everything a rig needs besides its mesh and material: where it hangs and what it sees.
struct Rigging {
    engine::World& w;
    // Sums the rigs over all the functions that share this object. `interface_rig` and
    // `arena_rigs` spawn without `base`, so they raise it themselves.
    uint64_t count = 0;

    // Half a unit in front of the camera, a hundredth of its size.
    static engine::Transform rig_transform() {
        // The offset is local to the parent camera, so the rig stays in front of it however the
        // camera moves or turns.
        engine::Transform t;
        t.translation = {0.0f, 0.0f, -0.5f};
        t.scale = glm::vec3(0.01f);
        return t;
    }

    // Spawns the hidden part common to model and lane rigs; bounds and layers go on only when
    // given. The returned entity has no material yet, so the caller must add one.
    engine::Entity base(engine::Entity parent, const std::optional<engine::RenderLayers>& layers,
                        const engine::Handle<engine::Mesh>& mesh, const std::optional<engine::Aabb>& aabb) {
        engine::Entity e = w.spawn(engine::Mesh3d{mesh}, rig_transform(), engine::Visibility::Hidden, WarmRig{});
        if (aabb) w.insert(e, *aabb);
        if (layers) w.insert(e, *layers);
        w.insert(e, engine::ChildOf{parent});
        ++count;
        return e;
    }

    void model(engine::Entity parent, const std::optional<engine::RenderLayers>& layers, const Shape& shape,
               const mm::MaterialHandle& material) {
        engine::Entity e = base(parent, layers, shape.mesh, shape.aabb);
        w.insert(e, engine::MeshMaterial3d<mm::ModelMaterial>{material});
        // Packs an alpha of one into the mesh tag; rigs made by `lane` carry no such tag.
        w.insert(e, engine::MeshTag{quarnel_world::mesh_tag::alpha_bits(1.0f)});
    }

    template <class M>
    void lane(engine::Entity parent, const engine::Handle<engine::Mesh>& mesh, const std::optional<engine::Aabb>& aabb,
              const engine::Handle<M>& material, const std::optional<engine::RenderLayers>& layers = std::nullopt) {
        engine::Entity e = base(parent, layers, mesh, aabb);
        w.insert(e, engine::MeshMaterial3d<M>{material});
    }
};

// Builds a unit quad whose optional lists decide its vertex layout: a list left empty stands for
// an attribute the mesh does not have.
RenderSubmesh warm_quad(bool colours, bool skin) {
    RenderSubmesh s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    s.normals.assign(4, {0, 0, 1});
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.indices = {0, 1, 2, 0, 2, 3};
    if (colours) s.colors.assign(4, {1, 1, 1, 1});
    if (skin) {
        // Binds each vertex wholly to joint 0; the weights 1, 0, 0, 0 sum to one, as skinning
        // expects.
        s.joints.assign(4, {0, 0, 0, 0});
        s.weights.assign(4, {1, 0, 0, 0});
    }
    return s;
}

// Differs from `warm_quad` in its second UV set. The vertex layout is part of a render pipeline,
// so the forms with and without colours are separate variants and both are needed.
engine::Mesh warm_liquid_mesh(bool colours) {
    engine::Mesh m;
    m.set_positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m.set_normals(std::vector<glm::vec3>(4, glm::vec3{0, 1, 0}));
    std::vector<glm::vec2> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.set_uvs(uvs);
    // The second set repeats the first one's coordinates; it is there for the layout.
    m.set(engine::mesh_attr::UV1, engine::attribute_bytes(uvs));
    if (colours) m.set_colors(std::vector<glm::vec4>(4, glm::vec4{1.0f}));
    m.set_indices({0, 1, 2, 0, 2, 3});
    return m;
}

// Has positions and UVs but no normals, a leaner layout than the quads have.
engine::Mesh sky_triangle() {
    engine::Mesh m;
    m.set_positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    m.set_uvs({{0, 0}, {1, 0}, {1, 1}});
    m.set_indices({0, 1, 2});
    return m;
}

// The four mesh shapes: plain, skinned, coloured, coloured and skinned. A quad that fails to
// convert (it cannot, being well formed) is left out rather than drawn wrong.
std::vector<Shape> mesh_shapes(engine::Assets<engine::Mesh>& meshes) {
    std::vector<Shape> shapes;
    // The order is a contract: `world_lane_rigs` takes index 0 as plain and index 2 as coloured. A
    // skipped quad would shift those after it, which is why `spawn_menagerie` insists on four
    // shapes.
    for (auto [colours, skin] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        RenderSubmesh quad = warm_quad(colours, skin);
        auto mesh = skin ? quarnel_assets::model::submesh_to_skinned_mesh(quad)
                         : quarnel_assets::model::submesh_to_static_mesh(quad);
        if (!mesh) continue;
        Shape s;
        // Computed before the mesh is moved into the store on the next line.
        if (!skin) s.aabb = mesh->compute_aabb();
        s.mesh = meshes.add(std::move(*mesh));
        s.skinned = skin;
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// The material lists of the model lane.
struct ModelLists {
    // The twin lists hold far twins of the blended entries only, so they can be shorter than their
    // sources and do not match them by index.
    std::vector<mm::MaterialHandle> model, skybox, depth_bias, model_twins, depth_bias_twins;
};

// Bundles the cache, the store and the light so that `model_lists` can ask for a material by its
// facts alone. It holds references and must not outlive what they point to.
struct MaterialMaker {
    mm::ModelMaterials& cache;
    mm::MaterialStore& store;
    mm::LightBinding light;

    mm::MaterialHandle get(const mm::MatFacts& f) { return mm::model_material(cache, store, std::nullopt, f, light); }

    // A stored copy of a material, changed by `edit`; none when the source is not in the store.
    template <class F>
    std::optional<mm::MaterialHandle> copy_of(const mm::MaterialHandle& source, F edit) {
        // The lookup below goes by id, so materials still parked have to be put into the store
        // first; otherwise the variant would be dropped.
        mm::parked::realize_all(store);
        const mm::ModelMaterial* m = store.get(source.id());
        if (!m) return std::nullopt;
        // The edit is made on a copy, since the source comes from the cache and a change in place
        // would show wherever that handle is used.
        mm::ModelMaterial copy = *m;
        edit(copy);
        return store.add(std::move(copy));
    }

    std::vector<mm::MaterialHandle> far_twins_of(const std::vector<mm::MaterialHandle>& sources) {
        // Twins are gathered first and added in a second loop, so nothing is added while `m`
        // points into the store.
        std::vector<mm::ModelMaterial> twins;
        for (const auto& h : sources) {
            const mm::ModelMaterial* m = store.get(h.id());
            // Opaque and other unblended materials have no twin here, and a handle the store does
            // not know is passed over.
            if (m && m->base.alpha == engine::AlphaMode::Blend) twins.push_back(mm::far_twin_of(*m));
        }
        std::vector<mm::MaterialHandle> out;
        for (auto& t : twins) out.push_back(store.add(std::move(t)));
        return out;
    }
};

// Builds the lists by walking the combinations of facts. When every copy succeeds that makes 66
// model materials (30 per side plus 6 for clutter), 20 for the skybox and 24 with a depth bias,
// before the far twins.
ModelLists model_lists(MaterialMaker& make) {
    ModelLists lists;
    using Depth = std::pair<bool, bool>;  // no depth write, no depth test
    const Depth depths[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (bool two_sided : {false, true}) {
        // The bound has to follow the enumeration: a blend class past 4 would not be warmed. Five
        // classes by four depth settings give 20 materials per side.
        for (uint8_t blend = 0; blend <= 4; ++blend)
            for (auto [no_write, no_test] : depths) {
                mm::MatFacts f;
                f.blend = mm::BlendClass(blend);
                f.two_sided = two_sided;
                f.no_depth_write = no_write;
                f.depth_always = no_test;
                lists.model.push_back(make.get(f));
            }
        // Additive and fade twin are tried one at a time, never together, and on the Alpha class
        // alone: 2 x 4 = 8 materials per side.
        for (auto [additive, fade_twin] : {std::pair{true, false}, {false, true}})
            for (auto [no_write, no_test] : depths) {
                mm::MatFacts f;
                f.blend = mm::BlendClass::Alpha;
                f.two_sided = two_sided;
                f.additive = additive;
                f.fade_twin = fade_twin;
                f.no_depth_write = no_write;
                f.depth_always = no_test;
                lists.model.push_back(make.get(f));
            }
        // These two come from a maker of their own and not from `get`; they bring each side to 20
        // + 8 + 2 = 30.
        for (bool second : {false, true})
            lists.model.push_back(mm::zfill_material(make.cache, make.store, std::nullopt, two_sided, second, make.light));
        // Only side, blend class and additive vary here; unlit, unfogged, no depth write and sky
        // depth hold for all 2 x 5 x 2 = 20.
        for (uint8_t blend = 0; blend <= 4; ++blend)
            for (bool additive : {false, true}) {
                mm::MatFacts f;
                f.blend = mm::BlendClass(blend);
                f.two_sided = two_sided;
                f.additive = additive;
                f.unlit = true;
                f.no_depth_write = true;
                f.fog = mm::FogPolicy::Unfogged;
                f.sky_depth = true;
                lists.skybox.push_back(make.get(f));
            }
    }
    // Ground clutter: the clutter fade plateau and ramp, marker word 0, clutter flag on.
    for (bool two_sided : {false, true})
        for (uint8_t blend = 0; blend <= 2; ++blend) {
            mm::MatFacts f;
            f.blend = mm::BlendClass(blend);
            f.two_sided = two_sided;
            auto copy = make.copy_of(make.get(f), [](mm::ModelMaterial& m) { m.ext.clutter_fade = {52.5f, 70.0f, 0.0f, 1.0f}; });
            if (copy) lists.model.push_back(std::move(*copy));
        }
    // Layering: the depth biases decals and overlapping layers draw with.
    for (float bias : {4.0f, 12.0f, 32.0f})
        for (bool two_sided : {false, true})
            for (bool additive : {false, true})
                for (bool no_write : {false, true}) {
                    mm::MatFacts f;
                    f.blend = mm::BlendClass::Alpha;
                    f.two_sided = two_sided;
                    f.additive = additive;
                    f.no_depth_write = no_write;
                    // The bias is set on the stored copy and not through the facts; 3 biases by 2
                    // x 2 x 2 settings give 24 copies.
                    auto copy = make.copy_of(make.get(f), [bias](mm::ModelMaterial& m) { m.base.depth_bias = bias; });
                    if (copy) lists.depth_bias.push_back(std::move(*copy));
                }
    // `far_twins_of` reads the store and silently skips what is not there, so parked materials
    // must be realized before it runs.
    mm::parked::realize_all(make.store);
    lists.model_twins = make.far_twins_of(lists.model);
    mm::parked::realize_all(make.store);
    lists.depth_bias_twins = make.far_twins_of(lists.depth_bias);
    return lists;
}

// Every material of one lane type in its store, as strong handles.
template <class M>
std::vector<engine::Handle<M>> lane_handles(engine::World& w) {
    // A snapshot: a material added to the store after this call gets no rig.
    std::vector<engine::Handle<M>> out;
    auto* store = w.res_mut<engine::Assets<M>>();
    // A program without this lane's store gets an empty list, and the lane is simply not drawn.
    if (!store) return out;
    for (auto id : store->ids()) {
        if (id.is_fixed()) continue;
        // Ids that yield no strong handle are passed over. The handles returned are strong, so the
        // materials stay alive while a rig holds one.
        if (auto h = store->get_strong_handle(id); h.is_strong()) out.push_back(std::move(h));
    }
    return out;
}

std::optional<engine::RenderLayers> layers_of(const std::optional<WarmView>& v) {
    return v ? std::optional(v->layers) : std::nullopt;
}

// Hangs each model material and far twin, on each shape, under the world camera and under
// whichever booths exist. The 66 model materials alone make 66 x 4 = 264 rigs per view, so one
// more material costs four rigs in every view that takes the list.
void model_rigs(Rigging& rig, const MenagerieViews& views, const std::vector<Shape>& shapes, const ModelLists& lists) {
    for (const Shape& shape : shapes) {
        for (const auto* list : {&lists.model, &lists.model_twins})
            for (const auto& m : *list) {
                rig.model(views.world_camera, std::nullopt, shape, m);
                if (views.first_booth) rig.model(views.first_booth->camera, views.first_booth->layers, shape, m);
                if (views.warm_booth) rig.model(views.warm_booth->camera, views.warm_booth->layers, shape, m);
            }
        // The tile view takes the model list without the far twins.
        if (views.warm_tile)
            for (const auto& m : lists.model) rig.model(views.warm_tile->camera, views.warm_tile->layers, shape, m);
        // Depth biases are warmed on the two unskinned shapes and in the world view only.
        if (!shape.skinned)
            for (const auto* list : {&lists.depth_bias, &lists.depth_bias_twins})
                for (const auto& m : *list) rig.model(views.world_camera, std::nullopt, shape, m);
    }
}

// Merged meshes with the per-vertex fade sphere, with and without the slot attribute.
void merged_rigs(Rigging& rig, const MenagerieViews& views, engine::Assets<engine::Mesh>& meshes, const ModelLists& lists) {
    // One merged part needs one fade sphere and, when slotted, one slot, so the spans below have
    // length 1. Both values live to the end of the function because the spans only point to them.
    const glm::vec4 sphere{0, 0, 0, 1};
    const uint32_t slot = 0;
    for (bool colours : {false, true})
        for (bool slotted : {false, true}) {
            auto part = std::make_shared<const RenderSubmesh>(warm_quad(colours, false));
            quarnel_assets::model::MergedPart parts[] = {{part, engine::Transform{}}};
            // An empty optional, not an empty span, asks for the mesh without the slot attribute.
            std::optional<std::span<const uint32_t>> slots;
            if (slotted) slots = std::span<const uint32_t>(&slot, 1);
            auto merged = quarnel_assets::model::merged_static_mesh_faded(parts, std::span(&sphere, 1), slots);
            if (!merged) continue;
            const auto& b = merged->bounds;
            // The bounds are six floats, low corner first and then high.
            glm::vec3 lo{b[0], b[1], b[2]}, hi{b[3], b[4], b[5]};
            Shape shape{engine::Aabb::from_min_max(lo, hi), meshes.add(std::move(merged->mesh)), false};
            for (const auto& m : lists.model) rig.model(views.world_camera, std::nullopt, shape, m);
        }
}

void world_lane_rigs(Rigging& rig, engine::Entity world, engine::Assets<engine::Mesh>& meshes, const std::vector<Shape>& shapes) {
    // The indices follow the order in `mesh_shapes`: 0 is plain, 2 is coloured and unskinned.
    const Shape& plain = shapes.at(0);
    const Shape& coloured = shapes.at(2);
    auto triangle = meshes.add(sky_triangle());
    auto liquid_plain = meshes.add(warm_liquid_mesh(false));
    auto liquid_coloured = meshes.add(warm_liquid_mesh(true));
    for (const auto& m : lane_handles<quarnel_world::sun::CelestialMaterial>(rig.w)) rig.lane(world, plain.mesh, plain.aabb, m);
    // Star materials are paired with both the triangle and the plain quad, whose vertex layouts
    // differ.
    for (const auto& m : lane_handles<quarnel_world::sun::StarMaterial>(rig.w)) {
        rig.lane(world, triangle, std::nullopt, m);
        rig.lane(world, plain.mesh, plain.aabb, m);
    }
    for (const auto& m : lane_handles<quarnel_world::clouds::CloudMaterial>(rig.w)) rig.lane(world, coloured.mesh, coloured.aabb, m);
    for (const auto& m : lane_handles<quarnel_world::sky::SkyMaterial>(rig.w)) rig.lane(world, plain.mesh, plain.aabb, m);
    // Each liquid material gets both colour forms of the liquid mesh. These meshes have no bounds
    // computed, so none are passed.
    for (const auto& m : lane_handles<quarnel_world::liquid::LiquidMaterial>(rig.w)) {
        rig.lane(world, liquid_plain, std::nullopt, m);
        rig.lane(world, liquid_coloured, std::nullopt, m);
    }
}

void standard_rigs(Rigging& rig, const MenagerieViews& views, const std::vector<Shape>& shapes) {
    auto& standard = rig.w.init_resource<engine::Assets<engine::StandardMaterial>>();
    // The cube assets may be absent; then only the two blended quads below are made.
    if (const auto* cube = rig.w.res<entities::CubeAssets>()) {
        auto parts = cube->warm_parts();
        for (const auto& m : {parts.cyan, parts.red}) {
            rig.lane(views.world_camera, parts.tall, std::nullopt, m);
            if (views.first_booth) rig.lane(views.first_booth->camera, parts.tall, std::nullopt, m, views.first_booth->layers);
            if (views.warm_booth) rig.lane(views.warm_booth->camera, parts.tall, std::nullopt, m, views.warm_booth->layers);
        }
    }
    const Shape& plain = shapes.at(0);
    // One material is made per bias, so the blended quad is warmed both with a strong bias and
    // with none, in the world view only.
    for (float bias : {40000.0f, 0.0f}) {
        engine::StandardMaterial m;
        m.alpha = engine::AlphaMode::Blend;
        m.depth_bias = bias;
        auto handle = standard.add(m);
        rig.lane(views.world_camera, plain.mesh, plain.aabb, handle);
    }
}

// The interface quad material on a rig of the interface layer; it keeps the default visibility
// and no parent, since the player-UI camera draws what is on its layer.
void interface_rig(Rigging& rig) {
    auto& images = rig.w.init_resource<engine::Assets<engine::Image>>();
    auto& meshes = rig.w.init_resource<engine::Assets<engine::Mesh>>();
    auto& materials = rig.w.init_resource<engine::Assets<ui_pass::UiQuadMaterial>>();
    ui_pass::UiQuadMaterial quad;
    quad.quad_texture = images.add(engine::Image::solid(1, 1, {255, 255, 255, 255}));
    quad.mask_rect = {0, 0, -1, -1};
    quad.uv_clamp = {1, 1, 0, 0};
    // A byte threshold brought to the 0 to 1 range: 224 / 255 is about 0.878.
    quad.alpha_ref = 224.0f / 255.0f;
    engine::Transform t;
    t.scale = glm::vec3(0.001f);
    rig.w.spawn(engine::Mesh2d{meshes.add(engine::Mesh::quad(1.0f, 1.0f))},
                engine::MeshMaterial2d<ui_pass::UiQuadMaterial>{materials.add(std::move(quad))}, t,
                engine::RenderLayers::only(1), WarmRig{});
    ++rig.count;
}

// The arena's interface pipelines: its sweep and fill materials, and the gradient and shadow node
// pipelines its screens draw with. Each on a hidden 1 x 1 pixel node the pass reveals for a frame;
// a program without the arena's material stores draws none of them.
void arena_rigs(Rigging& rig) {
    using quarnel_app::skarrow::fill::Colour;
    using quarnel_app::skarrow::fill::FillMaterial;
    using quarnel_app::skarrow::hud::SweepUiMaterial;
    // Spawns one hidden, counted node with whatever look components it is handed. Absolute
    // placement keeps the pixel out of the flow of other nodes.
    auto node = [&rig](auto&&... looks) {
        engine::Node n;
        n.position = engine::PositionType::Absolute;
        n.width = engine::Val::px(1);
        n.height = engine::Val::px(1);
        rig.w.spawn(n, std::forward<decltype(looks)>(looks)..., engine::Visibility::Hidden, WarmRig{});
        ++rig.count;
    };
    auto* sweeps = rig.w.res_mut<engine::Assets<SweepUiMaterial>>();
    auto* fills = rig.w.res_mut<engine::Assets<FillMaterial>>();
    if (sweeps) node(engine::MaterialNode<SweepUiMaterial>{sweeps->add(SweepUiMaterial{0.0f})});
    if (fills) {
        FillMaterial fill;
        fill.a = fill.c = Colour::srgb(0, 0, 0, 1).to_linear();
        fill.shape = {0.0f, 1.0f, 0.5f, 0.0f};
        node(engine::MaterialNode<FillMaterial>{fills->add(fill)});
    }
    // The gradient and the shadow need no material store, so either of the two stores is enough to
    // have them drawn.
    if (!sweeps && !fills) return;
    const glm::vec4 black{0.0f, 0.0f, 0.0f, 1.0f};
    engine::LinearGradient gradient;
    gradient.angle = kPi;
    // Both stops have the same black, so the node shows one plain dark pixel while still going
    // through the gradient pipeline.
    gradient.stops = {{black, engine::Val::percent(0), 0.5f}, {black, engine::Val::percent(100), 0.5f}};
    node(engine::BackgroundGradient{{gradient}});
    engine::ShadowStyle shadow;
    shadow.colour = black;
    shadow.blur_radius = 16.0f;
    node(engine::BoxShadow{{shadow}});
}

}  // namespace menagerie_steps

// Runs the steps in a fixed order: shapes and lists first, since the rig functions only read them.
// The count returned covers parented and unparented rigs alike.
uint64_t spawn_menagerie(engine::World& w, const MenagerieViews& views, mm::ModelMaterials& cache, mm::LightBinding light) {
    using namespace menagerie_steps;
    auto& meshes = w.init_resource<engine::Assets<engine::Mesh>>();
    auto& store = w.init_resource<mm::MaterialStore>();
    // Comes before the first rig, so the hooks are in place for each ChildOf that `base` inserts.
    engine::install_hierarchy_hooks(w);
    Rigging rig{w};
    std::vector<Shape> shapes = mesh_shapes(meshes);
    // Later steps pick shapes by position, so a short list would pair the wrong mesh or throw.
    // Nothing has been spawned yet, so the count returned is zero.
    if (shapes.size() != 4) return rig.count;
    MaterialMaker make{cache, store, light};
    ModelLists lists = model_lists(make);
    model_rigs(rig, views, shapes, lists);
    merged_rigs(rig, views, meshes, lists);
    // Skybox materials are warmed on the plain shape and in the world view alone.
    for (const auto& m : lists.skybox) rig.model(views.world_camera, std::nullopt, shapes[0], m);
    world_lane_rigs(rig, views.world_camera, meshes, shapes);
    standard_rigs(rig, views, shapes);
    interface_rig(rig);
    arena_rigs(rig);
    return rig.count;
}

}  // namespace quarnel_app::pipe_warm
