/*
 * Keeps the item roots hanging on a unit in step with the slots it should show. attach_held_items
 * compares the effective slots with the `HeldAttached` record of its last pass, despawns, moves or
 * rebuilds the root of each slot that differs, and writes a new record. spawn_slot settles the
 * anchor and the item's own rig first, because the parts, emitters and ribbons that follow depend
 * on the palette slot and pose chosen there. Spawns, despawns and re-parenting wait in one command
 * queue until the end of the pass, while the portrait data of a moved item is edited in the world
 * at once. Billboard cards stand outside the root's hierarchy, so despawn_orphans has to run to
 * collect them once their root is gone.
 */
#include "quarnel_app/game/dressing/held.hpp"

#include <algorithm>

#include "engine/anim/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/dressing/parts.hpp"
#include "quarnel_app/game/entities/carried_light.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_rider.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::dressing {

namespace {
namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace rp = quarnel_world::rig_palette;
namespace bb = quarnel_world::billboard;
namespace da = quarnel_world::doodad_anim;
namespace pt = quarnel_world::particles;
namespace wt = world_touch;
namespace portrait = quarnel_app::portrait;
namespace interior = quarnel_world::lighting::interior;
namespace pick = quarnel_world::wmo_portal::pick;
using entities::display::DisplayModel;
using entities::display::EntityPart;

// Rigid riders get one matrix in every bone; this handle names no loaded bind poses, which is what
// the rider writer takes for "write rigidly".
const engine::Handle<engine::SkinnedMeshInverseBindposes> kRigidBindposes =
    engine::Handle<engine::SkinnedMeshInverseBindposes>::fixed(0x9A27'B1DEu);

// A descendant walk of a moved item stops here; an item has a handful of parts and joints.
constexpr size_t kMaxWalk = 4096;

engine::Transform at(glm::vec3 p) {
    engine::Transform t;
    t.translation = p;
    return t;
}

// One unit whose slots differ from its record. Both states are copies, so the pass can change the
// world while it compares them.
struct Unit {
    engine::Entity e;
    HeldSlots wanted;
    HeldAttached before;
};

// What every drawn piece of one slot shares.
struct SlotSpawn {
    engine::Entity unit, root;
    JointPoint point;
    uint16_t attach = 0;
    // The palette slot written into the mesh tag: the item's own one, else the unit's, else 0.
    uint16_t tag_slot = 0;
    // Whether the item got a palette slot of its own, without which its parts are drawn with their
    // plain mesh.
    bool palette = false;
    // Whether the item runs its own pose and clip; the alpha tracks then follow the root's clip.
    bool flexes = false;
    glm::vec3 bake_point{0.0f};
    mm::PartFade fade = mm::PartFade::shown();
    float now = 0;
};

// One drawn piece (a mesh child or a free card) with its tag, bounds, fade, interior light and
// material animation.
engine::EntityCommands spawn_drawn(engine::Commands& cmds, const EntityPart& part, engine::Handle<engine::Mesh> mesh,
                                   const SlotSpawn& s) {
    // The fade picks both the starting material and the alpha, and the alpha travels in the mesh
    // tag beside the palette slot. The two have to come from the same seed, or the piece would
    // start with a material that doesn't match its alpha.
    const auto [material, alpha] = s.fade.seed(mm::SeedMaterials{part.material, part.variants[3]}, s.now);
    auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Mesh3d{std::move(mesh)},
                         engine::MeshMaterial3d<mm::ModelMaterial>{material},
                         mm::ModelPart{mm::PartClass::Creature, mm::blend_class_of(part.batch.flags.blend_mode)},
                         pick::PickMesh{part.batch.submesh},
                         engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(s.tag_slot, alpha)},
                         engine::InheritedVisibility{}, engine::ViewVisibility{});
    if (part.bounds) ec.insert(engine::Aabb{part.bounds->center, part.bounds->half_extents});
    // Only a part with an interior variant can switch to interior light. It is lit at the shared
    // bake point and classified by the unit, so the pieces of one item aren't judged one by one.
    if (part.variants[1])
        ec.insert(interior::InteriorLit{s.bake_point, *part.variants[1], part.material})
            .insert(interior::ClassifiedBy{s.unit});
    if (part.batch.alpha_track)
        ec.insert(s.flexes ? da::MatAnim::following(part.batch.alpha_track, s.root)
                           : da::MatAnim::make_resting(part.batch.alpha_track));
    if (mat_animated(part, false)) ec.insert(da::AnimMatPart{mm::lane_id(part.material.id())});
    s.fade.dress(ec, mm::DressMaterials{part.material, part.variants[3], part.variants[2], part.variants[4]});
    return ec;
}

// Returns a copy, empty for an entity without children, so the caller holds no reference into the
// world's child list.
std::vector<engine::Entity> children_of(const engine::World& w, engine::Entity e) {
    std::vector<engine::Entity> out;
    if (const auto* c = w.get<engine::Children>(e))
        for (engine::Entity x : *c) out.push_back(x);
    return out;
}

// One slot's root and everything it carries; none when the attachment, the pose or the anchor is
// missing.

std::optional<engine::Entity> spawn_slot(engine::World& w, engine::Commands& cmds, rp::RigPalettes* palettes,
                                         engine::Entity unit, size_t k, const HeldSlot& slot,
                                         const DisplayModel& model) {
    const auto* bones = w.get<BoneAttach>(unit);
    if (!bones) return std::nullopt;
    auto found = bones->attachments.find(slot.attach);
    if (found == bones->attachments.end() || !w.has<ra::RigPose>(unit)) return std::nullopt;
    // Copied, because the mutable access to the unit's pose and the commands that follow shouldn't
    // depend on a reference into the attachment map.
    const JointPoint point = found->second;
    const auto anchor = w.get_mut<ra::RigPose>(unit)->anchor_for(cmds, unit, point.joint);
    if (!anchor) return std::nullopt;

    // Nothing is mirrored or rescaled: the anchor's joint turns the item, the hierarchy scales it.
    auto root = cmds.spawn(at(point.offset), engine::GlobalTransform{}, engine::Visibility::Inherited,
                           engine::InheritedVisibility{}, mm::ParentModel{unit});
    quarnel_world::wmo_portal::vis_chain_only(root);
    engine::set_parent(root, *anchor);
    const engine::Entity r = root.id();
    // This only leaves the request: attach_item_glows finds the component later and hangs the
    // effects once their models are loaded. The offset and joint are stored so that the portrait
    // mirrors of the glow can be placed from the unit's joint. Visual 0 means no glow.
    if (slot.visual != 0) root.insert(ItemGlow{slot.display, slot.visual, point.offset, point.joint, slot.attach, slot.kind});

    // Slot extras from the model's tip points.
    if (model.trail_anchors) {
        // The same two tip points serve different slots: slot 2 hung on attachment 2 makes them
        // the ends of a string, slots 0 and 1 make them the edge of a trail. The string also needs
        // the rest position of each tip's bone, because its joints can move.
        const auto& [top, bottom] = *model.trail_anchors;
        if (k == 2 && slot.attach == 2)
            root.insert(wt::Bowstring{unit,
                                      {wt::StringJoint{top.bone, top.position}, wt::StringJoint{bottom.bone, bottom.position}},
                                      {joint_rest(model.pivots, top.bone), joint_rest(model.pivots, bottom.bone)}});
        if (k <= 1) root.insert(wt::WeaponTrail{wt::TrailState{}, {top.position, bottom.position}});
    }
    if (k == 0 && model.cch_marker) root.insert(wt::FishingPoleTip{unit, *model.cch_marker});

    // The item's own rig: joint entities for welded billboards, else palette slots riding the
    // unit's joint; a flexing ranged weapon also gets a pose and a player of its own.
    static const std::vector<EntityPart> kNoParts;
    // The static empty list gives a model without parts something to refer to for the rest of the
    // function, where the cards are kept as pointers into this list.
    const auto& parts = model.parts ? *model.parts : kNoParts;
    const bool flexes = k == 2 && item_flexes(model);
    const auto joint_count = uint32_t(model.pivots.size());
    std::optional<uint16_t> palette;
    std::optional<ra::RigPose> own_pose;
    // A welded billboard needs real joint entities, since single bones must turn by themselves.
    // This case is tested first and so wins over a flexing model, which then gets no pose or
    // player of its own.
    if (model.inverse_bindposes && joint_count > 0 && model.welds_billboard()) {
        auto joints = rp::spawn_joints(cmds, r, r, model.pivots);
        // The billboard rig has to be made before the skin is allocated, because the allocation
        // takes the joint list over by move.
        if (auto rig = bb::make_joint_rig(model.pivots, joints, r)) root.insert(std::move(*rig));
        if (palettes)
            if (auto skin = rp::RigSkin::allocate(*palettes, std::move(joints), *model.inverse_bindposes)) {
                palette = skin->slot;
                engine::log::debug(kLog, "item rig: display {} welds a billboard bone → palette slot {} ({} bones)",
                                   slot.display, skin->slot, joint_count);
                root.insert(std::move(*skin));
            }
    } else if (joint_count > 0 && std::any_of(parts.begin(), parts.end(), [](const EntityPart& p) {
                   return !p.billboard && p.skinned_mesh.has_value();
               })) {
        // A flexing item needs its real bind poses, as its bones move against each other. A rigid
        // one takes the marker handle and rides the unit's joint as a block.
        const auto ibp = flexes && model.inverse_bindposes ? *model.inverse_bindposes : kRigidBindposes;
        // Without the palette resource, or when the allocation gives nothing, the item keeps no
        // slot and falls back to its plain meshes further down. A flexing item then stays rigid
        // too, as its pose is made only inside this branch.
        if (palettes)
            if (auto skin = rp::RigSkin::allocate_bones(*palettes, joint_count, ibp)) {
                palette = skin->slot;
                root.insert(quarnel_world::rig_rider::RigRider{unit, point.offset, point.joint, skin->slot})
                    .insert(std::move(*skin));
                if (flexes) {
                    // item_flexes has already required animations, so this dereference holds
                    // whenever `flexes` is true.
                    const auto& anims = *model.animations;
                    engine::AnimationPlayer player;
                    // A model without an idle clip still gets its player, graph and pose; the
                    // player just starts with nothing playing.
                    if (const auto* idle = anims.idle_clip()) {
                        auto& playing = player.play(idle->node);
                        if (idle->flag == 1) playing.repeat_forever();
                    }
                    root.insert(std::move(player))
                        .insert(engine::AnimationGraphHandle{anims.graph})
                        .insert(anims)
                        .insert(wt::RangedProp{unit});
                    // The pose stays local for now: the emitters below ask it for anchors, and it
                    // is moved onto the root only after the last of them.
                    own_pose = ra::RigPose::make(r, model.pivots);
                }
            }
    }

    // Mesh parts under the root; cards free-standing, each with a portrait mirror under the root.
    SlotSpawn s;
    s.unit = unit;
    s.root = r;
    s.point = point;
    s.attach = slot.attach;
    s.palette = palette.has_value();
    s.flexes = own_pose.has_value();
    const auto* unit_skin = w.get<rp::RigSkin>(unit);
    // With an own slot 12 and a unit slot 7 the parts are tagged 12; without an own slot they are
    // tagged 7; if the unit has no skin either, 0.
    s.tag_slot = palette ? *palette : unit_skin ? unit_skin->slot : 0;
    const auto* bake = w.get<interior::BodyBakeCenter>(unit);
    // The unit's bake centre is preferred, so the item is lit from the same point as its bearer;
    // the item's own centre is the fallback.
    s.bake_point = bake ? bake->local : model.body_center;
    const auto* appear = w.get<mm::UnitAppearFade>(unit);
    const auto* time = w.res<engine::FrameTime>();
    s.now = time ? time->elapsed_secs() : 0.0f;
    s.fade = fade_following(appear);

    std::vector<const EntityPart*> cards;
    for (const auto& part : parts) {
        if (part.billboard) {
            cards.push_back(&part);
            continue;
        }
        // The skinned mesh is only usable with a palette slot to read its matrices from. The
        // portrait rider gets the same choice, so the booth copies the mesh that is really drawn.
        const auto mesh = s.palette && part.skinned_mesh ? *part.skinned_mesh : part.mesh;
        auto ec = spawn_drawn(cmds, part, mesh, s);
        ec.insert(engine::Visibility::Inherited)
            .insert(portrait::PortraitRider{
                .mesh = mesh, .material = part.material, .offset = point.offset, .joint = point.joint,
                .attachment = slot.attach});
        engine::set_parent(ec, r);
    }
    for (const EntityPart* part : cards) {
        // A card stands outside the root's hierarchy and goes with the root.
        spawn_drawn(cmds, *part, part->mesh, s)
            .insert(engine::Visibility::Visible)
            .insert(bb::BillboardCard::following(*part->billboard, r))
            .insert(DespawnWith{r});
        // The card itself can't be reached from the root, so its mirror is a separate child of the
        // root. That is how reseat finds it when the item moves and how it goes away with the
        // root. Its offset adds the card's pivot to the item's place on the joint.
        auto mirror = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                 engine::InheritedVisibility{},
                                 portrait::PortraitBillboard{.offset = point.offset + part->billboard->pivot,
                                                             .mesh = part->mesh,
                                                             .material = part->material,
                                                             .attachment = slot.attach,
                                                             .joint = point.joint,
                                                             .kind = uint8_t(part->billboard->kind)});
        engine::set_parent(mirror, r);
    }

    // Emitters: on a camera-facing frame when their joint faces the camera, else on the joint of the
    // item's own pose, else on the root.
    const auto* unit_at = w.get<engine::Transform>(unit);
    // Emitters and ribbons take one number for the scale, so the largest axis stands for all
    // three: a unit scaled (1, 1.2, 1) gives 1.2. A unit without a transform counts as 1.
    const float unit_scale = unit_at ? std::max({unit_at->scale.x, unit_at->scale.y, unit_at->scale.z}) : 1.0f;
    if (!model.emitters.empty()) {
        root.insert(portrait::PortraitEffects{
            .emitters = model.emitters, .attachment = slot.attach, .offset = point.offset, .joint = point.joint});
        engine::Transform placement;
        placement.scale = glm::vec3(unit_scale);
        for (const auto& em : model.emitters) {
            pt::JointBinding binding;
            binding.model_entity = r;
            binding.lit_by = unit;
            engine::Entity parent = r;
            // Both conditions are needed: kind 255 asks for no camera-facing frame, and without a
            // host pivot there is no point to turn about.
            if (em.anchor_kind != 255 && em.host_pivot) {
                quarnel_assets::model::BillboardInfo info;
                // The card works in engine axes, so its pivot is converted here, while the binding
                // below keeps the same pivot unconverted, in the frame of the emitter's
                // definition.
                info.pivot = quarnel_assets::coords::game_to_engine(*em.host_pivot);
                info.bone = em.anchor_bone;
                info.kind = quarnel_assets::model::BillboardKind(em.anchor_kind);
                // The frame follows the root without being its child, hence the owner link that
                // lets despawn_orphans remove it.
                parent = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, bb::BillboardCard::following(info, r),
                                    DespawnWith{r})
                             .id();
                binding.pivot = pt::vec3(*em.host_pivot);
                engine::log::debug(kLog, "item fx: display {} bone {} rides a {} billboard frame (pivot {}, chain offset {:.3f} yd)",
                                   slot.display, em.definition.bone, quarnel_m2::models::types::to_string(info.kind),
                                   vec_debug(info.pivot), glm::length(pt::vec3(em.definition.position) - binding.pivot));
            } else if (own_pose) {
                // If the pose has no anchor for this bone, the parent stays the root and the
                // binding keeps its default pivot.
                if (auto a = own_pose->anchor_for(cmds, r, em.definition.bone)) {
                    parent = *a;
                    binding.pivot = pt::vec3(em.bone_pivot);
                }
            }
            binding.joint = parent;
            binding.anchor_entity = parent;
            pt::SequenceSelection sequence;
            // A flexing item's emitters follow its own clip; a rigid one's run on their own clock.
            if (own_pose) sequence.owner = r;
            pt::spawn_emitter(cmds, em, placement, binding, sequence);
        }
    }

    entities::carried_light::spawn_carried_lights(cmds, model.lights, r);

    // As with the emitters, a ribbon is given the root as the owner of its clip only when the item
    // has its own pose.
    for (const auto& rb : model.ribbons)
        quarnel_world::ribbons::spawn_ribbon(cmds, rb, r, false, unit_scale, own_pose ? std::optional(r) : std::nullopt,
                                             r, std::nullopt);

    if (own_pose) {
        engine::log::debug(kLog, "ranged flex: unit {} display {} → prop clock ({} bones, {} anchors)", unit,
                           slot.display, joint_count, own_pose->anchors.size());
        // Has to come after the emitter loop: the move empties the local pose, and anchors
        // requested from it later would be missing from the component.
        root.insert(std::move(*own_pose));
    }
    engine::log::debug(kLog, "held attach: unit {} display {} → attach {} (bone {}, {} parts)", unit,
                       slot.display, slot.attach, point.joint, parts.size());
    return r;
}

// The mirrors, glow and rider of a moved item follow it to the new joint, shifted by the move.
void reseat(engine::World& w, engine::Entity root, uint16_t joint, uint16_t attach, glm::vec3 shift) {
    // Portrait offsets are relative to the unit's joint, so moving the root alone would leave them
    // at the old place. Example: going from attachment offset (0, 0, 1) to (0, 2, 0) gives a shift
    // of (0, 2, -1), and a mirror at (0, 0.5, 1) ends at (0, 2.5, 0). Adding the shift instead of
    // setting the new offset keeps each piece's own pivot.
    std::vector<engine::Entity> stack{root};
    for (size_t steps = 0; !stack.empty() && steps < kMaxWalk; ++steps) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        if (auto* m = w.get_mut<portrait::PortraitRider>(e)) {
            m->joint = joint;
            m->attachment = attach;
            m->offset += shift;
        }
        if (auto* m = w.get_mut<portrait::PortraitBillboard>(e)) {
            m->joint = joint;
            m->attachment = attach;
            // A mirror without an offset stays without one; only a set offset is shifted.
            if (m->offset) *m->offset += shift;
        }
        if (auto* m = w.get_mut<portrait::PortraitEffects>(e)) {
            m->joint = joint;
            m->attachment = attach;
            m->offset += shift;
        }
        // Updating the glow request matters when its models are still loading: the mirrors made
        // later by attach_item_glows take their joint and offset from here.
        if (auto* g = w.get_mut<ItemGlow>(e)) {
            g->bone = joint;
            g->attach = attach;
            g->offset += shift;
        }
        for (engine::Entity c : children_of(w, e)) stack.push_back(c);
    }
}

// Re-hangs a root on a new attachment point; false when either point or the anchor is missing.
bool move_slot(engine::World& w, engine::Commands& cmds, engine::Entity unit, engine::Entity root, const HeldSlot& from,
               const HeldSlot& to) {
    // The old point is needed as well as the new one, since the shift is the difference between
    // them. All the checks come before the first change to the item, so on false the root still
    // hangs where it was and the caller can rebuild it.
    const auto* bones = w.get<BoneAttach>(unit);
    if (!bones || !w.alive(root)) return false;
    auto a = bones->attachments.find(from.attach), b = bones->attachments.find(to.attach);
    if (a == bones->attachments.end() || b == bones->attachments.end() || !w.has<ra::RigPose>(unit)) return false;
    const JointPoint was = a->second, now = b->second;
    const auto anchor = w.get_mut<ra::RigPose>(unit)->anchor_for(cmds, unit, now.joint);
    if (!anchor) return false;
    auto ec = cmds.entity(root);
    engine::set_parent(ec, *anchor);
    ec.insert(at(now.offset));
    // Only a root with its own palette slot and no welded billboard has a rider. It carries its
    // own copy of joint and offset, so re-parenting alone would leave the skinned parts following
    // the old joint.
    if (auto* rider = w.get_mut<quarnel_world::rig_rider::RigRider>(root)) {
        rider->joint = now.joint;
        rider->offset = now.offset;
    }
    reseat(w, root, now.joint, to.attach, now.offset - was.offset);
    engine::log::debug(kLog, "held move: unit {} display {} → attach {} (bone {})", unit, to.display, to.attach,
                       now.joint);
    return true;
}

// The attachment is left out on purpose of the comparison: two slot values that are equal here but
// differ as a whole are the case move_slot handles.
bool same_item(const HeldSlot& a, const HeldSlot& b) {
    return a.display == b.display && a.visual == b.visual && a.kind == b.kind;
}

}  // namespace

// Only translations are added. With joint 0 at (0, 0, 1) as the top, joint 1 at (0, 1, 0) under it
// and joint 2 at (1, 0, 0) under joint 1, joint 2 rests at (1, 1, 1). A negative parent ends the
// chain.
glm::vec3 joint_rest(std::span<const quarnel_assets::model::ModelJoint> joints, uint16_t joint) {
    glm::vec3 sum{0.0f};
    size_t i = joint;
    for (size_t steps = 0; i < joints.size() && steps < joints.size(); ++steps) {
        sum += joints[i].rest_translation;
        if (joints[i].parent < 0) break;
        i = size_t(joints[i].parent);
    }
    return sum;
}

bool item_flexes(const DisplayModel& model) {
    if (model.pivots.empty() || !model.animations) return false;
    const auto& lookup = model.animations->animation_lookup;
    // 0xFFFF marks an animation the model doesn't have, and a lookup too short to hold the id
    // counts the same: a table of 161 entries can map 160 but not 161.
    const auto maps = [&](size_t id) { return lookup.size() > id && lookup[id] != 0xFFFF; };
    return maps(160) || maps(161);
}

HeldSlots effective_slots(const HeldItems& held, const entities::ItemDisplays* items) {
    HeldSlots out{};
    if (!items) return out;
    for (size_t k = 0; k < kHeldSlots; ++k) {
        if (!held.slots[k]) continue;
        const auto* m = item_model(*items, held.slots[k]->display, held.slots[k]->kind);
        // A slot that changes to an item still loading reads as empty, so the old root is removed
        // at once and the new one appears on a later pass, when the model has finished.
        if (m && !m->pending()) out[k] = held.slots[k];
    }
    return out;
}

void attach_held_items(engine::World& w) {
    const auto* items = w.res<entities::ItemDisplays>();
    if (!items) return;
    std::vector<Unit> work;
    for (auto [e, held, attached] :
         w.query<engine::Entity, const HeldItems&, engine::Opt<const HeldAttached>, engine::With<BoneAttach>,
                 engine::Without<net::DespawnFade>>()) {
        HeldSlots wanted = effective_slots(held, items);
        // The comparison keeps an unchanged unit free of any work. A unit without a record passes
        // even with all slots empty, and gets its first record below.
        if (attached && attached->slots == wanted) continue;
        work.push_back({e, wanted, attached ? *attached : HeldAttached{}});
    }
    if (work.empty()) return;
    auto* palettes = w.res_mut<rp::RigPalettes>();
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (Unit& u : work) {
        HeldAttached next;
        // The record holds what was wanted, even for a slot where spawn_slot returns no root. Such
        // a slot compares equal on the next pass and is tried again only when its value changes.
        next.slots = u.wanted;
        for (size_t k = 0; k < kHeldSlots; ++k) {
            const auto& was = u.before.slots[k];
            const auto& now = u.wanted[k];
            const auto& root = u.before.roots[k];
            // The root has to be carried over by hand, because the new record starts with no roots
            // and replaces the old one whole.
            if (was == now) {
                next.roots[k] = root;
                continue;
            }
            if (!now) {
                if (root && w.alive(*root)) {
                    auto ec = cmds.entity(*root);
                    // This takes the root and its children. The cards and camera-facing frames go
                    // later, when despawn_orphans finds their owner dead.
                    engine::despawn_recursive(ec);
                }
                continue;
            }
            // The move is tried before any despawn, and move_slot itself checks that the root is
            // alive. When it returns false, control falls through to the rebuild below.
            if (was && root && same_item(*was, *now) && move_slot(w, cmds, u.e, *root, *was, *now)) {
                next.roots[k] = root;
                continue;
            }
            if (root && w.alive(*root)) {
                auto ec = cmds.entity(*root);
                engine::despawn_recursive(ec);
            }
            const auto* model = item_model(*items, now->display, now->kind);
            // A finished model with nothing to draw still gets its root: the slot's glow, trail, string
            // or pole tip hang there.
            if (model) next.roots[k] = spawn_slot(w, cmds, palettes, u.e, k, *now, *model);
        }
        // The record may name roots that are still waiting in the queue; they exist once the queue
        // has been applied.
        cmds.entity(u.e).insert(std::move(next));
    }
    queue.apply(w);
}

// The entities are collected first, so that nothing is despawned while the query is running. The
// second alive check is needed because a recursive despawn may already have taken an entity
// further down the list.
void despawn_orphans(engine::World& w) {
    std::vector<engine::Entity> gone;
    for (auto [e, link] : w.query<engine::Entity, const DespawnWith&>())
        if (!w.alive(link.owner)) gone.push_back(e);
    for (engine::Entity e : gone)
        if (w.alive(e)) engine::despawn_recursive(w, e);
}

}  // namespace quarnel_app::dressing
