/*
 * Gives game objects that are drawn as a WMO the doodads of that model's set 0, as entities that
 * ride the object. One pass looks at each object once and turns the doodads into a WmoProps list.
 * A second pass spawns from that list and keeps the props whose model, forms or ground shadow are
 * not ready for its next run. Spawning goes through the PropWorld interface, which EngineProps
 * fills from the engine's resources. Both passes queue their entity changes and apply them at the
 * end.
 */
#include "quarnel_app/game/entities/wmo_props.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/doodad_anim/spawn.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/placements/effects.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/spawner.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::entities::wmo_props {

namespace {

namespace pl = quarnel_world::placements;
namespace mm = quarnel_world::model_mat;
namespace col = quarnel_world::terrain_stream::collider;
using quarnel_assets::wmo::WmoModel;
const engine::log::Target kLog{"quarnel_app::entities::wmo_props"};

std::string entity_text(engine::Entity e) { return fmt::format("{}", e); }

// Scale comes first, then rotation, then translation: with scale 2, no rotation and translation
// (10, 0, 0), the point (1, 0, 0) lands on (12, 0, 0).
glm::vec3 place(const engine::Transform& t, glm::vec3 p) { return t.translation + t.rotation * (t.scale * p); }

// The system's world: the engine's stores, the forms, the terrain's shadow, the probe table and
// the placement spawner's part assembly, with parts kept out of the static merge and the
// static-geometry pass because they ride a moving object.
class EngineProps final : public PropWorld {
public:
    // The resource pointers are fetched once and may be null, so the methods test them before use.
    // The object holds references to the pass's commands and inputs and must not outlive them.
    EngineProps(engine::World& w, engine::Commands& cmds, pl::AssemblyInputs& in) : cmds_(cmds), in_(in) {
        m2s_ = w.res<engine::Assets<M2Model>>();
        server_ = w.res<engine::AssetServer>();
        forms_ = w.res_mut_untracked<pl::ModelForms>();
        streamer_ = w.res<quarnel_world::terrain::TerrainStreamer>();
        adts_ = w.res<quarnel_world::terrain::AdtAssets>();
        probes_ = w.res_mut_untracked<quarnel_world::lighting::prop_probes::PropProbes>();
        pools_ = w.res_mut_untracked<engine::TaskPools>();
    }
    const M2Model* model(const engine::Handle<M2Model>& h) override {
        // An invalid handle or a missing store reads as a model that has not loaded, which keeps
        // the prop waiting.
        return m2s_ && h.id().valid() ? m2s_->get(h.id()) : nullptr;
    }
    bool forms_ready(const engine::Handle<M2Model>& h, bool rig) override {
        if (!forms_) return false;
        // The skinned form is asked for only with a rig, so a prop without one does not wait for
        // it.
        return forms_->require({0, h.id().untyped()}, rig ? (pl::kStaticForm | pl::kSkinnedForm) : pl::kStaticForm, 0);
    }
    std::optional<bool> ground_shadowed(glm::vec3 at) override {
        // True or false settles the shade, while nullopt tells the caller to ask again on a later
        // run. With no streamer there is no terrain to wait for, so the answer is a plain false.
        if (!streamer_) return false;
        // Without the ADT store the answer is final only while the streamer holds no tiles; with
        // tiles present the prop has to wait.
        if (!adts_) return streamer_->tiles.empty() ? std::optional(false) : std::nullopt;
        return quarnel_world::terrain::doodad_ground_shade(*streamer_, *adts_, at);
    }
    std::optional<uint16_t> alloc_probe(const quarnel_world::lighting::sh::Probe& payload) override {
        return probes_ ? probes_->alloc(payload) : std::nullopt;
    }
    std::pair<uint32_t, uint32_t> probe_counts() const override {
        return probes_ ? std::pair{probes_->live(), probes_->peak} : std::pair{0u, 0u};
    }
    pl::ModelSpawn spawn_parts(const pl::AssemblyRequest& request) override {
        // The caller's request carries no forms. They are looked up here under the model last
        // given to `set_current`, so that call must come before each prop's spawn, or the parts
        // would get another model's meshes.
        pl::AssemblyRequest r = request;
        const pl::ModelKey key{0, current_.id().untyped()};
        r.static_forms = forms_ ? forms_->static_meshes(key) : nullptr;
        r.skinned_forms = forms_ ? forms_->skinned_meshes(key) : nullptr;
        return pl::spawn_model_entities(in_, r);
    }
    bool spawn_collider(quarnel_world::collision::MeshData data, engine::Entity object) override {
        if (!pools_) return false;
        col::PendingCollider pc;
        pc.task = col::build_collider_task(pools_->async_compute, std::move(data));
        // No static body: the collider rides its game object, which may move.
        pc.body = false;
        // The prop's own offset, rotation and scale went into the mesh data before this call, so
        // the child sits at the object's origin with an identity transform.
        cmds_.spawn(std::move(pc), engine::Transform{}, engine::GlobalTransform{}).insert(engine::ChildOf{object});
        return true;
    }
    size_t spawn_emitters(const M2Model& m, const engine::Transform& placement, const pl::PlacementHost* host,
                          engine::Entity first_part, engine::Entity object) override {
        // An emitter off the host's anchors follows the first part, which rides the object.
        std::vector<engine::Entity> spawned;
        pl::spawn_emitters_for(cmds_, m.emitters, placement, host, pl::FadeRecord{}, spawned, first_part);
        for (engine::Entity e : spawned) cmds_.entity(e).insert(engine::ChildOf{object});
        return spawned.size();
    }
    size_t spawn_ribbons(const M2Model& m, const engine::Transform& sized, const pl::PlacementHost* host,
                         engine::Entity first_part) override {
        return pl::spawn_ribbons_for(cmds_, m.ribbons, sized, host, first_part, pl::FadeRecord{});
    }
    void set_current(const engine::Handle<M2Model>& h) { current_ = h; }

private:
    engine::Commands& cmds_;
    pl::AssemblyInputs& in_;
    engine::Handle<M2Model> current_;
    const engine::Assets<M2Model>* m2s_ = nullptr;
    const engine::AssetServer* server_ = nullptr;
    pl::ModelForms* forms_ = nullptr;
    const quarnel_world::terrain::TerrainStreamer* streamer_ = nullptr;
    const quarnel_world::terrain::AdtAssets* adts_ = nullptr;
    quarnel_world::lighting::prop_probes::PropProbes* probes_ = nullptr;
    engine::TaskPools* pools_ = nullptr;
};

}  // namespace

std::vector<WmoProp> resolve_props(const WmoModel& wmo,
                                   const std::function<engine::Handle<M2Model>(const std::string& url)>& load) {
    std::vector<WmoProp> out;
    if (wmo.doodad_sets.empty()) return out;
    const auto [first, count] = wmo.doodad_sets[0];
    if (first >= wmo.doodads.size()) return out;
    // Clamps the range to the doodads that exist without ever adding the raw count to `first`.
    // With 40 doodads, first 30 and count 50, min(50, 10) gives an end of 40. The check above
    // keeps the subtraction from wrapping below zero.
    const size_t end = first + std::min<size_t>(count, wmo.doodads.size() - first);
    for (size_t i = first; i < end; ++i) {
        const auto& d = wmo.doodads[i];
        // `i` still advances past a nameless doodad, so the lookup in `doodad_bases` below stays
        // matched to the doodad's own index. The output list may therefore be shorter than the
        // set.
        if (d.name.empty()) continue;
        WmoProp p;
        p.url = quarnel_assets::m2_url(d.name);
        if (load) p.model = load(p.url);
        const auto local = quarnel_assets::coords::wmo_doodad_local(d.position, d.rotation, d.scale);
        p.local.translation = local.translation;
        p.local.rotation = local.rotation;
        p.local.scale = local.scale;
        // `doodad_bases` runs parallel to `doodads` but may be shorter. A doodad beyond its end
        // gets no lights and is later treated as sky-lit.
        if (i < wmo.doodad_bases.size()) {
            const auto& base = wmo.doodad_bases[i];
            // The WMO's frame: the lights stay in its own axes until the prop is spawned.
            if (base.lights) p.lights = pl::lobe_lights(*base.lights, wmo.lights, pl::PlacementFrame{});
            p.ambient = glm::vec3(base.capped_colour[0], base.capped_colour[1], base.capped_colour[2]);
            p.diffuse = glm::vec3(base.raised_colour[0], base.raised_colour[1], base.raised_colour[2]);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Works in two halves. Up to the shade choice it only asks questions and may return NotYet; after
// that it allocates and spawns, and ends in Spawned. A NotYet returned after the probe allocation
// or the first spawn would make the retry repeat that work and leave duplicates.
PropOutcome try_spawn_prop(PropWorld& world, engine::Commands& commands, engine::Entity object,
                           const engine::Transform& host, const WmoProp& prop, PropCounts& counts) {
    const M2Model* m = world.model(prop.model);
    if (!m) return PropOutcome::NotYet;
    const bool rig = quarnel_world::doodad_anim::wants_rig(*m, {});
    if (!world.forms_ready(prop.model, rig)) return PropOutcome::NotYet;
    const glm::vec3 at = place(host, prop.local.translation);
    mm::ShadeSel shade = mm::ShadeSel::Matte;
    // A prop with lights is lit through a probe, so only a sky-lit one asks about the terrain's
    // shadow and can be held back by it.
    if (!prop.lights) {
        const auto shadowed = world.ground_shadowed(at);
        if (!shadowed) return PropOutcome::NotYet;
        shade = *shadowed ? mm::ShadeSel::Shadowed : mm::ShadeSel::Matte;
    }
    glm::vec3 centre(0.0f);
    // A model without bounds keeps an infinite radius, so its extent is never understated.
    float radius = std::numeric_limits<float>::infinity();
    if (m->bounds) {
        const auto& b = *m->bounds;
        const glm::vec3 lo(b.bbox_min[0], b.bbox_min[1], b.bbox_min[2]), hi(b.bbox_max[0], b.bbox_max[1], b.bbox_max[2]);
        centre = quarnel_assets::coords::game_to_engine((lo + hi) * 0.5f);
        radius = b.bounding_radius * prop.local.scale.x;
    }
    std::optional<uint16_t> slot;
    if (prop.lights) {
        std::vector<pl::PropLobeLight> lights = *prop.lights;
        // The prop's lights are stored in the WMO's frame. A copy is moved through the host's pose
        // so that the lights and `at` share one space when the probe is folded; the stored list
        // stays as it was.
        for (auto& l : lights) l.position = place(host, l.position);
        slot = world.alloc_probe(pl::fold_interior_probe(prop.ambient, prop.diffuse, at, lights));
        // A refused slot does not stop the prop: it spawns without a probe and with the Matte
        // shade. The static flag limits the warning to one per process, however many props are
        // refused.
        if (!slot) {
            static bool warned = false;
            if (!std::exchange(warned, true)) {
                const auto [live, peak] = world.probe_counts();
                engine::log::warn(kLog, "interior-prop probe table full (live {}, peak {}); cabin props fall back to exterior light",
                                  live, peak);
            }
        }
    }
    std::string name;
    if (!prop.lights) name = "WMO gameobject prop \u00b7 sky-lit";
    else if (slot)
        name = fmt::format("WMO gameobject prop \u00b7 interior amb {} dif {} \u00b7 {} MOLR \u00b7 probe slot {}",
                           pl::hex_word(prop.ambient), pl::hex_word(prop.diffuse), prop.lights->size(), *slot);
    else name = "WMO gameobject prop \u00b7 interior, NO PROBE SLOT (table full \u2014 sky-lit)";
    // The assembly gets this record as a shared pointer, and each spawned entity gets its own copy
    // further down.
    const auto record = std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>(
        quarnel_world::wmo_portal::pick::WorldObject{prop.model.path(),
                                                     name, 0, 0});

    std::optional<engine::Entity> node;
    // One billboarded submesh is enough to give the prop an extra node, which holds its local pose
    // and is handed to the assembly as the root. Other models pass no root.
    if (std::any_of(m->submeshes.begin(), m->submeshes.end(), [](const auto& s) { return s.billboard.has_value(); }))
        node = commands
                   .spawn(prop.local, engine::GlobalTransform{}, engine::Visibility::Inherited, engine::InheritedVisibility{})
                   .insert(engine::ChildOf{object})
                   .id();

    pl::AssemblyRequest r;
    r.parts = m->submeshes;
    // This is the local transform because the parts become children of the object, whose pose the
    // hierarchy adds. The world pose here would apply the host twice.
    r.transform = prop.local;
    r.object = record;
    r.shade = shade;
    r.probe_slot = slot;
    r.local_centre = centre;
    r.local_radius = radius;
    r.anim_box = pl::m2_anim_bound(m->bounds);
    r.rig = rig ? m : nullptr;
    r.root = node;
    pl::ModelSpawn s = world.spawn_parts(r);
    std::optional<engine::Entity> first;
    for (engine::Entity e : s.entities) {
        // The record names the prop for the picking inspector.
        commands.entity(e).insert(engine::ChildOf{object}).insert(*record);
        // The host entity is passed over because `first` has to be a part: it takes the probe slot
        // and is what the effects follow. If no part is found, no emitters, ribbons or lights are
        // spawned.
        if (!first && (!s.host || e != s.host->entity)) first = e;
    }
    if (slot && first) {
        commands.entity(*first).insert(quarnel_world::lighting::prop_probes::PropProbeSlot{*slot});
        counts.interior += 1;
    }

    if (m->collision) {
        // The display core's index check: a mesh naming a vertex it lacks gets no collider.
        if (display::model_local_collider(*m->collision, prop.url)) {
            // The collider is placed at the game object's pose, which carries no scale; the object's
            // scale, which its parts are drawn with, goes into the shape.
            const col::PlacementTransform t{prop.local.rotation, host.scale * prop.local.translation,
                                            host.scale * prop.local.scale};
            // With host scale 2, a prop at (3, 0, 0) with scale 0.5 gets its shape at (6, 0, 0)
            // with scale 1. When no data comes back or the spawn is refused, the prop is still
            // drawn but has no collider and is not counted.
            if (auto data = col::placement_collider_data(&*m->collision, t))
                if (world.spawn_collider(std::move(*data), object)) counts.colliders += 1;
        }
    }

    if (first) {
        const pl::PlacementHost* anchors = s.host ? &*s.host : nullptr;
        // Emitters take the full placement, host and local combined, whereas the ribbons below
        // take the local one with just its scale enlarged by the host's.
        counts.emitters += world.spawn_emitters(*m, host.mul(prop.local), anchors, *first, object);
        engine::Transform sized = prop.local;
        // One factor serves all axes, the host's largest: host scale (1, 1, 2) and prop scale 0.5
        // give 1.0 on each axis.
        sized.scale = glm::vec3(std::max({host.scale.x, host.scale.y, host.scale.z})) * prop.local.scale;
        counts.ribbons += world.spawn_ribbons(*m, sized, anchors, *first);
        for (const auto& light : m->lights) {
            const auto& d = light.definition;
            if (d.kind != 1 || d.hidden) continue;
            engine::Transform t;
            // The position goes through the prop's transform alone, since the light is a child of
            // the object and moves with it.
            t.translation = place(prop.local, quarnel_assets::coords::game_to_engine(glm::vec3(d.position[0], d.position[1], d.position[2])));
            // A negative intensity is raised to 0, so such a light adds nothing instead of taking
            // light away.
            commands
                .spawn(quarnel_world::lighting::global_light::WorldPointLight{
                           glm::vec3(d.diffuse_color[0], d.diffuse_color[1], d.diffuse_color[2]),
                           std::fmax(d.diffuse_intensity, 0.0f) * 12.566371f, pl::kPointLightRange},
                       t, engine::GlobalTransform{})
                .insert(engine::ChildOf{object});
            counts.lights += 1;
        }
    }
    return PropOutcome::Spawned;
}

void resolve_wmo_gameobject_props(engine::World& w) {
    std::vector<std::pair<engine::Entity, net::NetEntity>> todo;
    for (auto [e, ne] : w.query<engine::Entity, const net::NetEntity&, engine::With<attach::VisualAttached>,
                                engine::Without<WmoPropsResolved>>())
        todo.emplace_back(e, ne);
    if (todo.empty()) return;
    const auto* objects = w.res<GameObjects>();
    const auto* wmos = w.res<engine::Assets<WmoModel>>();
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (const auto& [e, ne] : todo) {
        // The marker goes on before the checks below, so an entity that is no game object or has
        // no props is also looked at only once.
        cmds.entity(e).insert(WmoPropsResolved{});
        if (ne.kind != net::EntityKind::GameObject || !ne.display || !objects || !wmos) continue;
        const auto it = objects->displays.find(*ne.display);
        if (it == objects->displays.end()) continue;
        const auto* handle = it->second.handle.wmo();
        if (!handle) continue;
        const WmoModel* wmo = wmos->get(handle->id());
        if (!wmo) continue;
        // Loading starts here, so the models are already on their way when the spawn pass first
        // asks for them.
        auto props = resolve_props(*wmo, [&](const std::string& url) {
            return server ? server->load<M2Model>(url) : engine::Handle<M2Model>{};
        });
        // An empty list is not stored, which keeps objects without props out of the spawn pass's
        // query.
        if (props.empty()) continue;
        engine::log::info(kLog, "wmo props: {} set-0 doodads resolved for display {} on {}", props.size(), *ne.display,
                          entity_text(e));
        cmds.entity(e).insert(WmoProps{std::move(props)});
    }
    queue.apply(w);
}

void spawn_wmo_gameobject_props(engine::World& w) {
    const auto materials = mm::M2BatchMaterials::of(w);
    // The early returns here and below consume nothing: the lists stay on their objects for a
    // later run.
    if (!materials) return;
    std::vector<engine::Entity> hosts;
    // The query also demands a GlobalTransform, so the lookups by entity in the loop below can be
    // dereferenced without a test.
    for (auto [e] : w.query<engine::Entity, engine::With<WmoProps, engine::GlobalTransform>>()) hosts.push_back(e);
    if (hosts.empty()) return;
    auto* store = w.res_mut_untracked<mm::MaterialStore>();
    if (!store) return;
    auto& cache = w.init_resource<pl::PlacementMaterials>().cache;
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    const auto* binding = w.res<mm::LightBinding>();
    pl::AssemblyInputs in{cmds,
                          cache,
                          *store,
                          binding ? *binding : mm::LightBinding{},
                          nullptr,
                          nullptr,
                          w.res_mut_untracked<quarnel_world::doodad_anim::UvAnimMaterials>(),
                          w.res_mut_untracked<quarnel_world::mat_anim_table::MatAnimTable>(),
                          w.res_mut_untracked<quarnel_world::doodad_anim::TintAnimMaterials>()};
    EngineProps world(w, cmds, in);
    for (engine::Entity e : hosts) {
        // The pose is read anew on each run, so a prop that had to wait is spawned where its
        // object is now.
        const engine::Transform host = w.get<engine::GlobalTransform>(e)->compute_transform();
        // `list` refers into the component itself. It stays valid through the loop because the
        // spawns and the removal below are only queued until `apply`.
        auto& list = w.get_mut<WmoProps>(e)->props;
        PropCounts counts;
        std::vector<WmoProp> kept;
        for (WmoProp& prop : list) {
            // This has to precede the spawn attempt, because `spawn_parts` finds the forms through
            // this handle.
            world.set_current(prop.model);
            // Props that spawned are left out of `kept`, so none is spawned twice. If 2 of 5 are
            // not ready, 3 spawn now and those 2 stay, in their old order.
            if (try_spawn_prop(world, cmds, e, host, prop, counts) == PropOutcome::NotYet) kept.push_back(std::move(prop));
        }
        list = std::move(kept);
        // Props that merely wait count nothing, so they do not fill the log on every run.
        if (counts.sum() > 0)
            engine::log::info(kLog, "wmo props: {} cargo hulls, {} emitters, {} ribbons, {} lights, {} interior-lane props (riding host {})",
                              counts.colliders, counts.emitters, counts.ribbons, counts.lights, counts.interior, entity_text(e));
        // Without the component the object drops out of this pass's query, and its
        // WmoPropsResolved marker keeps the first pass from filling the list again.
        if (list.empty()) cmds.entity(e).remove<WmoProps>();
    }
    queue.apply(w);
}

}  // namespace quarnel_app::entities::wmo_props
