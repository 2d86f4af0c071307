/*
 * Turns a booth's records into entities under a stage root, all through deferred commands.
 * spawn_booth_model strips the old rig, makes the pose and its palette slot, then puts parts on
 * the root and items and cards on joint anchors; the effect spawns hang emitters on anchors of the
 * same pose. The pose stays inside the returned BoothRig until finish moves it onto the root, so
 * whatever needs an anchor has to be spawned before that. Slot 0 stands for no palette throughout,
 * and an alpha below 1 switches to blend twins and adds fade data.
 */
#include "quarnel_app/game/portrait/booth/scene.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"

namespace quarnel_app::portrait::booth {

namespace {

namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace rp = quarnel_world::rig_palette;
namespace da = quarnel_world::doodad_anim;
namespace pt = quarnel_world::particles;
using quarnel_assets::model::anims::ModelAnimations;

// A faded booth draws with the blend twin when there is one.
const MaterialHandle& drawn_material(float alpha, const MaterialHandle& material, const BoothTwins& twins) {
    // At alpha 0.5 without a blend twin the plain material is still drawn. The result refers to
    // one of the arguments, so they have to outlive it.
    return alpha < 1.0f && twins.blend ? *twins.blend : material;
}

engine::Transform at(glm::vec3 translation) {
    engine::Transform t;
    t.translation = translation;
    return t;
}

// Copies the components without changing axes; where the vector places an entity, game_to_engine
// converts it afterwards.
glm::vec3 game_vec(const quarnel_m2::Vec3& v) { return {v[0], v[1], v[2]}; }

// A drawn entity under `parent`: mesh, material, local transform and the booth's layers.
engine::EntityCommands spawn_drawn(engine::Commands& commands, engine::Entity parent, engine::RenderLayers layers,
                                   const engine::Handle<engine::Mesh>& mesh, const MaterialHandle& material,
                                   const engine::Transform& local) {
    auto ec = commands.spawn(local, engine::GlobalTransform{}, engine::Visibility::Inherited,
                             engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{material}, layers);
    engine::set_parent(ec, parent);
    return ec;
}

void spawn_part(engine::Commands& commands, engine::Entity root, engine::RenderLayers layers, const BoothPart& part,
                uint16_t palette_slot, float alpha) {
    // A part is skinned only with both a palette slot and a skinned mesh. If either is missing,
    // its plain mesh is drawn and moves rigidly with the root.
    const bool skinned = palette_slot != 0 && part.skinned_mesh.has_value();
    const MaterialHandle& material = drawn_material(alpha, part.material, part.twins);
    auto ec = spawn_drawn(commands, root, layers, skinned ? *part.skinned_mesh : part.mesh, material, engine::Transform{});
    // The lane id is taken from the material chosen above, which is the blend twin when a faded
    // part has one.
    if (part.animated_material) ec.insert(da::AnimMatPart{mm::lane_id(material.id())});
    const uint16_t tag_slot = part.skinned_mesh ? palette_slot : 0;
    // The track's starting value is multiplied by the booth's fade: a first value of 0.5 at alpha
    // 0.5 puts 0.25 in the tag. That value is read before the track state is moved into its
    // component.
    if (part.alpha_track) {
        auto anim = da::MatAnim::driving_tag(part.alpha_track, 0.0f, std::nullopt);
        const float first = anim.value;
        ec.insert(std::move(anim));
        ec.insert(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(tag_slot, first * alpha)});
        ec.insert(BoothMatAlpha{});
    } else if (alpha < 1.0f || skinned) {
        // An opaque, unskinned part without a track gets no tag at all.
        ec.insert(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(tag_slot, alpha)});
    }
    if (auto fade = BoothInstance::fade_materials(alpha, part.material, part.twins)) ec.insert(std::move(*fade));
    if (skinned) {
        ec.insert(rp::RigPart{root});
        // Skinning can move vertices outside the bounds of the stored mesh, so culling by those
        // bounds could hide a part that is in view.
        ec.insert(engine::NoFrustumCulling{});
    }
}

// A rider or card on its joint's anchor; none when the joint is past the skeleton.
std::optional<engine::EntityCommands> spawn_hung(engine::Commands& commands, BoothRig& rig, engine::RenderLayers layers,
                                                 const engine::Handle<engine::Mesh>& mesh, const MaterialHandle& material,
                                                 const BoothTwins& twins, glm::vec3 offset, uint16_t joint,
                                                 float alpha) {
    // Needs a rig with a pose; spawn_booth_model returns before it gets here for a static model.
    const auto anchor = rig.pose->anchor_for(commands, rig.root, joint);
    if (!anchor) return std::nullopt;
    auto ec = spawn_drawn(commands, *anchor, layers, mesh, drawn_material(alpha, material, twins), at(offset));
    // The tag carries the rig's slot although the hung mesh has no skinned form. An opaque item on
    // a rig without a slot goes untagged.
    if (alpha < 1.0f || rig.palette_slot != 0)
        ec.insert(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(rig.palette_slot, alpha)});
    if (auto fade = BoothInstance::fade_materials(alpha, material, twins)) ec.insert(std::move(*fade));
    return ec;
}

// A portrait holds its global-sequence bones at their first keys.
void freeze_global_bones(ra::RigPose& pose, const ModelAnimations& animations) {
    for (const auto& bone : animations.global_bones) {
        // Bones that name a joint past the skeleton are skipped. A bone lacking one of the three
        // tracks keeps that component of its local transform.
        if (bone.joint >= pose.joint_count()) continue;
        engine::Transform& local = pose.locals[bone.joint];
        if (bone.translation) local.translation = bone.translation->sample(0.0f);
        if (bone.rotation) local.rotation = bone.rotation->sample(0.0f);
        if (bone.scale) local.scale = bone.scale->sample(0.0f);
    }
    // The locals were written directly, so the pose is marked dirty and composed here, before the
    // parts and anchors are spawned.
    pose.dirty = true;
    pose.compose();
}

void start_animation(engine::Commands& commands, engine::Entity root, const ModelAnimations& animations,
                     const creature_anim::AnimData* anim_data, bool animate, uint16_t grips) {
    // With a catalogue, the id is what animation 0 resolves to for this model; without one, 0 is
    // used as it is.
    const uint16_t id = anim_data ? animations.resolve(0, anim_data->catalog).first : uint16_t(0);
    const auto* clip = animations.find(id);
    // A model without that clip gets no player, graph or animation component, and so no grips
    // either.
    if (!clip) return;
    engine::AnimationPlayer player;
    auto& stand = player.start(clip->node).repeat_forever();
    // The clip is still started in a still booth, only paused.
    if (!animate) stand.paused = true;
    // Grips play beside the stand clip at weight 8. A value of 0x0100 closes the left hand only,
    // 0x0101 both; a model without the grip node keeps that hand as the stand clip has it.
    if ((grips & 0xFF) != 0 && animations.right_grip_node)
        player.start(*animations.right_grip_node).repeat_forever().set_weight(8.0f);
    if ((grips >> 8) != 0 && animations.left_grip_node)
        player.start(*animations.left_grip_node).repeat_forever().set_weight(8.0f);
    auto ec = commands.entity(root);
    ec.insert_or_warn(std::move(player));
    ec.insert_or_warn(engine::AnimationGraphHandle{animations.graph});
    ec.insert_or_warn(animations);
}

}  // namespace

// Callable only on a rig given up with std::move, because the pose leaves it for the root.
void BoothRig::finish(engine::Commands& commands) && {
    if (!pose) return;
    commands.entity(root).insert_or_warn(std::move(*pose)).insert_or_warn(StageRig{});
    // A moved-from optional still counts as filled; the reset makes a second finish do nothing.
    pose.reset();
}

std::optional<quarnel_world::model_mat::FadeMaterials> BoothInstance::fade_materials(float alpha,
                                                                                    const MaterialHandle& material,
                                                                                    const BoothTwins& twins) {
    if (!twins.blend || alpha >= 1.0f) return std::nullopt;
    // The original material is kept beside the twins, so the entity still knows its opaque look
    // while the blend twin is drawn.
    return mm::FadeMaterials{material, *twins.blend, std::nullopt, twins.prefill};
}

void despawn_stage_children(engine::Commands& commands, engine::Entity root) {
    // The work runs when the commands are applied, not now, so the root may have been despawned in
    // between and has to be checked again.
    commands.entity(root).queue([](engine::World& w, engine::Entity e) {
        if (!w.alive(e)) {
            w.warn(fmt::format("could not clear the children of entity {}v{}: it does not exist", e.index, e.gen));
            return;
        }
        const auto* kids = w.get<engine::Children>(e);
        if (!kids) return;
        // Iterates over a copy, since despawning a child can change the list it is read from.
        for (const engine::Entity c : kids->to_vector()) engine::despawn_recursive(w, c);
    });
}

// Covers what spawn_booth_model, start_animation and finish put on the root. Anything left behind
// would carry over to the next model: a static one following an animated one would keep the old
// player and pose.
void clear_booth_rig(engine::Commands& commands, engine::Entity root) {
    commands.entity(root)
        .remove<engine::AnimationPlayer>()
        .remove<engine::AnimationGraphHandle>()
        .remove<ModelAnimations>()
        .remove<ra::GlobalSeqDrive>()
        .remove<ra::RigPose>()
        .remove<ra::AnimParked>()
        .remove<StageRig>()
        .remove<rp::RigSkin>();
}

BoothRig spawn_booth_model(engine::Commands& commands, rp::RigPalettes& palettes, engine::Entity root,
                           engine::RenderLayers layers, std::span<const BoothPart> parts,
                           std::span<const BoothRider> riders, const BoothModel& model,
                           const creature_anim::AnimData* anim_data, bool animate, uint16_t grips,
                           std::span<const BoothBillboardSpec> billboards, float alpha) {
    // Has to come before the inserts below, or it would strip the new rig. It leaves the root's
    // children alone; removing those is the caller's step, through despawn_stage_children.
    clear_booth_rig(commands, root);
    BoothRig rig{std::nullopt, root, 0};
    // Without joints there is nothing to hang things on, so riders and billboards are left out and
    // the parts use their plain meshes. The returned rig has no pose, which turns finish and
    // spawn_booth_effects into no-ops.
    if (model.joints.empty()) {
        for (const BoothPart& part : parts) spawn_part(commands, root, layers, part, 0, alpha);
        return rig;
    }

    rig.pose = ra::RigPose::make(root, model.joints).without_camera_billboards();
    // When no palette can be allocated the slot stays 0: the parts fall back to their plain
    // meshes, while the pose still exists and items and cards still hang on its anchors.
    if (auto skin = rp::RigSkin::allocate_bones(palettes, uint32_t(model.joints.size()), model.skin)) {
        rig.palette_slot = skin->slot;
        // The slot is checked against the size of `mirrored`, so one past its end is not marked.
        if (skin->slot < palettes.mirrored.size()) palettes.mirrored[skin->slot] = 1;
        ++palettes.mirror_origin_version;
        commands.entity(root).insert_or_warn(std::move(*skin));
    }

    if (model.animations) {
        // Global-sequence bones are either driven by a component on the root or fixed once in the
        // pose, never both.
        if (animate) {
            if (auto drive = ra::GlobalSeqDrive::make_rig(model.animations->global_bones, rig.pose->joint_count()))
                commands.entity(root).insert_or_warn(std::move(*drive));
        } else {
            freeze_global_bones(*rig.pose, *model.animations);
        }
    }

    for (const BoothPart& part : parts) spawn_part(commands, root, layers, part, rig.palette_slot, alpha);
    // The result is dropped on purpose: a rider whose joint is past the skeleton is simply not
    // shown, and the rest of the model is built as usual.
    for (const BoothRider& rider : riders)
        (void)spawn_hung(commands, rig, layers, rider.mesh, rider.material, rider.twins, rider.offset, rider.joint,
                         alpha);
    for (const BoothBillboardSpec& card : billboards)
        if (auto ec = spawn_hung(commands, rig, layers, card.mesh, card.material, card.twins, card.offset, card.joint,
                                 alpha))
            ec->insert(BoothBillboard{card.kind});

    if (model.animations) start_animation(commands, root, *model.animations, anim_data, animate, grips);
    return rig;
}

SpawnedEffects spawn_booth_effects(engine::Commands& commands, BoothRig& rig, engine::RenderLayers layers,
                                   const quarnel_world::lane::LightBuffer* light, std::span<const BoothEffects> effects,
                                   float alpha) {
    SpawnedEffects spawned;
    // A static model gets no attached effects, and the counts come back as zero.
    if (!rig.pose) return spawned;
    for (const BoothEffects& effect : effects) {
        const auto anchor = rig.pose->anchor_for(commands, rig.root, effect.joint);
        if (!anchor) continue;
        // The holder carries the attachment's offset, so the emitters below it are placed relative
        // to the joint without knowing that offset.
        auto holder_ec = commands.spawn(at(effect.offset), engine::GlobalTransform{}, engine::Visibility::Inherited,
                                        engine::InheritedVisibility{}, layers);
        engine::set_parent(holder_ec, *anchor);
        if (alpha < 1.0f) holder_ec.insert(mm::ModelFade{alpha});
        const engine::Entity holder = holder_ec.id();
        for (const auto& emitter : effect.emitters) {
            pt::JointBinding binding;
            binding.joint = holder;
            // An anchor_kind of 255 means no billboard, and the emitter stays bound to the holder.
            // Any other kind gets a card of its own, placed at the host pivot in engine axes,
            // while binding.pivot keeps the same point in game axes.
            if (emitter.anchor_kind != 255) {
                const glm::vec3 pivot = emitter.host_pivot ? game_vec(*emitter.host_pivot) : glm::vec3(0.0f);
                auto card = commands.spawn(at(quarnel_assets::coords::game_to_engine(pivot)), engine::GlobalTransform{},
                                           engine::Visibility::Inherited, engine::InheritedVisibility{}, layers,
                                           BoothBillboard{emitter.anchor_kind});
                engine::set_parent(card, holder);
                ++spawned.billboard_holders;
                binding.joint = card.id();
                binding.pivot = pivot;
            }
            // Only binding.joint moves to the card; the anchor, the model and the parent of the
            // emitter remain the holder.
            binding.anchor_entity = holder;
            binding.model_entity = holder;
            const auto e = pt::spawn_emitter(commands, emitter, engine::Transform{}, binding, {});
            // The card is spawned and counted before this point, so an emitter that yields nothing
            // can leave billboard_holders at 1 with emitters at 0.
            if (!e) continue;
            auto ec = commands.entity(*e);
            ec.insert(layers);
            engine::set_parent(ec, holder);
            if (light) ec.insert(quarnel_world::lane::EffectLightOverride{*light});
            ++spawned.emitters;
            spawned.entities.push_back(*e);
        }
    }
    return spawned;
}

SpawnedEffects spawn_booth_own_emitters(engine::Commands& commands, BoothRig& rig, engine::Entity root,
                                        engine::RenderLayers layers, const quarnel_world::lane::LightBuffer& light,
                                        std::span<const quarnel_assets::m2::ModelEmitter> emitters,
                                        bool billboard_cards) {
    SpawnedEffects spawned;
    for (const auto& emitter : emitters) {
        pt::JointBinding binding;
        binding.joint = root;
        if (billboard_cards && emitter.anchor_kind != 255) {
            const glm::vec3 pivot = emitter.host_pivot ? game_vec(*emitter.host_pivot) : glm::vec3(0.0f);
            // Without a pose, or with a bone past the skeleton, there is no anchor: the card then
            // hangs on the root, moved out to the converted pivot. On an anchor it sits at the
            // joint's origin, with no offset.
            const auto anchor = rig.pose ? rig.pose->anchor_for(commands, root, emitter.anchor_bone) : std::nullopt;
            auto card = commands.spawn(at(anchor ? glm::vec3(0.0f) : quarnel_assets::coords::game_to_engine(pivot)),
                                       engine::GlobalTransform{}, engine::Visibility::Inherited,
                                       engine::InheritedVisibility{}, layers, BoothBillboard{emitter.anchor_kind});
            engine::set_parent(card, anchor ? *anchor : root);
            ++spawned.billboard_holders;
            binding.joint = card.id();
            binding.pivot = pivot;
        } else if (rig.pose) {
            // When the bone has no anchor, the binding keeps the root as its joint and the default
            // pivot.
            if (const auto anchor = rig.pose->anchor_for(commands, root, emitter.definition.bone)) {
                binding.joint = *anchor;
                binding.pivot = game_vec(emitter.bone_pivot);
            }
        }
        // The emitter is anchored and parented to the root even when its joint is a card or a bone
        // anchor, so binding.joint alone ties it to the moving bone.
        binding.anchor_entity = root;
        const auto e = pt::spawn_emitter(commands, emitter, engine::Transform{}, binding, {});
        if (!e) continue;
        auto ec = commands.entity(*e);
        ec.insert(layers);
        engine::set_parent(ec, root);
        ec.insert(quarnel_world::lane::EffectLightOverride{light});
        ++spawned.emitters;
        spawned.entities.push_back(*e);
    }
    return spawned;
}

}  // namespace quarnel_app::portrait::booth
