/*
 * Holds the single steps that turn a replicated entity into a drawn model, for attach_one to call
 * in order. The early ones read the world and decide which display model fits and whether
 * equipment, skin or mount must be waited for. The later ones mostly queue spawns and inserts,
 * which take effect when the caller applies the queue; the mount seating and the collision body
 * also change the world at once. Choice, Look, Dress, SpawnContext and the rig carry results from
 * step to step, until seat_rig gives the rig to the entity.
 */
#include "quarnel_app/game/dressing/attach_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/anim/player.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/parts.hpp"
#include "quarnel_app/game/dressing/skeleton.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/carried_light.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_anim/compose_scratch.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::dressing::attach_steps {

namespace {

namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace pick = quarnel_world::wmo_portal::pick;

std::string_view kind_name(EntityKind k) {
    switch (k) {
        case EntityKind::Player: return "Player";
        case EntityKind::Unit: return "Unit";
        case EntityKind::GameObject: return "GameObject";
        case EntityKind::DynamicObject: return "DynamicObject";
        case EntityKind::Corpse: return "Corpse";
        default: return "Other";
    }
}

std::string display_text(std::optional<uint32_t> id) { return id ? fmt::format("{}", *id) : std::string("(none)"); }

template <class Map, class Key>
Choice from_map(const Map* map, const Key& key) {
    Choice c;
    if (!map) return c;
    auto it = map->find(key);
    // The display selection creates the entry earlier in the chain once the batch materials exist;
    // until then the unit waits rather than settling for the box.
    if (it == map->end() || it->second.pending()) {
        c.wait = true;
        return c;
    }
    c.model = &it->second;
    return c;
}

// The stand clip that moves some joint, as the model's load chose it; none outside the clip list.
const quarnel_assets::model::anims::AnimClip* moving_stand_clip(const quarnel_assets::model::anims::ModelAnimations& a) {
    return a.moving_stand && *a.moving_stand < a.clips.size() ? &a.clips[*a.moving_stand] : nullptr;
}

void spawn_cube(engine::Commands& cmds, const entities::CubeAssets& cubes, engine::Entity unit, EntityKind kind,
                std::optional<uint32_t> display) {
    const bool player = kind == EntityKind::Player;
    engine::Transform t;
    // The box is lifted by its half height, so that its bound stands on the unit's origin: a
    // player's has centre 1 and half height 1 and spans 0 to 2, another unit's has centre 2 and
    // half height 2 and spans 0 to 4.
    t.translation = glm::vec3(0, player ? 1.0f : 2.0f, 0);
    const glm::vec3 half = player ? glm::vec3(0.4f, 1.0f, 0.4f) : glm::vec3(1.0f, 2.0f, 1.0f);
    auto ec = cmds.spawn(t, engine::GlobalTransform{}, engine::Visibility::Inherited, engine::InheritedVisibility{},
                         engine::ViewVisibility{}, engine::Mesh3d{player ? cubes.slim : cubes.tall},
                         engine::MeshMaterial3d<engine::StandardMaterial>{player ? cubes.cyan : cubes.red},
                         engine::Aabb{glm::vec3(0.0f), half},
                         pick::WorldObject{std::string(kind_name(kind)) + " (no model)", "", display.value_or(0), 2},
                         pick::CreaturePickPart{}, pick::PickBox{}, FallbackCube{}, entities::attach::AttachedPart{});
    engine::set_parent(ec, unit);
}

}  // namespace

// A box must have extent on all three axes. Corners (0,0,0) and (2,4,0) give nothing, while
// (0,0,0) and (2,4,6) give centre (1,2,3) and half extents (1,2,3). Because the test is a negated
// "greater than", a NaN corner is refused as well.
std::optional<entities::forms::PartBounds> box_of(glm::vec3 lo, glm::vec3 hi) {
    if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)) return std::nullopt;
    return entities::forms::PartBounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Empty when no stand clip moves a joint or when that clip's box is flat. Unlike model_bound it
// does not fall back to the part boxes.
std::optional<entities::forms::PartBounds> stand_bound(const DisplayModel& model) {
    if (!model.animations) return std::nullopt;
    const auto* stand = moving_stand_clip(*model.animations);
    return stand ? box_of(stand->box_min, stand->box_max) : std::nullopt;
}

// A loaded model with no parts is still a model: its emitters, lights, ribbons and stamps go on.
bool model_usable(const DisplayModel* m) { return m && !m->handle.none() && !m->pending(); }

// The kind selects the catalog: bones models for a corpse that is bones, game-object displays for
// game objects, creature displays for the rest. A result with neither model nor `wait` is final,
// so a DynamicObject is marked as attached with nothing drawn.
Choice choose_display(const engine::World& w, const net::NetEntity& ne, const net::ObjectStore* store) {
    Choice c;
    c.applied.display = ne.display;
    if (ne.kind == EntityKind::DynamicObject || ne.kind == EntityKind::Other) return c;
    if (ne.kind == EntityKind::Corpse && store && store->fields.corpse_is_bones()) {
        const auto key = entities::corpse::bones_key(ne, &store->fields);
        // Without a key no bones model can be looked up, so the corpse is finished without a model
        // instead of waiting.
        if (!key) return c;
        const auto* bones = w.res<entities::corpse::BonesModels>();
        // Both resources are needed. If one is missing the empty Choice ends the attachment
        // without a model; only an absent or pending map entry makes the corpse wait.
        c = w.res<entities::CharCreate>() && bones ? from_map(&bones->models, *key) : Choice{};
        // The Choice assigned above replaced the whole value, so the applied display must be
        // written again. The same holds for the line after the catalogs below.
        c.applied.display = ne.display;
        c.applied.bones = key;
        return c;
    }
    if (!ne.display) return c;
    if (ne.kind == EntityKind::GameObject) {
        const auto* go = w.res<entities::GameObjects>();
        c = from_map(go ? &go->displays : nullptr, *ne.display);
    } else {
        const auto* cr = w.res<entities::Creatures>();
        c = from_map(cr ? &cr->displays : nullptr, *ne.display);
    }
    c.applied.display = ne.display;
    return c;
}

// A game object's collision body from its display's shape, in the object's frame with its scale;
// a transport's moves with it. A body from an earlier display goes first, so a rebuilt object never
// keeps the shape it no longer shows.
void place_body(engine::World& w, engine::Commands& cmds, engine::Entity e, const DisplayModel* model, float scale) {
    namespace coll = quarnel_world::collision;
    namespace col = quarnel_world::terrain_stream::collider;
    auto* cw = w.res_mut_untracked<coll::CollisionWorld>();
    if (!cw) return;
    std::optional<coll::MeshCollider> shape;
    if (model && model->collider) {
        // The scale is baked into a copy of the vertices, because add_mesh takes only a position
        // and a rotation. With scale 1.5 a vertex at x = 2 goes in at x = 3, and the shared model
        // keeps its own size.
        coll::MeshData data{model->collider->vertices, model->collider->triangles};
        for (auto& v : data.vertices) v *= scale;
        shape = coll::build_mesh_collider(std::move(data));
    }
    const bool had = w.has<coll::Collider>(e);
    if (!shape) {
        if (had) {
            cw->remove_entity(e);
            cmds.entity(e).remove<coll::Collider>().remove<col::StaticBody>().remove<col::KinematicBody>();
        }
        return;
    }
    if (had) cw->remove_entity(e);
    // An object without a Transform gets its body at the origin, unrotated.
    glm::vec3 position(0.0f);
    glm::quat rotation(1, 0, 0, 0);
    if (const auto* t = w.get<engine::Transform>(e)) position = t->translation, rotation = t->rotation;
    const uint32_t key = cw->add_mesh(e, *shape, coll::CollisionLayers{}, position, rotation);
    auto ec = cmds.entity(e);
    ec.insert(coll::Collider{key});
    // The static and the kinematic component exclude each other, so each branch removes the
    // other's. An object that gained or lost its TransportAnchor since the last build thus ends
    // with exactly one.
    if (w.has<quarnel_app::transport::TransportAnchor>(e))
        ec.insert(col::KinematicBody{*shape, position, rotation}).remove<col::StaticBody>();
    else ec.insert(col::StaticBody{}).remove<col::KinematicBody>();
    if (auto* epoch = w.res_mut<coll::ColliderEpoch>()) epoch->value += 1;
}

// Only reads. The caller's query guarantees the NetEntity; the store and the equipment may be
// null, and the steps that use them have to test for that.
AttachInputs gather_attach(const engine::World& w, const Resources& r, engine::Entity e) {
    AttachInputs in;
    in.entity = w.get<net::NetEntity>(e);
    in.store = w.get<net::ObjectStore>(e);
    const auto* arrival = w.get<entities::selection::Arrival>(e);
    // An entity without an Arrival counts as having appeared now, and the fade-in is given that
    // time.
    in.appear = arrival ? arrival->seconds : r.now;
    in.reattached = w.has<Reattached>(e);
    in.equipment = w.get<Equipment>(e);
    return in;
}

// A player waits until its equipment is complete, a corpse only until it has the component; other
// kinds never wait here. Without this the body would be dressed before its worn set is known.
bool ready_to_attach(EntityKind kind, const Equipment* equipment) {
    if (kind == EntityKind::Player && !(equipment && equipment->complete)) return false;
    if (kind == EntityKind::Corpse && !equipment) return false;
    return true;
}

// Handles an entity whose choice is final but has no usable model. Only players and units get a
// box; kinds without a case pass through with nothing done, and the caller still marks them as
// attached.
void attach_stand_in(engine::World& w, engine::Commands& cmds, const Resources& r, engine::Entity e,
                     const net::NetEntity& ne, Choice& choice) {
    switch (ne.kind) {
        case EntityKind::Player:
        case EntityKind::Unit:
            spawn_cube(cmds, *r.cubes, e, ne.kind, ne.display);
            // finish_attach stores this with the applied display, so that a box can later be told
            // from a real model.
            choice.applied.stand_in = true;
            break;
        case EntityKind::GameObject:
            engine::log::debug(kLog, "gameobject (display {}) has no usable model — not rendering",
                               display_text(ne.display));
            // The null model makes place_body take away the body left by an earlier display.
            place_body(w, cmds, e, nullptr, ne.scale);
            break;
        case EntityKind::Corpse:
            engine::log::debug(kLog, "corpse (display {}) has no usable model — not rendering",
                               display_text(ne.display));
            break;
        default: break;
    }
}

void finish_attach(engine::Commands& cmds, engine::Entity e, const net::NetEntity& ne, const net::ObjectStore* store,
                   const AppliedDisplay& applied) {
    auto ec = cmds.entity(e);
    // The mount re-seating at the end of the chain then only follows later changes of the id.
    if (ne.kind == EntityKind::Player || ne.kind == EntityKind::Unit)
        ec.insert(AppliedMount{store ? store->fields.unit_mount_display_id() : 0});
    ec.insert(VisualAttached{}).insert(applied).remove<Reattached>().remove<ShownRebuild>();
}

Look resolve_look(const engine::World& w, const Resources& r, engine::Entity e, const net::NetEntity& ne,
                  const AttachInputs& in, const DisplayModel& model) {
    Look out;
    out.worn = resolve_worn_equip(ne, in.equipment, &model);
    out.look = resolve_char_look(ne, &model, in.store);
    // A model without a character look needs no skin atlas. It keeps its worn set and is never
    // pending.
    if (!out.look) return out;
    const auto key = skin_key(*out.look, out.worn.body, out.worn.emblem, out.worn.tabard_preview);
    SkinInputs skin{r.sections, r.items ? &r.items->catalog : nullptr, r.composites, r.server, r.images, r.pool};
    // A ShownRebuild entity takes whatever forced_body_atlas returns and is not put off. Any other
    // entity may wait for body_atlas, and attach_one then leaves it for a later run with nothing
    // queued.
    if (w.has<ShownRebuild>(e)) {
        out.atlas = forced_body_atlas(*out.look, key, skin);
    } else {
        const Atlas a = body_atlas(*out.look, key, skin);
        if (a.state == Atlas::State::Pending) {
            out.pending = true;
            return out;
        }
        out.atlas = a.image;
    }
    return out;
}

// Returns the seat for the rider's rig, a request to wait, or an empty result, which means that
// the rig hangs on the entity itself.
MountSeat seat_on_mount(engine::World& w, engine::Commands& cmds, engine::Entity e, const AttachInputs& in) {
    const EntityKind kind = in.entity->kind;
    const bool rider = kind == EntityKind::Player || kind == EntityKind::Unit;
    // Other kinds and entities without a store count as display 0, which stands for no mount.
    const uint32_t display = rider && in.store ? in.store->fields.unit_mount_display_id() : 0;
    // A rider that has dismounted comes through here, so a mount left from the previous build is
    // removed before the rig goes back to the entity.
    if (display == 0) {
        drop_old_mount(w, cmds, e);
        return {};
    }
    const auto* child = w.get<creature_anim::MountChild>(e);
    const auto* arrival = w.get<entities::selection::Arrival>(e);
    const auto out = entities::mount::seat_or_spawn_mount(
        w, e, child ? std::optional(child->mount) : std::nullopt, display, in.reattached,
        arrival ? std::optional(arrival->seconds) : std::nullopt);
    // NoAttachment leaves the switch for the empty result below: a mount without a seat does not
    // hold the rider up, it is built on its own node instead.
    switch (out.kind) {
        case entities::mount::SeatOutcome::Kind::Pending: return {.pending = true, .seat = std::nullopt};
        case entities::mount::SeatOutcome::Kind::Seated: return {.pending = false, .seat = out.seat};
        case entities::mount::SeatOutcome::Kind::NoAttachment: break;
    }
    return {};
}

void drop_old_mount(const engine::World& w, engine::Commands& cmds, engine::Entity e) {
    const auto* mc = w.get<creature_anim::MountChild>(e);
    if (!mc) return;
    // The mount may already be gone. The link is removed in either case, so that it never goes on
    // naming a dead entity.
    if (w.alive(mc->mount)) {
        auto m = cmds.entity(mc->mount);
        engine::despawn_recursive(m);
    }
    cmds.entity(e).remove<creature_anim::MountChild>();
}

void stamp_lighting(const engine::World& w, engine::EntityCommands& unit, engine::Entity e, EntityKind kind,
                    const DisplayModel& model) {
    // An existing GroundShade is kept, since a default one inserted on a rebuild would reset it.
    if (!w.has<quarnel_world::lighting::entity_shade::GroundShade>(e))
        unit.insert(quarnel_world::lighting::entity_shade::GroundShade{});
    unit.insert(quarnel_world::lighting::interior::BodyBakeCenter{model.body_center});
    if (kind == EntityKind::GameObject) unit.insert(quarnel_world::lighting::interior::ContainmentAttach{});
    else unit.remove<quarnel_world::lighting::interior::ContainmentAttach>();
}

ObjectDescription describe_object(const net::NetEntity& ne, const DisplayModel& model) {
    const uint8_t flags = ne.kind == EntityKind::GameObject ? 3 : 2;
    return ObjectDescription{display_label(model.handle), fmt::format("emitters: {}", model.emitters.size()),
                             ne.display.value_or(0), flags};
}

// True for all kinds except game objects, so the answer only carries meaning for those. Without a
// store the type is unknown, which static_gameobject_type counts as still.
bool stands_still(const net::NetEntity& ne, const net::ObjectStore* store) {
    if (ne.kind != EntityKind::GameObject) return true;
    return static_gameobject_type(store ? std::optional(store->fields.gameobject_type_id()) : std::nullopt);
}

// Decides whether joints are worth an instance. Players and units need only the joints, a corpse
// needs animations as well, and a game object must also have something that moves.
bool wants_skeleton(EntityKind kind, bool joints, const quarnel_assets::model::anims::ModelAnimations* anims,
                    bool go_static) {
    switch (kind) {
        case EntityKind::Player:
        case EntityKind::Unit: return joints;
        case EntityKind::GameObject:
            if (joints && anims) {
                const bool clip_moves =
                    std::any_of(anims->clips.begin(), anims->clips.end(), [](const auto& c) { return c.moves; });
                // A moving stand clip or an entry in global_bones is enough even for a still type.
                // Any other moving clip counts only when the type is not static: for type 5 such a
                // clip gives false, for type 3 it gives true.
                return moving_stand_clip(*anims) || !anims->global_bones.empty() || (clip_moves && !go_static);
            }
            return false;
        case EntityKind::Corpse: return joints && anims;
        default: return false;
    }
}

std::optional<Rig> make_skeleton(const engine::World& w, engine::Commands& cmds, const Resources& r, engine::Entity e,
                                 EntityKind kind, const DisplayModel& model, std::optional<engine::Entity> seat) {
    const bool any_skinned =
        std::any_of(model.parts->begin(), model.parts->end(), [](const auto& p) { return p.skinned_mesh.has_value(); });
    // The rig hangs on the mount's seat if there is one, otherwise on the entity, or on a
    // ConformNode put between when the model has tilt flags.
    engine::Entity host = seat.value_or(e);
    // A seated rider follows its mount's back, not the ground. Without bind poses no skeleton is
    // made and the node would hold nothing.
    if (!seat && (kind == EntityKind::Player || kind == EntityKind::Unit) && model.tilt_flags != 0 &&
        model.inverse_bindposes) {
        // When the entity is itself a mount's body, the node is given the rider; otherwise it is
        // given the entity.
        const auto* body = w.get<entities::mount::MountBody>(e);
        auto node = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                               engine::InheritedVisibility{},
                               entities::conform::ConformNode{body ? body->rider : e, model.tilt_flags});
        engine::set_parent(node, e);
        host = node.id();
    }
    return setup_skinned_instance(cmds, r.palettes, e, host, model, any_skinned);
}

void insert_animation(engine::EntityCommands& unit, EntityKind kind,
                      const quarnel_assets::model::anims::ModelAnimations& anims, bool go_static) {
    engine::AnimationPlayer player;
    // A moving game object's transitions know the idle as their main clip, so the first state
    // change blends out of it instead of leaving it playing underneath.
    engine::AnimationTransitions go_transitions;
    if (kind == EntityKind::GameObject)
        if (const auto* idle = anims.idle_clip()) {
            // Both ways start the idle on the same player. The zero passed to the transitions is
            // the blend time, so a moving object is in its idle at once.
            auto& a = go_static ? player.play(idle->node) : go_transitions.play(player, idle->node, 0.0f);
            if (idle->flag == 1) a.repeat_forever();
        }
    // The idle has to be started before this line, because the player is moved into the entity
    // here.
    unit.insert(std::move(player)).insert(engine::AnimationGraphHandle{anims.graph}).insert(anims);
    // Only players and units get an AnimDriver; a corpse gets bare transitions and a non-static
    // game object gets the ones that already know its idle, plus GoAnim. A still game object keeps
    // just the player, graph and clips. Removing AnimParked keeps a rebuilt body from staying
    // parked.
    if (kind == EntityKind::Player || kind == EntityKind::Unit) {
        unit.insert(engine::AnimationTransitions{}).insert(creature_anim::AnimDriver{}).remove<ra::AnimParked>();
    } else if (kind == EntityKind::Corpse) {
        unit.insert(engine::AnimationTransitions{}).remove<ra::AnimParked>();
    } else if (!go_static) {
        unit.insert(std::move(go_transitions)).insert(world_touch::GoAnim{});
    }
}

BoneAttach bone_attach_of(const DisplayModel& model) {
    BoneAttach bones;
    // Duplicates are settled differently in the two maps: of two attachments with the same id the
    // last one wins, of two markers with the same identifier the first one does.
    for (const auto& a : model.attachments) bones.attachments[a.id] = JointPoint{a.joint, a.offset};
    for (const auto& m : model.markers) bones.markers.try_emplace(m.identifier, JointPoint{m.joint, m.offset});
    return bones;
}

// Slot 0 holds the key joint and slot 1 the head joint, and one usable joint is enough for a
// result. Readers must test `usable` before the index, since a missing joint also has index 0.
std::optional<BodyTwist> body_twist_of(const DisplayModel& model) {
    BodyTwist twist;
    const std::optional<uint16_t> tj[2] = {model.key_joint, model.head_joint};
    bool usable = false;
    for (size_t k = 0; k < 2; ++k) {
        // The index must lie within the pivots: with 40 pivots joint 39 is usable and joint 40 is
        // not.
        twist.joints[k].usable = tj[k] && *tj[k] < model.pivots.size();
        twist.joints[k].index = tj[k].value_or(0);
        usable = usable || twist.joints[k].usable;
    }
    if (!usable) return std::nullopt;
    return twist;
}

// Without a character look the dress stays empty. An unset `visible` means no geoset filter to the
// later steps, so all parts are shown; it is not the same as an empty set, which would hide them.
Dress dress_character(Resources& r, const Look& look, const DisplayModel& model) {
    Dress out;
    if (!look.look) return out;
    const CharLook& l = *look.look;
    const auto eg = equip_geosets(r.items ? &r.items->catalog : nullptr, look.worn.body, look.worn.cape,
                                  look.worn.helm, look.worn.tabard_preview);
    if (r.characters)
        out.visible = r.characters->geosets.visible_geosets(l.race, l.gender, l.hair_style, l.facial_hair, eg);
    // The skin materials need the asset server. Without it `skins` stays empty, while the geoset
    // choice above still holds.
    if (r.server)
        out.skins = build_char_skin_materials(l, look.atlas, look.worn.cape, r.items ? &r.items->catalog : nullptr,
                                              r.sections, *model.parts, *r.server,
                                              r.materials ? &*r.materials : nullptr);
    return out;
}

SpawnContext spawn_context(engine::Commands& cmds, const Resources& r, engine::Entity e, const AttachInputs& in,
                           const DisplayModel& model, std::optional<Rig>& rig, const Dress& dress,
                           const ObjectDescription& object) {
    SpawnContext ctx;
    ctx.unit = e;
    // Points into `dress`, so the context must not outlive it; attach_one keeps both as locals.
    ctx.skins = &dress.skins;
    ctx.object = object;
    // A fresh unit's parts wait with it until the world is shown; a re-attached one is shown.
    ctx.fade = in.reattached ? mm::PartFade::shown() : mm::PartFade::pending(r.now, in.appear);
    ctx.body_center = model.body_center;
    ctx.now = r.now;
    // Slot 0 is also what an entity without a rig gets, and seat_rig seeds no rows for it. The
    // separate `skeleton` flag tells a rig with slot 0 from no rig.
    ctx.rig_slot = rig ? rig->second : 0;
    ctx.skeleton = rig.has_value();
    ctx.kind_flags = object.flags;
    ctx.stand_bound = stand_bound(model);
    if (rig)
        for (const auto& p : *model.parts) {
            // A card hidden by the geoset filter gets no anchor. Anchors are stored by bone, so
            // cards on the same bone share one entry.
            if (!p.billboard || (dress.visible && !dress.visible->contains(p.geoset))) continue;
            if (auto a = rig->first.anchor_for(cmds, e, p.billboard->bone)) ctx.anchors[p.billboard->bone] = *a;
        }
    return ctx;
}

void spawn_part_groups(engine::Commands& cmds, engine::EntityCommands& unit, Resources& r,
                       const DisplayModel& model, const Dress& dress, const SpawnContext& ctx, const AttachInputs& in) {
    auto groups = guard_groups(form_groups(*model.parts, dress.visible ? &*dress.visible : nullptr), *model.parts,
                               &dress.skins);
    bool fades = false;
    for (const BodyGroup& g : groups) {
        // spawn_group must stay on the left of the ||. With `fades` first, the short circuit would
        // skip the spawning of each group after the first one that fades.
        fades = spawn_group(cmds, group_part(r.merged, r.meshes, *model.parts, g.indices), g.indices, ctx, r.mat) ||
                fades;
    }
    // One fading group is enough to make the whole unit wait. A re-attached unit with no fading
    // group loses the fade component that an earlier build may have left.
    if (fades) unit.insert(mm::UnitAppearFade::waiting(r.now, in.appear));
    else if (in.reattached) unit.remove<mm::UnitAppearFade>();
}

engine::Transform apply_scale(const engine::World& w, engine::EntityCommands& unit, engine::Entity e,
                              const net::NetEntity& ne) {
    // The scale lives on the unit's transform only (the parts are never scaled by it); while the
    // display refresh eases a scale change the transform carries the eased value and keeps it.
    engine::Transform placement;
    if (const auto* t = w.get<engine::Transform>(e)) placement = *t;
    // If the ease has reached 1.2 on its way to 1.5, the returned placement keeps 1.2 and no
    // Transform is queued; writing 1.5 here would make the unit jump.
    const bool easing = w.has<entities::live_display::ScaleEase>(e);
    if (!easing) placement.scale = glm::vec3(ne.scale);
    // This insert is only queued, so `w` still shows the old scale. The emitters therefore use the
    // returned placement and not the component.
    if (!easing && w.has<engine::Transform>(e)) {
        engine::Transform t = *w.get<engine::Transform>(e);
        t.scale = glm::vec3(ne.scale);
        unit.insert(t);
    }
    return placement;
}

void stamp_unit(engine::EntityCommands& unit, const net::NetEntity& ne, const Equipment* equipment,
                const DisplayModel& model) {
    // Only a player keeps a copy of the equipment its dress was built from.
    if (ne.kind == EntityKind::Player && equipment) unit.insert(AppliedEquipment{*equipment});
    unit.insert(player::camera::CameraPivot{model.camera_pivot[0], model.camera_pivot[1]})
        .insert(OverheadFallback{model.overhead_fallback})
        .insert(StandBoxHeight{model.stand_box_height})
        .insert(quarnel_app::target::SelectionRadius{model.selection_radius});
}

// Runs before seat_rig, because emitters, lights and ribbons all ask the rig for the anchor entity
// of their bone. Without a rig, or when it yields no anchor, they are tied to the entity instead.
void spawn_effects(engine::Commands& cmds, engine::Entity e, const net::NetEntity& ne, const DisplayModel& model,
                   std::optional<Rig>& rig, const engine::Transform& placement) {
    for (const auto& em : model.emitters) {
        quarnel_world::particles::JointBinding binding;
        binding.model_entity = e;
        if (rig)
            if (auto a = rig->first.anchor_for(cmds, e, em.anchor_bone)) {
                // The anchor sits at its joint's pivot: the emitter keeps its offset from there.
                binding.joint = *a;
                binding.anchor_entity = *a;
                // The emitter's own host pivot, if it has one, takes precedence over the pivot of
                // its bone.
                const auto& pivot = em.host_pivot ? *em.host_pivot : em.bone_pivot;
                binding.pivot = glm::vec3(pivot[0], pivot[1], pivot[2]);
            }
        quarnel_world::particles::spawn_emitter(cmds, em, placement, binding, {std::nullopt, e});
    }
    std::unordered_map<int16_t, engine::Entity> light_joints;
    if (rig)
        for (const auto& l : model.lights) {
            const auto& d = l.definition;
            // Only a visible light of kind 1 with a bone gets a joint entity. The test for a
            // negative bone must come before the cast below, which would turn -1 into 65535.
            if (d.kind != 1 || d.bone < 0 || d.hidden) continue;
            if (auto a = rig->first.anchor_for(cmds, e, uint16_t(d.bone))) light_joints[d.bone] = *a;
        }
    // Captures the local map by reference and is passed by address, so it may be used only during
    // the call below. A light whose bone was skipped above finds nothing here.
    const entities::carried_light::JointEntities joints_of = [&](int16_t j) -> std::optional<engine::Entity> {
        auto it = light_joints.find(j);
        return it == light_joints.end() ? std::nullopt : std::optional(it->second);
    };
    entities::carried_light::spawn_carried_lights(cmds, model.lights, e, &joints_of);
    for (const auto& rb : model.ribbons) {
        std::optional<engine::Entity> anchor;
        // The ribbon is told separately whether an anchor was found, since the entity that takes
        // its place would not show the difference.
        if (rig) anchor = rig->first.anchor_for(cmds, e, rb.definition.bone);
        quarnel_world::ribbons::spawn_ribbon(cmds, rb, anchor.value_or(e), anchor.has_value(), ne.scale, e, e,
                                             std::nullopt);
    }
}

// Has to be the last step that uses the rig: its first half is moved into the entity here, and no
// anchor can be asked for afterwards. The slot number is still read below.
void seat_rig(engine::Commands& cmds, engine::EntityCommands& unit, engine::Entity e, const DisplayModel& model,
              std::optional<Rig>& rig) {
    if (!rig) return;
    unit.insert(std::move(rig->first));
    // The palette rows start at rest, so the first frame never draws the mesh collapsed onto zero
    // rows before the pose has been composed.
    if (rig->second != 0 && model.inverse_bindposes)
        cmds.queue([e, ibp_handle = *model.inverse_bindposes](engine::World& w) {
            // Runs when the queue is applied, after the inserts queued before it, so the pose is
            // looked up in the world at that time. The lambda owns its handle copy, because it
            // runs after this function has returned.
            const auto* pose = w.get<ra::RigPose>(e);
            const auto* skin = w.get<quarnel_world::rig_palette::RigSkin>(e);
            const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
            const auto* ibp = ibps ? ibps->get(ibp_handle) : nullptr;
            // If any piece is missing, for instance bind poses that are not loaded yet, the rows
            // are left unseeded. The palettes are tested through `res`, so `res_mut` is reached
            // only when rows are written.
            if (!pose || !skin || !ibp || !w.res<quarnel_world::rig_palette::RigPalettes>()) return;
            const auto* g = w.get<engine::GlobalTransform>(e);
            ra::seed_rig_rows(*pose, g ? *g : engine::GlobalTransform{}, *skin, ibp->matrices,
                              *w.res_mut<quarnel_world::rig_palette::RigPalettes>());
        });
}

}  // namespace quarnel_app::dressing::attach_steps
