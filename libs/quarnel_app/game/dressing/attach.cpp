/*
 * Builds the visuals of replicated entities that lack them, in one pass over the world.
 * attach_entity_visuals lists the entities, puts the resources the steps share into one Resources
 * and runs attach_one on each entity with a common command queue, applied after the last.
 * attach_one takes the steps of attach_steps.cpp in a fixed order: the equipment, the model
 * choice, the look and the mount can each put the entity off, and only past them is the drawn
 * model built. The model's box and the list of still game-object types live here too.
 */
#include "quarnel_app/game/dressing/attach.hpp"

#include <limits>

#include "engine/assets/server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/core/time.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/dressing/attach_steps.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::dressing {

namespace {

using namespace attach_steps;
namespace mm = quarnel_world::model_mat;

// Attaches one entity; false when it is left for a later frame (nothing queued then).
bool attach_one(engine::World& w, engine::Commands& cmds, Resources& r, engine::Entity e) {
    // `in` holds bare pointers into the entity's components, so it is gathered a second time after
    // the mount step, which may have moved them.
    AttachInputs in = gather_attach(w, r, e);
    // A copy: seating the rider below spawns entities, which may move the components `in` points at.
    const net::NetEntity ne = *in.entity;
    if (!ready_to_attach(ne.kind, in.equipment)) return false;
    Choice choice = choose_display(w, ne, in.store);
    if (choice.wait) return false;
    const DisplayModel* model = model_usable(choice.model) ? choice.model : nullptr;
    if (!model) {
        attach_stand_in(w, cmds, r, e, ne, choice);
        finish_attach(cmds, e, ne, in.store, choice.applied);
        return true;
    }
    // 5–6: the worn set and the look.
    const Look look = resolve_look(w, r, e, ne, in, *model);
    // This return stands before the mount step, so no mount is spawned for an entity that still
    // waits for its skin.
    if (look.pending) return false;
    // 7: the mount; the rider waits for it, then hosts its rig on the seat.
    const MountSeat mount = seat_on_mount(w, cmds, e, in);
    if (mount.pending) return false;
    in = gather_attach(w, r, e);
    // 8–10.
    auto unit = cmds.entity(e);
    // No early return may follow from here on: the steps below queue inserts and spawns, which a
    // second try would queue again.
    stamp_lighting(w, unit, e, ne.kind, *model);
    const ObjectDescription object = describe_object(ne, *model);
    const bool go_static = stands_still(ne, in.store);
    // 11: the skeleton instance.
    const auto* anims = model->animations ? &*model->animations : nullptr;
    // The rig stays in this local until step 21, because the card, emitter and ribbon steps still
    // ask it for anchors. seat_rig then moves it into a component, so it has to come after them.
    std::optional<Rig> rig;
    if (wants_skeleton(ne.kind, !model->pivots.empty(), anims, go_static))
        rig = make_skeleton(w, cmds, r, e, ne.kind, *model, mount.seat);
    // 12: animation components.
    if (anims) insert_animation(unit, ne.kind, *anims, go_static);
    // 13: attachment points and the twist.
    if (rig) {
        unit.insert(bone_attach_of(*model));
        if (const auto twist = body_twist_of(*model)) unit.insert(*twist);
    }
    // 14: geosets and skin materials.
    const Dress dress = dress_character(r, look, *model);
    // 15.
    if (auto b = model_bound(*model)) unit.insert(*b);
    // 16: anchors of the camera-facing cards.
    const SpawnContext ctx = spawn_context(cmds, r, e, in, *model, rig, dress, object);
    // 17: the part groups.
    spawn_part_groups(cmds, unit, r, *model, dress, ctx, in);
    // 18: scale.
    const engine::Transform placement = apply_scale(w, unit, e, ne);
    // 19: stamps.
    stamp_unit(unit, ne, in.equipment, *model);
    // 20: emitters, lights and ribbons.
    spawn_effects(cmds, e, ne, *model, rig, placement);
    // 21.
    seat_rig(cmds, unit, e, *model, rig);
    if (ne.kind == EntityKind::GameObject) place_body(w, cmds, e, model, ne.scale);
    finish_attach(cmds, e, ne, in.store, choice.applied);
    return true;
}

}  // namespace

std::optional<ModelBound> model_bound(const DisplayModel& model) {
    if (model.animations)
        if (const auto* idle = model.animations->idle_clip())
            if (auto b = box_of(idle->box_min, idle->box_max))
                return ModelBound{engine::Aabb{b->center, b->half_extents}};
    // With neither an idle box nor parts there is nothing to measure, and the caller leaves the
    // component off.
    if (!model.parts) return std::nullopt;
    // The corners start inverted, so the first part with bounds replaces both. On one axis, boxes
    // from -1 to 1 and from 2 to 4 give lo -1 and hi 4, hence centre 1.5 and half extent 2.5.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const auto& p : *model.parts) {
        if (!p.bounds) continue;
        lo = glm::min(lo, p.bounds->center - p.bounds->half_extents);
        hi = glm::max(hi, p.bounds->center + p.bounds->half_extents);
        any = true;
    }
    // Without a bounded part the corners are still inverted and would not form a box.
    if (!any) return std::nullopt;
    return ModelBound{engine::Aabb{(lo + hi) * 0.5f, (hi - lo) * 0.5f}};
}

// Type 30 still reaches the switch and comes out as not static, while 31 or no type at all ends at
// the first test as static. The listed type 5 is static, the unlisted type 3 is not.
bool static_gameobject_type(std::optional<uint32_t> type) {
    if (!type || *type > 30) return true;
    switch (*type) {
        case 4:
        case 5:
        case 7:
        case 11:
        case 13:
        case 14:
        case 15:
        case 20:
        case 21:
        case 22:
        case 25: return true;
        default: return false;
    }
}

void attach_entity_visuals(engine::World& w) {
    Resources r{};
    r.cubes = w.res<entities::CubeAssets>();
    // spawn_cube uses this pointer without a test, so nothing is attached until the cube assets
    // exist.
    if (!r.cubes) return;
    // The entities are listed before the work starts, since seating a rider spawns entities
    // directly in the world that the query would still be walking.
    std::vector<engine::Entity> work;
    for (auto [e] : w.query<engine::Entity, engine::With<net::NetEntity>,
                            engine::Without<VisualAttached, mm::DespawnFade>>())
        work.push_back(e);
    if (work.empty()) return;
    const auto* time = w.res<engine::FrameTime>();
    r.now = time ? time->elapsed_secs() : 0.0f;
    // A missing catalog does not stop the pass. Without `characters`, for example, the dress has
    // no geoset filter.
    r.items = w.res<entities::ItemDisplays>();
    r.sections = w.res<entities::SkinSections>();
    r.characters = w.res<entities::Characters>();
    r.composites = w.res_mut_untracked<entities::skin_composite::SkinComposites>();
    r.server = w.res_mut_untracked<engine::AssetServer>();
    r.images = w.res_mut_untracked<engine::Assets<engine::Image>>();
    r.meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    r.merged = w.res_mut_untracked<MergedFormsCache>();
    r.palettes = w.res_mut_untracked<quarnel_world::rig_palette::RigPalettes>();
    r.materials = mm::M2BatchMaterials::of(w);
    r.mat = MaterialResources{w.res_mut_untracked<quarnel_world::doodad_anim::UvAnimMaterials>(),
                              w.res_mut_untracked<quarnel_world::doodad_anim::TintAnimMaterials>(),
                              w.res_mut_untracked<quarnel_world::mat_anim_table::MatAnimTable>(),
                              w.res_mut_untracked<mm::MaterialStore>()};
    r.pool = skin_pool(w);
    // One queue serves the whole pass. What is queued for one entity cannot yet be read through
    // `w` while the next one is handled.
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    // The result can be dropped: an entity that was put off has no VisualAttached, so the next run
    // finds it again.
    for (engine::Entity e : work) attach_one(w, cmds, r, e);
    queue.apply(w);
}

}  // namespace quarnel_app::dressing
