/*
 * Keeps the item entities hung on a unit in step with what it should hold, by comparing the wanted
 * slots with the record of the last pass. A slot that differs is moved, cleared or rebuilt, and
 * the new slots and roots are written back to the unit as the next pass's reference. Spawns, moves
 * and despawns collect in one command queue that is applied once, after the last unit. Billboard
 * parts are not children of their slot's root, so a separate pass removes them once that root is
 * gone.
 */
#include "quarnel_app/dressing/held.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/dressing/item_models.hpp"
#include "quarnel_app/entities/catalogs.hpp"
#include "quarnel_app/net/objects.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::dressing {

namespace {
const engine::log::Target kLog{"quarnel_app::dressing"};
namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace pick = quarnel_world::wmo_portal::pick;

engine::Transform at(glm::vec3 p) {
    engine::Transform t;
    t.translation = p;
    return t;
}

// A copy of what one unit needs, so the work loop doesn't depend on component references taken
// during the query.
struct Unit {
    engine::Entity e;
    HeldSlots wanted;
    HeldAttached before;
};

// One slot's root and parts; none when the attachment, the pose or the anchor is missing.
std::optional<engine::Entity> spawn_slot(engine::World& w, engine::Commands& cmds, engine::Entity unit, size_t k,
                                         const HeldSlot& slot, const entities::display::DisplayModel& model) {
    const auto* bones = w.get<BoneAttach>(unit);
    if (!bones) return std::nullopt;
    auto point = bones->attachments.find(slot.attach);
    if (point == bones->attachments.end() || !w.has<ra::RigPose>(unit)) return std::nullopt;
    const auto anchor = w.get_mut<ra::RigPose>(unit)->anchor_for(cmds, unit, point->second.joint);
    if (!anchor) return std::nullopt;
    // The root's transform is only the attachment offset, because its parent, the joint's anchor,
    // supplies the rest of the placement.
    auto root = cmds.spawn(at(point->second.offset), engine::GlobalTransform{}, engine::Visibility::Inherited,
                           engine::InheritedVisibility{}, mm::ParentModel{unit});
    engine::set_parent(root, *anchor);
    // The glow carries its own copy of offset, joint and attachment, which is why move_slot has to
    // rewrite it when the root moves.
    if (slot.visual != 0)
        root.insert(ItemGlow{slot.display, slot.visual, point->second.offset, point->second.joint, slot.attach, slot.kind});

    const auto* skin = w.get<quarnel_world::rig_palette::RigSkin>(unit);
    const uint16_t rig_slot = skin ? skin->slot : 0;
    const auto* appear = w.get<mm::UnitAppearFade>(unit);
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    // An item put on while the unit is still fading in takes up that running fade at the current
    // time; otherwise its parts would start fully shown on a half-faded unit.
    const mm::PartFade fade = appear && appear->kind == mm::UnitAppearFade::Running ? mm::PartFade::running(appear->a)
                                                                                     : mm::PartFade::shown();
    size_t parts = 0;
    // Without a parts list the loop runs zero times and the slot still gets its root.
    for (const auto& part : model.parts ? *model.parts : std::vector<entities::display::EntityPart>{}) {
        const auto [material, alpha] = fade.seed(mm::SeedMaterials{part.material, part.variants[3]}, now);
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Mesh3d{part.mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{material},
                             mm::ModelPart{mm::PartClass::Creature, mm::blend_class_of_mode(part.batch.flags.blend_mode)},
                             pick::PickMesh{part.batch.submesh},
                             engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(rig_slot, alpha)},
                             engine::InheritedVisibility{}, engine::ViewVisibility{});
        // The card has no parent to inherit visibility from, so it is set Visible itself. A
        // recursive despawn of the root doesn't reach it either; the DespawnWith link lets
        // despawn_orphans find it.
        if (part.billboard) {
            // A card stands outside the root's hierarchy and goes with the root.
            ec.insert(engine::Visibility::Visible)
                .insert(quarnel_world::billboard::BillboardCard::following(*part.billboard, root.id()))
                .insert(DespawnWith{root.id()});
        } else {
            ec.insert(engine::Visibility::Inherited);
            engine::set_parent(ec, root.id());
        }
        if (part.bounds) ec.insert(engine::Aabb{part.bounds->center, part.bounds->half_extents});
        fade.dress(ec, mm::DressMaterials{part.material, part.variants[3], part.variants[2], part.variants[4]});
        ++parts;
    }
    engine::log::debug(kLog, "held attach: unit {} display {} → attach {} (bone {}, {} parts)", unit.index,
                       slot.display, slot.attach, point->second.joint, parts);
    (void)k;
    return root.id();
}

// Re-hangs a root on a new attachment point; false when either point or the anchor is missing.
bool move_slot(engine::World& w, engine::Commands& cmds, engine::Entity unit, engine::Entity root, const HeldSlot& from,
               const HeldSlot& to) {
    const auto* bones = w.get<BoneAttach>(unit);
    // Each refusal in this function comes before the root is re-parented, so the caller can still
    // despawn it and build a new one.
    if (!bones || !w.alive(root)) return false;
    auto a = bones->attachments.find(from.attach), b = bones->attachments.find(to.attach);
    if (a == bones->attachments.end() || b == bones->attachments.end() || !w.has<ra::RigPose>(unit)) return false;
    const auto anchor = w.get_mut<ra::RigPose>(unit)->anchor_for(cmds, unit, b->second.joint);
    if (!anchor) return false;
    auto ec = cmds.entity(root);
    engine::set_parent(ec, *anchor);
    ec.insert(at(b->second.offset));
    // Glows store offsets that include the old attachment point, so they are shifted by the
    // difference and not overwritten. Going from point (1,0,0) to (0,0,3) gives a shift of
    // (-1,0,3), and a glow at (1,2,0) ends at (0,2,3).
    const glm::vec3 shift = b->second.offset - a->second.offset;
    std::vector<engine::Entity> stack{root};
    // Walks the root and its descendants depth first, as glows may sit below the root; the step
    // limit bounds the walk.
    for (size_t steps = 0; !stack.empty() && steps < 4096; ++steps) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        if (const auto* glow = w.get<ItemGlow>(e)) {
            ItemGlow g = *glow;
            g.offset += shift;
            g.bone = b->second.joint;
            g.attach = to.attach;
            cmds.entity(e).insert(g);
        }
        if (const auto* children = w.get<engine::Children>(e))
            for (engine::Entity c : *children) stack.push_back(c);
    }
    engine::log::debug(kLog, "held move: unit {} display {} → attach {} (bone {})", unit.index, to.display, to.attach,
                       b->second.joint);
    return true;
}

// The attachment is left out of the comparison, so a slot that differs only there counts as the
// same item and can be moved.
bool same_item(const HeldSlot& a, const HeldSlot& b) {
    return a.display == b.display && a.visual == b.visual && a.kind == b.kind;
}

}  // namespace

HeldSlots effective_slots(const HeldItems& held, const entities::ItemDisplays* items) {
    HeldSlots out{};
    if (!items) return out;
    for (size_t k = 0; k < kHeldSlots; ++k) {
        if (!held.slots[k]) continue;
        const auto* m = item_model(*items, held.slots[k]->display, held.slots[k]->kind);
        // A slot whose model is still pending stays empty here. Once loading ends the result
        // differs from the recorded slots, and that difference alone makes attach_held_items pick
        // the unit up again.
        if (m && !m->pending()) out[k] = held.slots[k];
    }
    return out;
}

void attach_held_items(engine::World& w) {
    const auto* items = w.res<entities::ItemDisplays>();
    // Returning here leaves existing items in place; going on would give empty slots for each unit
    // and strip them.
    if (!items) return;
    std::vector<Unit> work;
    for (auto [e, held, attached] :
         w.query<engine::Entity, const HeldItems&, engine::Opt<const HeldAttached>, engine::With<BoneAttach>,
                 engine::Without<net::DespawnFade>>()) {
        HeldSlots wanted = effective_slots(held, items);
        // A unit with no record yet goes through even with empty hands. It then gets its
        // HeldAttached, and later passes skip it until a slot changes.
        if (attached && attached->slots == wanted) continue;
        work.push_back({e, wanted, attached ? *attached : HeldAttached{}});
    }
    if (work.empty()) return;
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (Unit& u : work) {
        HeldAttached next;
        next.slots = u.wanted;
        for (size_t k = 0; k < kHeldSlots; ++k) {
            const auto& was = u.before.slots[k];
            const auto& now = u.wanted[k];
            const auto& root = u.before.roots[k];
            // Also covers a slot that was empty and stays empty. The root must be carried over,
            // since `next` replaces the whole record.
            if (was == now) {
                next.roots[k] = root;
                continue;
            }
            if (!now) {
                if (root && w.alive(*root)) {
                    auto ec = cmds.entity(*root);
                    engine::despawn_recursive(ec);
                }
                continue;
            }
            // If a slot held display 500 at attachment 1 and now wants 500 at attachment 2, the
            // root is kept and moved. With display 501, same_item fails and the slot is rebuilt
            // below.
            if (was && root && same_item(*was, *now) && move_slot(w, cmds, u.e, *root, *was, *now)) {
                next.roots[k] = root;
                continue;
            }
            // Reached for a different item or a refused move; the old root has to go before its id
            // is dropped from the record.
            if (root && w.alive(*root)) {
                auto ec = cmds.entity(*root);
                engine::despawn_recursive(ec);
            }
            const auto* model = item_model(*items, now->display, now->kind);
            // A model can be done loading and still not be usable. The slot is then recorded
            // without a root, so it isn't tried again on each pass.
            if (model && model->usable()) next.roots[k] = spawn_slot(w, cmds, u.e, k, *now, *model);
        }
        cmds.entity(u.e).insert(std::move(next));
    }
    queue.apply(w);
}

void despawn_orphans(engine::World& w) {
    std::vector<engine::Entity> gone;
    for (auto [e, link] : w.query<engine::Entity, const DespawnWith&>())
        if (!w.alive(link.owner)) gone.push_back(e);
    // Collected first because despawning changes the world being queried. The second alive check
    // matters when an earlier recursive despawn has already taken a later entry.
    for (engine::Entity e : gone)
        if (w.alive(e)) engine::despawn_recursive(w, e);
}

}  // namespace quarnel_app::dressing
