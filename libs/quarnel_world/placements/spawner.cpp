/*
 * Turns placements whose models have loaded into entities, a bounded amount per call.
 * spawn_loaded_placements first retires items whose model failed, then walks the placements by uid
 * and hands each open one to Run, which spawns a doodad, a WMO or a WMO's prop. An item that is
 * not ready returns false and stays open for a later call. Spawning a WMO also creates its list of
 * props, which the same walk then takes up. Entities are queued as commands and applied once at
 * the end, while the shared pending count tells later calls whether work is left.
 */
#include "quarnel_world/placements/spawner.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/effects.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/wmo.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::placements {

using quarnel_assets::m2::M2Model;

// Returns a bit set of the mesh forms to build. A moving_stand index past the clip list counts as
// no stand clip, but global bones alone are enough to ask for the skinned form as well. The spawn
// functions wait until all the forms named here are built.
uint32_t wanted_forms(const M2Model& m) {
    if (quarnel_assets::switches::capture.set()) return kStaticForm;
    if (!m.animations || m.joints.empty()) return kStaticForm;
    // Only a stand clip that moves a joint animates the model at rest: a torch whose clips hold
    // still draws from its static form and needs no skinned twin.
    const auto& a = *m.animations;
    const bool stand = a.moving_stand && *a.moving_stand < a.clips.size();
    return (stand || !a.global_bones.empty()) ? (kStaticForm | kSkinnedForm) : kStaticForm;
}

namespace {

using quarnel_assets::wmo::WmoModel;
namespace col = terrain_stream::collider;
namespace mm = model_mat;
const engine::log::Target kSpawnLog{"quarnel_world::terrain_stream::spawn"};

engine::Transform to_engine(const terrain::PlacementTransform& t) {
    engine::Transform out;
    out.rotation = t.rotation;
    out.translation = t.translation;
    out.scale = t.scale;
    return out;
}
col::PlacementTransform to_collider(const terrain::PlacementTransform& t) { return {t.rotation, t.translation, t.scale}; }

// Null covers a missing store, an invalid handle and an asset the store does not hold. The spawn
// functions treat all three alike: they return false and the item stays open.
template <class A>
const A* lookup(const engine::Assets<A>* store, const engine::UntypedHandle& h) {
    if (!store || !h.id().valid()) return nullptr;
    return store->get(engine::AssetId<A>::from_untyped(h.id()));
}

// A model without bounds keeps these defaults: its centre is its own origin, its radius is
// infinite and it has no animation box.
struct Bounds {
    glm::vec3 local_centre{0.0f};
    float radius = std::numeric_limits<float>::infinity();
    std::optional<engine::Aabb> anim_box;
    glm::vec3 world_centre{0.0f};
};
Bounds bounds_of(const M2Model& m, const terrain::PlacementTransform& t) {
    Bounds b;
    if (m.bounds) {
        const auto& r = *m.bounds;
        const glm::vec3 lo(r.bbox_min[0], r.bbox_min[1], r.bbox_min[2]), hi(r.bbox_max[0], r.bbox_max[1], r.bbox_max[2]);
        b.local_centre = quarnel_assets::coords::game_to_engine((lo + hi) * 0.5f);
        b.radius = r.bounding_radius * t.scale.x;
        b.anim_box = m2_anim_bound(m.bounds);
    }
    // Scale, then rotation, then translation, the same order the prop and light positions use;
    // another order would move the centre off the model when the scale is uneven or the model is
    // turned.
    b.world_centre = t.translation + t.rotation * (t.scale * b.local_centre);
    return b;
}

// The context of one spawn_loaded_placements call. It owns none of what it points to, so it must
// not outlive that call. The pointers may be null when the world lacks the resource, and each use
// has to allow for that.
struct Run {
    engine::World& w;
    engine::Commands& cmds;
    AssemblyInputs& in;
    terrain::Placements& placements;
    const engine::Assets<M2Model>* m2s;
    const engine::Assets<WmoModel>* wmos;
    engine::Assets<engine::Mesh>* meshes;
    ModelForms& forms;
    const terrain::TerrainStreamer& streamer;
    const terrain::AdtAssets* adts;
    lighting::prop_probes::PropProbes* probes;
    terrain_stream::weld::HullWelds* welds;
    engine::TaskPools* pools;
    const liquid::LiquidAssets* liquids;
    float phase = 0;
    bool probe_warned = false;

    // An empty result means the ground under the point cannot be judged yet, and the callers then
    // put the item off. With no terrain assets and no tiles there is no ground to wait for, so the
    // answer is Matte at once.
    std::optional<mm::ShadeSel> ground_shade(glm::vec3 at) const {
        if (!adts) return streamer.tiles.empty() ? std::optional(mm::ShadeSel::Matte) : std::nullopt;
        const auto shadowed = terrain::doodad_ground_shade(streamer, *adts, at);
        if (!shadowed) return std::nullopt;
        return *shadowed ? mm::ShadeSel::Shadowed : mm::ShadeSel::Matte;
    }

    // Gives a doodad or prop its collision in one of two ways: the placed mesh is handed to the
    // weld callback and no entity is made, or a task builds it and a pending collider entity joins
    // the list.
    void collider(const quarnel_formats::models::collision::CollisionMesh* mesh, const terrain::PlacementTransform& t,
                  std::vector<engine::Entity>& list, const std::function<void(const collision::MeshData&)>& weld) {
        if (col::doodad_bodies_disabled()) return;
        auto data = col::placement_collider_data(mesh, to_collider(t));
        if (!data) return;
        // The callbacks passed in dereference welds without a check of their own, so welds has to
        // be tested here before weld is called.
        if (!terrain_stream::weld::hull_weld_disabled() && welds && weld) {
            weld(*data);
            return;
        }
        if (!pools) return;
        col::PendingCollider pc;
        pc.task = col::build_collider_task(pools->async_compute, std::move(*data));
        pc.body = !col::doodad_hulls_bare();
        // The data is already placed in the world, so the collider's entity stands at the origin.
        list.push_back(cmds.spawn(std::move(pc), engine::Transform{}, engine::GlobalTransform{}, collision::PickOccluder{}).id());
    }

    // Has to run once the list is complete, because entities appended afterwards would carry no
    // WorldObject and could not be traced back to their placement.
    void tag(const std::vector<engine::Entity>& list, const wmo_portal::pick::WorldObject& object) {
        for (auto e : list) cmds.entity(e).insert(object);
    }

    // Diagnostic output for placements near the point set by the fade_near switch; without a
    // target it returns at once. Distance is measured on the ground plane, so height does not
    // matter. A part without an entity is counted as diverted.
    void fade_near(const char* kind, const std::string& path, uint32_t uid, const terrain::PlacementTransform& t, float radius,
                   const ModelSpawn& s) {
        const auto& target = fade_near_target();
        if (!target) return;
        const float d = glm::length(glm::vec2(t.translation.x, t.translation.z) - target->point);
        if (d > target->radius) return;
        size_t diverted = 0;
        for (const auto& p : s.part_entities) diverted += p ? 0 : 1;
        std::fprintf(stderr, "%s",
                     fmt::format("[fade-near] {} {} uid={} d={:.1f} radius={:.2f} scale={:.2f} batches={} diverted={} "
                                 "pos=({:.1f},{:.1f},{:.1f})\n",
                                 kind, path, uid, d, radius, t.scale.x, s.part_entities.size(), diverted, t.translation.x,
                                 t.translation.y, t.translation.z)
                         .c_str());
    }

    // Forms of one model at one place; false while they are not built.
    bool forms_ready(uint32_t kind, const engine::UntypedHandle& h, uint32_t wanted, glm::vec3 at) {
        // Asks for the forms as well as testing for them, with a priority taken from the distance
        // to the focus tile, so repeated calls for a waiting item pass on the current focus.
        return forms.require({kind, h.id()}, wanted, form_priority(at, streamer.focus_tile));
    }

    // All the early returns come before the first command is queued. A doodad that has to wait
    // therefore leaves no entities behind, and trying it again cannot spawn duplicates.
    bool spawn_doodad(uint32_t uid, terrain::Placement& p) {
        const M2Model* m = lookup(m2s, p.model);
        if (!m || !forms_ready(0, p.model, wanted_forms(*m), p.transform.translation)) return false;
        const auto shade = ground_shade(p.transform.translation);
        if (!shade) return false;
        const Bounds b = bounds_of(*m, p.transform);
        const auto object = std::make_shared<const wmo_portal::pick::WorldObject>(
            wmo_portal::pick::WorldObject{p.url, fmt::format("emitters: {}", m->emitters.size()), uid, 0});
        const ModelKey key{0, p.model.id()};
        AssemblyRequest r;
        r.parts = m->submeshes;
        r.static_forms = forms.static_meshes(key);
        r.skinned_forms = forms.skinned_meshes(key);
        r.transform = to_engine(p.transform);
        r.object = object;
        r.shade = *shade;
        // A doodad belongs to no room, so the fade record holds just its bounding sphere in world
        // space.
        r.fade = FadeRecord{std::nullopt, glm::vec4(b.world_centre, b.radius)};
        r.local_centre = b.local_centre;
        r.local_radius = b.radius;
        r.anim_box = b.anim_box;
        r.rig = m;
        r.start_phase = phase;
        // Merging goes by the owner tile, so parts that are diverted end up in that tile's blobs
        // and not in this placement's entity list.
        r.merge_site = MergeSite::tile_site(p.owner);
        if (in.gx) {
            r.gx_site.kind = GxSite::kDoodad;
            r.gx_site.tile = p.owner;
        }
        ModelSpawn s = spawn_model_entities(in, r);
        std::vector<engine::Entity> list = s.entities;
        // The host entity, when there is one, is left out. The collider, emitters, ribbons and
        // lights join the list later and are not marked by this loop.
        for (auto e : list)
            if (!s.host || e != s.host->entity) cmds.entity(e).insert(wmo_portal::exterior_cull::ExteriorScene{});
        const terrain::TileKey owner = p.owner;
        collider(m->collision ? &*m->collision : nullptr, p.transform, list,
                 [&](const collision::MeshData& d) { welds->add_tile(owner.first, owner.second, d); });
        const FadeRecord fade = *r.fade;
        const PlacementHost* host = s.host ? &*s.host : nullptr;
        spawn_emitters_for(cmds, m->emitters, r.transform, host, fade, list);
        spawn_ribbons_for(cmds, m->ribbons, r.transform, host, list.empty() ? std::nullopt : std::optional(list.front()), fade);
        spawn_model_lights(cmds, m->lights, r.transform, std::nullopt, list);
        tag(list, *object);
        fade_near("doodad", p.url, uid, p.transform, b.radius, s);
        // The full list, collider and effects included, is what the placement keeps as its own; an
        // entity missing from it could not be found again through the placement.
        p.entities = std::move(list);
        return true;
    }

    // Only a WMO with a portal graph, or one that names itself by a WMO id, stands for rooms: the
    // flood, the room trackers and the indoor queries see none of the others.
    std::optional<engine::Entity> spawn_portal_instance(const terrain::Placement& p, const WmoModel& m,
                                                        const engine::Transform& at, bool portals) {
        if (!portals && m.wmo_id == 0) return std::nullopt;
        const size_t n = m.groups.size();
        wmo_portal::Affine affine;
        // Rotation times a diagonal scale matrix, so a point is scaled along the model's own axes
        // before it is turned. The three vectors are the columns of the scale matrix.
        affine.linear = glm::mat3_cast(p.transform.rotation) * glm::mat3(glm::vec3(p.transform.scale.x, 0, 0),
                                                                        glm::vec3(0, p.transform.scale.y, 0),
                                                                        glm::vec3(0, 0, p.transform.scale.z));
        affine.translation = p.transform.translation;
        auto inst = wmo_portal::WmoPortalInstance::spawned(affine, p.model.typed<WmoModel>(), n, p.name_set);
        // Only a group without a liquid grid of its own is liquid as a whole; a group with a grid
        // names the grid's liquid in its header.
        for (size_t g = 0; g < n; ++g)
            if (g >= m.liquids.size() || !m.liquids[g])
                inst.group_liquid[g] = group_liquid_kind(m.groups[g].liquid_type).value_or(255);
        return cmds.spawn(std::move(inst), at, engine::GlobalTransform{}).id();
    }

    // The model and its static forms are the sole things waited for, and that test precedes all
    // spawning. The portal instance is made first because the parts, liquids and lights below are
    // tied to its entity.
    bool spawn_wmo(uint32_t uid, terrain::Placement& p) {
        const WmoModel* m = lookup(wmos, p.model);
        if (!m || !forms_ready(1, p.model, kStaticForm, p.transform.translation)) return false;
        const wmo_portal::pick::WorldObject object{p.url, "", uid, 1};
        const auto shared_object = std::make_shared<const wmo_portal::pick::WorldObject>(object);
        const engine::Transform at = to_engine(p.transform);
        const size_t n = m->groups.size();
        const bool portals = has_portal_lists(*m);
        const std::optional<engine::Entity> portal = spawn_portal_instance(p, *m, at, portals);

        const ModelKey key{1, p.model.id()};
        AssemblyRequest r;
        r.parts = m->submeshes;
        r.static_forms = forms.static_meshes(key);
        r.transform = at;
        r.object = shared_object;
        r.shade = mm::ShadeSel::Matte;
        // The infinite radius means that the sphere never puts a WMO out of range, and the merge
        // site therefore sorts its parts by placement and group and not by tile.
        r.fade = FadeRecord{std::nullopt, glm::vec4(p.transform.translation, std::numeric_limits<float>::infinity())};
        r.local_radius = std::numeric_limits<float>::infinity();
        r.start_phase = phase;
        r.merge_site.kind = MergeSite::Kind::Wmo;
        r.merge_site.portals = portals;
        r.merge_site.uid = uid;
        r.merge_site.part_groups = m->submesh_groups;
        if (in.gx && portal) {
            r.gx_site.kind = GxSite::kWmo;
            r.gx_site.instance = *portal;
            r.gx_site.part_groups = m->submesh_groups;
        }
        ModelSpawn s = spawn_model_entities(in, r);
        fade_near("wmo", p.url, uid, p.transform, std::numeric_limits<float>::infinity(), s);
        std::vector<engine::Entity> list = s.entities;
        for (auto e : list) cmds.entity(e).insert(wmo_portal::exterior_cull::ExteriorScene{});
        std::vector<GroupList> single;
        // One single-entry list per group, shared by the parts and liquids of that group. Group
        // numbers are 16 bits wide, so the loop ends at 0xFFFF; a larger number would wrap and
        // name the wrong group.
        for (size_t g = 0; g < n && g <= 0xFFFF; ++g) single.push_back(std::make_shared<const std::vector<uint16_t>>(1, uint16_t(g)));
        // Part i belongs to group submesh_groups[i], so both lists have to keep the order of the
        // submeshes. A part that was merged has no entity of its own and is passed over.
        if (portal && portals)
            for (size_t i = 0; i < s.part_entities.size() && i < m->submesh_groups.size(); ++i)
                if (s.part_entities[i] && m->submesh_groups[i] < single.size())
                    cmds.entity(*s.part_entities[i]).insert(wmo_portal::WmoGroupVis{*portal, single[m->submesh_groups[i]]});
        p.portal = portal;
        // Added after the ExteriorScene loop, so the portal instance does not get that mark, but
        // before the tagging, so it does carry the WorldObject.
        if (portal) list.push_back(*portal);
        // Liquids: each surface is tied to its group.
        if (meshes) {
            for (size_t g = 0; g < m->liquids.size(); ++g) {
                if (!m->liquids[g]) continue;
                quarnel_assets::wmo::WmoModel one;  // the narrow entry point walks a model's liquids
                // The group number is the index, so the one-liquid model is padded up to it. For g
                // = 2 it holds three liquid entries, the first two empty, beside groups 0 to 2.
                // Storing the liquid at index 0 would tie it to the wrong group.
                one.liquids.assign(g + 1, std::nullopt);
                one.liquids[g] = m->liquids[g];
                if (g < m->groups.size()) one.groups.assign(m->groups.begin(), m->groups.begin() + g + 1);
                if (g < m->group_infos.size())
                    one.group_infos.assign(m->group_infos.begin(), m->group_infos.begin() + g + 1);
                // The colours are copied whole, since they are not indexed by group.
                one.material_colors = m->material_colors;
                std::vector<engine::Entity> surfaces;
                // Without a portal instance the pool has no owner: only an asker with no claim of
                // its own counts that liquid.
                liquid::spawn_placement_liquids(cmds, one, liquids, *meshes, at, portal.value_or(engine::Entity::PLACEHOLDER),
                                                surfaces);
                for (auto e : surfaces) {
                    cmds.entity(e).insert(wmo_portal::exterior_cull::ExteriorScene{});
                    if (portal && g < single.size()) cmds.entity(e).insert(wmo_portal::WmoGroupVis{*portal, single[g]});
                    list.push_back(e);
                }
            }
        }
        // Colliders: built whatever the doodad switches say.
        if (pools) {
            // Builds one collision mesh on the task pool and adds its entity to the list. The mesh
            // is already in world space, hence the identity transform. A WMO without that mesh
            // gets no entity.
            auto wmo_collider = [&](const std::optional<quarnel_formats::models::collision::CollisionMesh>& mesh,
                                    collision::CollisionLayer layer, bool ground) {
                auto data = col::placement_collider_data(mesh ? &*mesh : nullptr, to_collider(p.transform));
                if (!data) return;
                col::PendingCollider pc;
                pc.task = col::build_collider_task(pools->async_compute, std::move(*data));
                pc.layers = collision::CollisionLayers{uint32_t(layer), 0xFFFFFFFFu};
                auto ec = cmds.spawn(std::move(pc), engine::Transform{}, engine::GlobalTransform{});
                // The walk mesh takes ground decals and blocks picking; the camera mesh does
                // neither, so it cannot hide an object from the pick.
                if (ground) ec.insert(collision::GroundDecalSurface{}).insert(collision::PickOccluder{});
                list.push_back(ec.id());
            };
            wmo_collider(m->collision, collision::CollisionLayer::Walk, true);
            wmo_collider(m->camera_collision, collision::CollisionLayer::Camera, false);
        }
        // Lights: the index counts every light, spawned or not.
        for (size_t l = 0; l < m->lights.size(); ++l) {
            const auto& light = m->lights[l];
            if (light.kind != 0) continue;
            auto rooms = light_rooms(*m, l);
            std::optional<Room> room;
            // A light gets a room only when there is a portal instance to refer to and at least
            // one group lists it; otherwise it is spawned without one. The move empties rooms, so
            // the test on it must come first.
            if (portal && !rooms.empty()) room.emplace(*portal, std::make_shared<const std::vector<uint16_t>>(std::move(rooms)));
            const glm::vec3 local = quarnel_assets::coords::game_to_engine(glm::vec3(light.position[0], light.position[1], light.position[2]));
            spawn_point_light(cmds, p.transform.translation + p.transform.rotation * (p.transform.scale * local),
                              glm::vec3(light.color[0], light.color[1], light.color[2]), light.intensity, room, list);
        }
        tag(list, object);
        const auto* io = w.res<terrain::StreamIoRes>();
        // Fills in the props, whose models start to load here. They are not in pending yet: the
        // walk adds them once this function has returned true.
        p.props = resolve_wmo_doodads(*m, p.transform, p.doodad_set, [&](const std::string& url) {
            return io && io->io ? io->io->load_model(terrain::ModelKind::M2, url) : engine::UntypedHandle{};
        });
        p.entities = std::move(list);
        return true;
    }

    // Spawns one prop of a WMO that has been spawned itself, since its portal instance and entity
    // list are used here. As with doodads, nothing is queued or allocated before the last early
    // return.
    bool spawn_prop(uint32_t uid, terrain::Placement& wmo, terrain::PlacementProp& prop) {
        const M2Model* m = lookup(m2s, prop.model);
        if (!m || !forms_ready(0, prop.model, wanted_forms(*m), prop.transform.translation)) return false;
        mm::ShadeSel shade = mm::ShadeSel::Matte;
        // A prop lit from inside keeps Matte and need not wait for the terrain; a sky-lit one
        // takes its shade from the ground and waits until that is known.
        if (!prop.light.lit) {
            const auto s = ground_shade(prop.transform.translation);
            if (!s) return false;
            shade = *s;
        }
        const Bounds b = bounds_of(*m, prop.transform);
        std::optional<uint16_t> slot;
        if (prop.light.lit && probes) {
            const auto payload = fold_interior_probe(prop.light.ambient, prop.light.diffuse, b.world_centre, prop.light.lobes);
            // Taken after the last return false, or each retry of a waiting prop would use up
            // another slot. When the table is full the prop is still spawned, just without a slot,
            // and the warning is logged once per process.
            slot = probes->alloc(payload);
            if (!slot) {
                static bool warned = false;
                if (!std::exchange(warned, true))
                    engine::log::warn(kSpawnLog, "interior-prop probe table full (live {}, peak {}); overflowing props fall back to exterior light",
                                      probes->live(), probes->peak);
            }
        }
        const wmo_portal::pick::WorldObject object{
            prop.url, fmt::format("emitters: {} \u00b7 WMO prop \u00b7 {}", m->emitters.size(), prop.light.inspector_label()), uid, 0};
        const auto shared_object = std::make_shared<const wmo_portal::pick::WorldObject>(object);
        std::optional<Room> room;
        // The room joins the portal instance with the groups that list the prop. With either
        // missing, the prop is spawned without group visibility.
        if (wmo.portal && prop.groups && !prop.groups->empty()) room.emplace(*wmo.portal, prop.groups);
        const ModelKey key{0, prop.model.id()};
        AssemblyRequest r;
        r.parts = m->submeshes;
        r.static_forms = forms.static_meshes(key);
        r.skinned_forms = forms.skinned_meshes(key);
        r.transform = to_engine(prop.transform);
        r.object = shared_object;
        r.shade = shade;
        r.probe_slot = slot;
        r.fade = FadeRecord{room, glm::vec4(b.world_centre, b.radius)};
        r.local_centre = b.local_centre;
        r.local_radius = b.radius;
        r.anim_box = b.anim_box;
        r.rig = m;
        r.start_phase = phase;
        r.merge_site.kind = MergeSite::Kind::Prop;
        r.merge_site.uid = uid;
        // Part of the merge key by its presence: props with a slot and props without one must not
        // share a blob.
        r.merge_site.slot = slot;
        r.merge_site.groups = prop.groups;
        if (in.gx) {
            if (wmo.portal) {
                r.gx_site.kind = GxSite::kProp;
                r.gx_site.instance = wmo.portal;
                r.gx_site.probe = slot.has_value();
                r.gx_site.slot = slot.value_or(0);
                r.gx_site.groups = prop.groups;
            } else {
                // Without a portal instance the site keeps its default kind, and the prop is
                // counted as declined.
                in.gx->declines[4] += 1;
            }
        }
        ModelSpawn s = spawn_model_entities(in, r);
        std::vector<engine::Entity> list = s.entities;
        // The slot is only held, not read, by the entity that carries it: the prop's first entity,
        // its host when it has one, lives and dies with the prop.
        if (slot) {
            // If assembly returned no entities, a bare one is spawned to hold the slot; otherwise
            // no entity would hold the claim on it.
            if (list.empty()) list.push_back(cmds.spawn().id());
            cmds.entity(list.front()).insert(lighting::prop_probes::PropProbeSlot{*slot});
        }
        // Walks the assembled entities and not the list, so a bare slot holder is not given a
        // group visibility.
        if (room)
            for (auto e : s.entities)
                if (!s.host || e != s.host->entity)
                    cmds.entity(e).insert(wmo_portal::WmoGroupVis{room->first, room->second}).insert(wmo_portal::exterior_cull::ExteriorScene{});
        collider(m->collision ? &*m->collision : nullptr, prop.transform, list,
                 [&](const collision::MeshData& d) { welds->add_prop(uid, d); });
        const FadeRecord fade = *r.fade;
        const PlacementHost* host = s.host ? &*s.host : nullptr;
        spawn_emitters_for(cmds, m->emitters, r.transform, host, fade, list);
        spawn_ribbons_for(cmds, m->ribbons, r.transform, host, list.empty() ? std::nullopt : std::optional(list.front()), fade);
        spawn_model_lights(cmds, m->lights, r.transform, room, list);
        tag(list, object);
        // Appended and not assigned, because the list already holds the WMO's own entities and
        // those of props spawned earlier.
        wmo.entities.insert(wmo.entities.end(), list.begin(), list.end());
        return true;
    }
};

}  // namespace

// The share of one placement in the pending count. A placement still open with three props, one of
// them done, gives 1 + 2 = 3; once it is done or retired just the open props count.
uint64_t open_work(const terrain::Placement& p) {
    uint64_t n = (p.done || p.retired) ? 0 : 1;
    for (const auto& prop : p.props) n += prop.done ? 0 : 1;
    return n;
}

std::optional<engine::Aabb> m2_anim_bound(const std::optional<quarnel_m2::models::bounds::M2Bounds>& bounds) {
    if (!bounds) return std::nullopt;
    const glm::vec3 a = quarnel_assets::coords::game_to_engine(glm::vec3(bounds->bbox_min[0], bounds->bbox_min[1], bounds->bbox_min[2]));
    const glm::vec3 b = quarnel_assets::coords::game_to_engine(glm::vec3(bounds->bbox_max[0], bounds->bbox_max[1], bounds->bbox_max[2]));
    // The change of axes can flip signs, so a converted minimum may exceed its maximum; sorting
    // each axis again restores a proper box.
    const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    // A box is dropped only if it has no extent on any axis. One from (0,0,0) to (2,0,0) is flat
    // but is kept.
    if (!(lo.x < hi.x || lo.y < hi.y || lo.z < hi.z)) return std::nullopt;
    return engine::Aabb::from_min_max(lo, hi);
}

// Grows by 16 for each ring of tiles around the focus, counting the larger of the two axis
// distances. Tile (32,30) with focus (30,31) gives 16 * 2 + 16 = 48, and the focus tile itself
// gives 16.
int32_t form_priority(glm::vec3 t, terrain::TileKey focus) {
    const auto [tx, ty] = quarnel_wdt::world_to_tile(-t.z, -t.x);
    const int32_t d = std::max(std::abs(int32_t(tx) - focus.first), std::abs(int32_t(ty) - focus.second));
    return 16 * d + 16;
}

// Reads "x,y,radius" in game axes and returns the point as engine x and z: "100,200,50" becomes
// the point (-200,-100) with radius 50. Blanks around a number are allowed; an empty item or a
// missing one rejects the whole value.
std::optional<FadeNearTarget> parse_fade_near(const std::string& value) {
    float v[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = value.find(',', pos);
        std::string item = value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const auto first = item.find_first_not_of(" \t\r\n"), last = item.find_last_not_of(" \t\r\n");
        if (first == std::string::npos) return std::nullopt;
        item = item.substr(first, last - first + 1);
        const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v[i]);
        // The number must fill the whole item, so "5x" is refused and not read as 5.
        if (ec != std::errc{} || ptr != item.data() + item.size()) return std::nullopt;
        if (comma == std::string::npos && i < 2) return std::nullopt;
        pos = comma + 1;
    }
    return FadeNearTarget{{-v[1], -v[0]}, v[2]};
}

// Parsed on the first call and kept for the life of the process; a later change of the switch has
// no effect.
const std::optional<FadeNearTarget>& fade_near_target() {
    static const std::optional<FadeNearTarget> t = [] {
        const auto v = quarnel_world::switches::fade_near.var();
        return v ? parse_fade_near(*v) : std::nullopt;
    }();
    return t;
}

// Needs exclusive use of the world, as it changes several resources in place and applies its
// commands itself. If a required resource is absent it returns an empty run and leaves all items
// open.
SpawnRun spawn_loaded_placements(engine::World& w) {
    SpawnRun run;
    auto* placements = w.res_mut_untracked<terrain::Placements>();
    // The early exit trusts pending, so each place that closes an item must lower it by one. Too
    // low a count would end spawning with items still open; too high a count would repeat the walk
    // for nothing.
    if (!w.res<terrain::SharedLight>() || !placements || placements->pending == 0) return run;
    const auto* streamer = w.res<terrain::TerrainStreamer>();
    auto* forms = w.res_mut_untracked<ModelForms>();
    auto* store = w.res_mut_untracked<mm::MaterialStore>();
    auto* activity = w.res_mut_untracked<terrain::StreamActivity>();
    if (!streamer || !forms || !store || !activity) return run;
    auto& cache = w.init_resource<PlacementMaterials>().cache;
    auto* io = w.res<terrain::StreamIoRes>();

    // 2. Retirement.
    auto failed = [&](const engine::UntypedHandle& h) {
        return h.id().valid() && io && io->io && io->io->state(h.id()) == engine::LoadState::Failed;
    };
    // Failed items are closed here, or they would keep pending above zero for good. This runs
    // before the clock is read, so it does not use up the spawn budget.
    for (auto& [uid, p] : placements->by_uid) {
        if (!p.done && !p.retired && failed(p.model)) {
            engine::log::warn(kSpawnLog, "placement model {} failed to load: nothing spawned", p.url);
            p.done = p.retired = true;
            lower_pending(*placements, 1);
            run.retired += 1;
        }
        for (auto& prop : p.props)
            if (!prop.done && failed(prop.model)) {
                engine::log::warn(kSpawnLog, "WMO prop model {} failed to load: nothing spawned", prop.url);
                prop.done = true;
                lower_pending(*placements, 1);
                run.retired += 1;
            }
    }

    // 3. Budget.
    const auto clock = w.res<terrain::StreamClock>() ? w.res<terrain::StreamClock>()->now : terrain::StreamClock{}.now;
    const auto start = clock();
    const auto deadline = start + kSpawnBudget;
    // The cap on the number of items applies just when the view has settled; until then the
    // deadline alone ends the walk.
    const bool settled = w.res<terrain::ViewFocus>() && w.res<terrain::ViewFocus>()->settled;
    const auto* time = w.res<engine::FrameTime>();

    // Spawns take effect when the queue is applied, but their ids are handed out at once, which is
    // why later commands and the entity lists can already refer to them.
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    const auto* binding = w.res<mm::LightBinding>();
    AssemblyInputs in{cmds,
                      cache,
                      *store,
                      binding ? *binding : mm::LightBinding{},
                      w.res_mut_untracked<static_gx::StaticGx>(),
                      w.res_mut_untracked<StaticMerge>(),
                      w.res_mut_untracked<doodad_anim::UvAnimMaterials>(),
                      w.res_mut_untracked<mat_anim_table::MatAnimTable>(),
                      w.res_mut_untracked<doodad_anim::TintAnimMaterials>()};
    Run r{w,
          cmds,
          in,
          *placements,
          w.res<engine::Assets<M2Model>>(),
          w.res<engine::Assets<WmoModel>>(),
          w.res_mut_untracked<engine::Assets<engine::Mesh>>(),
          *forms,
          *streamer,
          w.res<terrain::AdtAssets>(),
          w.res_mut_untracked<lighting::prop_probes::PropProbes>(),
          w.res_mut_untracked<terrain_stream::weld::HullWelds>(),
          w.res_mut_untracked<engine::TaskPools>(),
          w.res<liquid::LiquidAssets>(),
          time ? time->elapsed_secs() : 0.0f};

    // 5. The budget test after every spawned item.
    auto spent = [&] {
        // Props count here as well as placements. Since the test follows the spawn, a call always
        // gets one ready item done even if that item alone overruns the deadline.
        activity->placements_spawned += 1;
        run.spawned += 1;
        if (clock() >= deadline || (settled && run.spawned >= kSpawnCap)) run.stopped = true;
        return run.stopped;
    };
    // 4. The walk, in map order.
    for (auto& [uid, p] : placements->by_uid) {
        if (!p.done && !p.retired) {
            const bool spawned = p.kind == terrain::ModelKind::M2 ? r.spawn_doodad(uid, p) : r.spawn_wmo(uid, p);
            // Skips the props too: they are placed relative to a WMO and need its portal instance,
            // so they wait for it.
            if (!spawned) continue;
            p.done = true;
            // The new props are added before the placement itself is taken off. A WMO with three
            // props takes a pending count of 1 to 4 and then to 3, never through zero.
            for (const auto& prop : p.props) placements->pending += prop.done ? 0 : 1;
            lower_pending(*placements, 1);
            // Stopping here loses nothing: the placement is marked done, so the next call goes
            // straight to its props.
            if (spent()) break;
        }
        for (auto& prop : p.props) {
            // A prop that is not ready does not hold up the ones after it.
            if (prop.done || !r.spawn_prop(uid, p, prop)) continue;
            prop.done = true;
            lower_pending(*placements, 1);
            if (spent()) break;
        }
        // The break in the prop loop leaves that loop alone, so the outer walk has to be ended
        // separately.
        if (run.stopped) break;
    }
    // Runs after a walk cut short as well, because the items spawned so far are already marked
    // done. It comes before the time is taken, so spawn_ms includes the cost of applying the
    // commands.
    queue.apply(w);
    activity->spawn_ms += std::chrono::duration<float, std::milli>(clock() - start).count();
    return run;
}

}  // namespace quarnel_world::placements
