/*
 * Builds the entities that draw one effect instance below a root and keeps its tinted materials
 * moving afterwards. attach_effect_visuals chooses materials first, then the clip, joints and
 * skin, and after that the meshes, cards, decals, emitters and ribbons, since those bind to the
 * joints by bone index. Entity changes are queued on the caller's commands, while material copies
 * go into the store at once. fx_part_material records a copy's id in FxTintAnims, and tick_fx_tint
 * later samples the curve from the same start time and writes the colour into that copy.
 */
#include "quarnel_app/game/entities/spell_fx.hpp"

#include <vector>

#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/ground_fx.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::entities::spell_fx {

namespace detail {

namespace mm = quarnel_world::model_mat;
namespace da = quarnel_world::doodad_anim;
namespace rp = quarnel_world::rig_palette;
namespace pick = quarnel_world::wmo_portal::pick;
using display::EntityPart;

da::UvLoops uv_loops_of(const EntityPart& p) {
    return {p.batch.uv_offset_seq, p.batch.uv_offset_global, p.batch.uv_rotation_seq, p.batch.uv_scale_seq};
}
// Tests the same four tracks that uv_loops_of gathers. The two must stay in step: a part with just
// a track missed here would keep the shared material and never be registered for scrolling.
bool scrolls(const EntityPart& p) {
    return p.batch.uv_offset_seq || p.batch.uv_offset_global || p.batch.uv_rotation_seq || p.batch.uv_scale_seq;
}

// Mesh parts and cards both carry this, so a part gets the same class and blend class whichever
// way it is drawn.
mm::ModelPart model_part(const EntityPart& p) {
    return {mm::PartClass::Creature, mm::blend_class_of(p.batch.flags.blend_mode)};
}

glm::vec3 vec3_of(const quarnel_m2::Vec3& v) { return {v[0], v[1], v[2]}; }

// A part the ground takes as a projected decal instead of a mesh.
bool on_ground(const EntityPart& p, bool ground_level) { return ground_level && p.batch.ground_quad.has_value(); }

// The alpha track of a part, following the animated root when there is one, with the tag that
// carries its opening alpha.
void dress_alpha(engine::EntityCommands& ec, const EntityPart& p, float start, std::optional<size_t> sequence,
                 std::optional<engine::Entity> animated, uint16_t tag_slot) {
    // A part without a track keeps the tag its caller gave it, which for a skinned part is the
    // palette slot at alpha 1.
    if (!p.batch.alpha_track) return;
    auto anim = da::MatAnim::driving_tag(p.batch.alpha_track, start, sequence);
    // Empty when the model was attached without a life cycle or has no clip; the track then relies
    // on `sequence` alone.
    anim.host = animated;
    // Read before the move below, which gives the animation away.
    const float alpha = anim.value;
    // This tag takes the place of the one a skinned part already has, so it must name the palette
    // slot again along with the opening alpha.
    ec.insert(std::move(anim)).insert(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(tag_slot, alpha)});
}

// One ground quad of the model projected as a decal: bound to its joint (with the joint's inverse
// bind matrix when the skin's poses are loaded) or to the root; skipped when its material or the
// material's texture is missing.
void spawn_decal(engine::Commands& cmds, const EntityPart& p, const display::DisplayModel& model, float start,
                 engine::Entity root, const std::vector<engine::Entity>& joints, std::optional<size_t> sequence,
                 std::optional<engine::Entity> animated, FxResources& res) {
    // The caller must have checked that the part has a ground quad; it is dereferenced without a
    // test.
    const auto& quad = *p.batch.ground_quad;
    // A model without pivots has no joints, so every bone index fails this test and the decal
    // hangs from the root.
    const bool on_joint = quad.bone < joints.size();
    const engine::Entity parent = on_joint ? joints[quad.bone] : root;
    glm::mat4 inverse_bind(1.0f);
    if (on_joint && model.inverse_bindposes && res.bindposes)
        if (const auto* poses = res.bindposes->get(model.inverse_bindposes->id()); poses && quad.bone < poses->matrices.size())
            inverse_bind = poses->matrices[quad.bone];
    if (!res.materials) return;
    // The shared material may still be parked, and a lookup finds nothing for a parked one, so it
    // is realized before get.
    mm::parked::realize(*res.materials, p.material.id());
    const auto* material = res.materials->get(p.material.id());
    if (!material || !material->base.base_color_texture) return;
    // Takes bits 4 to 6 of the markers, a value from 0 to 7: markers 0xB0 shift to 11, and the
    // mask leaves 3.
    const uint32_t fog = (material->ext.markers() >> 4) & 7u;
    const auto& flags = p.batch.flags;
    // The decal's track is the part's global colour curve (the model loader keeps no track of its own
    // for a ground quad): the decal samples it from the start time for its colour, and fades with the
    // part's alpha track through the material animation below.
    const engine::Entity decal = quarnel_world::lane::ground_fx::spawn_ground_fx_decal(
        cmds, *material->base.base_color_texture, flags.blend_mode, flags.additive != 0, fog,
        p.batch.colour_global, start, quad, parent, inverse_bind);
    // The same track setup as dress_alpha, without the mesh tag that helper adds for meshes and
    // cards.
    if (p.batch.alpha_track) {
        auto anim = da::MatAnim::driving_tag(p.batch.alpha_track, start, sequence);
        anim.host = animated;
        cmds.entity(decal).insert(std::move(anim));
    }
}

}  // namespace detail

using namespace detail;

// The values fill the struct by position, so their order must follow the field order in the
// header. A resource the world lacks comes back as a null pointer, which the users of this struct
// test for.
FxResources FxResources::of(engine::World& w) {
    return {w.res_mut_untracked<mm::MaterialStore>(),
            w.res_mut_untracked<FxTintAnims>(),
            w.res_mut_untracked<da::UvAnimMaterials>(),
            w.res_mut_untracked<quarnel_world::mat_anim_table::MatAnimTable>(),
            w.res_mut_untracked<rp::RigPalettes>(),
            w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>()};
}

// Falls back to the shared handle when nothing on the part moves, when there is no material store,
// or when the shared material cannot be found. Otherwise it adds a copy to the store and registers
// that copy's id with the tint and scroll tables that exist.
mm::MaterialHandle fx_part_material(const EntityPart& part, float start, engine::Entity root, FxResources& res) {
    const auto& curve = part.batch.colour_global;
    const bool uv = scrolls(part);
    if ((!curve && !uv) || !res.materials) return part.material;
    mm::parked::realize(*res.materials, part.material.id());
    const auto* shared = res.materials->get(part.material.id());
    if (!shared) return part.material;
    // A copy by value, because the shared material may be drawn by other instances and must not
    // take on this one's tint or offset.
    mm::ModelMaterial copy = *shared;
    if (curve) {
        // The fourth value is the batch class the shader reads; the copy keeps the shared one's.
        const auto c = curve->sample(0.0f);
        // The colour at curve time 0 is also what tick_fx_tint computes when the clock equals
        // `start`, so the first tick causes no jump.
        copy.ext.tint = glm::vec4(c[0], c[1], c[2], copy.ext.tint.w);
    }
    if (uv) {
        // The opening scroll offset travels in the z and w values of sun_scale; x and y stay as
        // copied.
        const glm::vec2 seed = uv_loops_of(part).open_offset();
        copy.ext.sun_scale.z = seed.x;
        copy.ext.sun_scale.w = seed.y;
    }
    // Cleared before the copy is stored and registered for scrolling, so it does not carry over
    // slot values from the shared material.
    copy.ext.anim_slots = glm::vec4(0.0f);
    mm::MaterialHandle own = res.materials->add(std::move(copy));
    // The table holds the id and not a handle, so it does not keep the material alive;
    // tick_fx_tint drops the entry once the material is gone. Without the table the part keeps its
    // opening colour.
    if (curve && res.tints) res.tints->running[own.id()] = FxTint{curve, start};
    // Scrolling needs both the animation list and its table; if either is absent the texture rests
    // at the opening offset.
    if (uv && res.uv && res.table) {
        mm::ParkedLaneMaterials lanes(*res.materials);
        da::register_fx_uv(*res.uv, *res.table, lanes, mm::lane_id(own.id()), uv_loops_of(part), root, start);
    }
    return own;
}

bool attach_effect_visuals(engine::Commands& cmds, engine::Entity root, const display::DisplayModel& model, float start,
                           bool ground_level, std::optional<engine::Entity> owner, uint8_t life, FxResources& res,
                           std::optional<uint16_t> preferred) {
    if (!model.parts) return false;
    const auto& parts = *model.parts;
    auto host = cmds.entity(root);
    if (owner) host.insert(mm::ParentModel{*owner});

    // Runs parallel to `parts`: materials[i] belongs to parts[i]. Ground quads take up a place
    // too, with the shared handle, so that the indices of the later parts stay right.
    std::vector<mm::MaterialHandle> materials;
    materials.reserve(parts.size());
    for (const auto& p : parts)
        materials.push_back(on_ground(p, ground_level) ? p.material : fx_part_material(p, start, root, res));

    const auto* anims = model.animations ? &*model.animations : nullptr;
    const auto* first = anims ? anims->preferred_clip(preferred.has_value(), preferred.value_or(0)) : nullptr;
    const std::optional<size_t> sequence = first ? std::optional(first->sequence) : std::nullopt;
    std::optional<engine::Entity> animated;
    std::vector<engine::Entity> joints;
    // 0 means no skin was allocated, and the mesh loop below then draws the rigid meshes.
    uint16_t skin_slot = 0;
    // Joints, player and skin depend on the pivots. Without them the parts, emitters and ribbons
    // below hang from the root itself.
    if (!model.pivots.empty()) {
        joints = rp::spawn_joints(cmds, root, root, model.pivots);
        if (auto rig = quarnel_world::billboard::make_joint_rig(model.pivots, joints, root)) host.insert(std::move(*rig));
        if (anims) {
            if (first) {
                // Without a life cycle the clip's own loop flag alone decides its repeat.
                engine::AnimationPlayer player;
                const FxAnimLife armed = FxAnimLife::arm(player, *first, life == kNoLife ? 0 : life);
                host.insert(std::move(player)).insert(engine::AnimationGraphHandle{anims->graph});
                // Only here does `animated` get a value. With a life cycle the tracks and emitters
                // follow the root as its clip changes; without one they stay on the sequence
                // chosen above.
                if (life != kNoLife) {
                    host.insert(armed).insert(*anims);
                    animated = root;
                }
                // Target ids are made from 16-bit bone indices. Joint 65536 would wrap to 0 and
                // share the target of joint 0, so the loop stops at 65535.
                for (size_t i = 0; i < joints.size() && i <= 0xFFFF; ++i)
                    cmds.entity(joints[i]).insert(
                        engine::AnimationTarget{quarnel_assets::model::bone_target_id(uint16_t(i)), root});
            }
            // Made outside the clip branch, so bones on global sequences move even when no clip
            // was found.
            if (auto drive = quarnel_world::rig_anim::GlobalSeqDrive::make(anims->global_bones, joints))
                host.insert(std::move(*drive));
        }
        if (model.inverse_bindposes && res.palettes)
            if (auto skin = rp::RigSkin::allocate(*res.palettes, joints, *model.inverse_bindposes)) {
                // The slot is read before the skin is moved into the root's component.
                skin_slot = skin->slot;
                host.insert(std::move(*skin));
            }
    }

    for (size_t i = 0; i < parts.size(); ++i) {
        const EntityPart& p = parts[i];
        if (p.billboard || on_ground(p, ground_level)) continue;
        // Needs both a palette slot and a skinned version of the mesh; a part lacking either is
        // drawn rigid at the root.
        const bool skinned = skin_slot != 0 && p.skinned_mesh;
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                             engine::InheritedVisibility{}, engine::ViewVisibility{},
                             engine::Mesh3d{skinned ? *p.skinned_mesh : p.mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{materials[i]}, model_part(p),
                             pick::PickMesh{p.batch.submesh}, engine::NoFrustumCulling{});
        engine::set_parent(ec, root);
        if (skinned)
            ec.insert(rp::RigPart{root}).insert(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(skin_slot, 1.0f)});
        dress_alpha(ec, p, start, sequence, animated, skinned ? skin_slot : 0);
    }

    // Cards stand outside the root's hierarchy; the billboard system takes them away once the
    // entity they follow is gone.
    for (size_t i = 0; i < parts.size(); ++i) {
        const EntityPart& p = parts[i];
        if (!p.billboard) continue;
        const auto card = p.billboard->bone < joints.size()
                              ? quarnel_world::billboard::BillboardCard::following_joint(*p.billboard, joints[p.billboard->bone])
                              : quarnel_world::billboard::BillboardCard::following(*p.billboard, root);
        // Visible instead of Inherited, because a card has no parent from which to inherit.
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Visible,
                             engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{p.mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{materials[i]}, model_part(p),
                             pick::PickMesh{p.batch.submesh}, card);
        // Cards, unlike the mesh parts above, are not exempt from frustum culling, so known bounds
        // are handed on for that test.
        if (p.bounds) ec.insert(engine::Aabb{p.bounds->center, p.bounds->half_extents});
        // Cards use the plain mesh and no palette, hence slot 0.
        dress_alpha(ec, p, start, sequence, animated, 0);
    }

    if (ground_level)
        for (const EntityPart& p : parts)
            if (p.batch.ground_quad) spawn_decal(cmds, p, model, start, root, joints, sequence, animated, res);

    for (const auto& em : model.emitters) {
        quarnel_world::particles::JointBinding binding;
        const uint16_t bone = em.definition.bone;
        if (bone < joints.size()) {
            binding.joint = joints[bone];
            // The pivot is set just for a joint binding; on the root it keeps its default.
            binding.pivot = vec3_of(em.bone_pivot);
        } else {
            binding.joint = root;  // the root is the model's origin: the emitter keeps its position
        }
        binding.anchor_entity = root;
        binding.model_entity = root;
        binding.host = root;
        // Without an owning unit (a missile, a ground burst) the last particles finish their flight
        // after the effect is gone.
        binding.keep_when_orphaned = !owner;
        quarnel_world::particles::SequenceSelection seq;
        // A root with a life cycle lets the emitter follow its current clip. Otherwise the emitter
        // is fixed to the chosen clip's sequence, and with no clip the selection stays empty.
        if (animated) seq.owner = animated;
        else if (first) seq.explicit_sequence = first->sequence;
        quarnel_world::particles::spawn_emitter(cmds, em, engine::Transform{}, binding, seq);
    }

    for (const auto& rb : model.ribbons) {
        const uint16_t bone = rb.definition.bone;
        const bool on_joint = bone < joints.size();
        quarnel_world::ribbons::spawn_ribbon(cmds, rb, on_joint ? joints[bone] : root, on_joint, 1.0f, root, root,
                                             std::nullopt);
    }
    return true;
}

// Walks the running tints once, looking each material up by id, and erases while iterating.
void tick_fx_tint(engine::World& w) {
    auto* tints = w.res_mut_untracked<FxTintAnims>();
    auto* store = w.res_mut_untracked<mm::MaterialStore>();
    if (!tints || tints->running.empty() || !store) return;
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    for (auto it = tints->running.begin(); it != tints->running.end();) {
        // Looked up read-only first; the mutable access below is taken only when a new colour has
        // to be written.
        const auto* material = store->get(it->first);
        if (!material) {
            // A parked copy still exists and gets its colour once it is live.
            if (mm::parked::holds(*store, it->first)) ++it;
            else it = tints->running.erase(it);
            // The iterator has already been advanced or replaced by erase, so the increment at the
            // loop's end must be skipped.
            continue;
        }
        if (it->second.curve) {
            // Curve time counts from the instance's own start: a start of 12.5 s and a clock of
            // 14.0 s sample the curve at 1.5 s.
            const auto c = it->second.curve->sample(now - it->second.start);
            const glm::vec3 colour(c[0], c[1], c[2]);
            // Compares the colour alone and writes the fourth value back unchanged, since the
            // shader reads the batch class from it.
            if (glm::vec3(material->ext.tint) != colour) store->get_mut(it->first)->ext.tint = glm::vec4(colour, material->ext.tint.w);
        }
        ++it;
    }
}

}  // namespace quarnel_app::entities::spell_fx
