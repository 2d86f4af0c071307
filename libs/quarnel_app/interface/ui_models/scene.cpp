/*
 * Turns a resident model into the entities of one tile, in two halves: the stores, the light and
 * each part's private material are settled first, and spawning starts only after that. The table
 * slots taken on the way are kept in one list, so that a part without a material can hand all of
 * them back. In the second half the root gets its palette skin and stopped player, the parts and
 * emitters are spawned on one set of render layers, and the tile takes over the records. Plans and
 * model parts share one index, by which mesh, material and alpha track are matched.
 */
#include "quarnel_app/interface/ui_models/scene.hpp"
#include "quarnel_app/interface/ui_models/layout.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::ui_models {

namespace {

namespace mm = quarnel_world::model_mat;
namespace ra = quarnel_world::rig_anim;
namespace rp = quarnel_world::rig_palette;
namespace pl = quarnel_world::placements;
using quarnel_assets::m2::M2Model;

constexpr engine::log::Target kSceneLog{"quarnel_app::ui_models"};

// One part's private material and animation, before anything is spawned.
struct PartPlan {
    MaterialHandle material;
    std::shared_ptr<UvPart> uv;  // null: the part's texture coordinates do not move
};

// The slots an attempt has taken, given back when it is abandoned.
struct TakenSlots {
    quarnel_world::mat_anim_table::MatAnimTable* table = nullptr;
    std::vector<uint16_t> slots;
    // A table with no slot left is not an error: nothing is recorded, and the build goes on with
    // that slot absent.
    std::optional<uint16_t> take() {
        const auto s = table->take_slot();
        if (s) slots.push_back(*s);
        return s;
    }
    // Frees in the reverse of the order taken and empties the list, so that a second call frees
    // nothing. There is no destructor to do this: a return that abandons the build after the first
    // take has to call it.
    void give_back() {
        for (auto it = slots.rbegin(); it != slots.rend(); ++it) table->free(*it);
        slots.clear();
    }
};

// Goes through three materials: the steady one of the batch cache, its variant for the tile's
// light and lane, and a copy added to the store for this part alone. The copy is needed because
// slot numbers belong to one tile, while the variant can serve others. Null is returned only
// before this part takes a slot, so the caller has just the clip slot and the earlier parts' slots
// to give back.
std::optional<PartPlan> plan_part(const quarnel_assets::model::ModelSubmesh& sub, size_t index,
                                  std::optional<engine::Handle<engine::Image>> texture, TileLight& light,
                                  portrait::light::ShadingLane lane, mm::M2BatchMaterials& batches,
                                  mm::MaterialStore& store, TakenSlots& taken, std::optional<uint16_t> clip_slot) {
    // The number handed over counts from 1 and is capped to fit 16 bits: part 0 gives 1, part
    // 65534 and those after it give 65535.
    const auto base = batches.steady(sub, std::move(texture), uint16_t(std::min<size_t>(index + 1, 65535)));
    if (!base) return std::nullopt;
    const auto lit = portrait::light::material_variant(light.variants, light.buffer, *base, store, lane);
    if (!lit) return std::nullopt;
    const mm::ModelMaterial* lit_value = store.get(lit->id());
    if (!lit_value) return std::nullopt;

    // A global and a sequence offset share one slot, and so do rotation and scale. A part with an
    // offset and a scale takes two slots, one with rotation and scale takes one.
    const bool has_translation = sub.uv_offset_global || sub.uv_offset_seq;
    const bool has_affine = sub.uv_rotation_seq || sub.uv_scale_seq;
    std::optional<uint16_t> trans_slot, affine_slot;
    if (has_translation) trans_slot = taken.take();
    if (has_affine) affine_slot = taken.take();

    // Copied before the store grows, so that nothing reads through lit_value after the add.
    // Without a slot, x and z keep the variant's values, whereas w is overwritten with 0.
    mm::ModelMaterial copy = *lit_value;
    if (trans_slot) copy.ext.anim_slots.x = float(*trans_slot);
    if (affine_slot) copy.ext.anim_slots.z = float(*affine_slot);
    copy.ext.anim_slots.w = clip_slot ? float(*clip_slot) : 0.0f;
    // Read before the copy is moved into the store; it becomes the base offset only of a part that
    // has a translation slot.
    const std::array<float, 2> offset{copy.ext.sun_scale.z, copy.ext.sun_scale.w};
    PartPlan plan{store.add(std::move(copy)), nullptr};
    if (has_translation || has_affine) {
        // The record is made even when the table had no slot to give, so whoever reads it must
        // expect either slot to be empty.
        auto uv = std::make_shared<UvPart>();
        uv->trans_slot = trans_slot;
        if (trans_slot) uv->base = offset;
        uv->material = plan.material;
        uv->translation = sub.uv_offset_global;
        uv->translation_seq = sub.uv_offset_seq;
        uv->rotation = sub.uv_rotation_seq;
        uv->scale = sub.uv_scale_seq;
        uv->affine_slot = affine_slot;
        plan.uv = std::move(uv);
    }
    return plan;
}

}  // namespace

// Nothing is spawned before step 8, and from there on no path returns early. A missing store or a
// light slot beyond the rig's list is reported as waiting, just like a missing material; only an
// absent model gives NotResident.
TileBuild build_tile_scene(engine::Commands& commands, Tile& tile, const TileRequest& request, std::string_view pane_name,
                           TileSceneStores& stores, bool trace) {
    // 1. The model.
    const M2Model* model = stores.models ? stores.models->get(tile.model.id()) : nullptr;
    if (!model) {
        if (trace) engine::log::info(kSceneLog, "tile-trace: {} asset not resident", request.file);
        return TileBuild::NotResident;
    }
    auto waiting = [&] {
        if (trace) engine::log::info(kSceneLog, "tile-trace: {} waiting on materials", request.file);
        return TileBuild::WaitingOnMaterials;
    };

    // 2. The texture of the replaceable-texture parts.
    std::optional<engine::Handle<engine::Image>> override_texture;
    if (request.texture && stores.world_assets && stores.images)
        override_texture = stores.world_assets->sprite_texture(*request.texture, *stores.images);

    // 3. The shared light and the tile's light.
    if (!stores.binding || !stores.rig || tile.light_slot >= stores.rig->lights.size() || !stores.material_cache ||
        !stores.materials || !stores.table)
        return waiting();
    TileLight& light = stores.rig->lights[tile.light_slot];
    // 4. The lane.
    const auto lane = light.key.fog ? portrait::light::ShadingLane::RigFogged : portrait::light::ShadingLane::RigUnfogged;

    // 5. The meshes.
    const pl::ModelKey form_key{0, tile.model.id().untyped()};
    // The key holds the model and nothing of the tile, so tiles of one model, and the retry of an
    // abandoned build, ask for the same forms.
    if (stores.forms && stores.meshes)
        stores.forms->ensure_now(form_key, pl::kStaticForm | pl::kSkinnedForm, model->submeshes, *stores.meshes);
    const auto* statics = stores.forms ? stores.forms->static_meshes(form_key) : nullptr;
    const auto* skinned = stores.forms ? stores.forms->skinned_meshes(form_key) : nullptr;

    // 6. The clip slot, 7. the materials.
    TakenSlots taken{stores.table, {}};
    // Taken ahead of the parts' slots because each part's material carries this same number in w.
    const std::optional<uint16_t> clip_slot = taken.take();
    mm::MaterialStore& store = *stores.materials;
    mm::M2BatchMaterials batches(*stores.material_cache, store, *stores.binding);
    std::vector<PartPlan> plans;
    plans.reserve(model->submeshes.size());
    for (size_t i = 0; i < model->submeshes.size(); ++i) {
        const auto& sub = model->submeshes[i];
        // The part's own texture wins; the requested one only fills the gap, and may itself be
        // empty.
        const auto texture = sub.texture ? sub.texture : override_texture;
        auto plan = plan_part(sub, i, texture, light, lane, batches, store, taken, clip_slot);
        if (!plan) {
            // 9. Abandoned: the slots go back, the copies go with their handles.
            taken.give_back();
            return waiting();
        }
        plans.push_back(std::move(*plan));
    }

    // 8. The rig and the stopped player.
    const engine::Entity root = tile.root;
    std::optional<ra::RigPose> pose;
    // 0 means no palette here. It stays 0 for a model without joints, without a palette store or
    // after a failed allocation, and the parts then fall back to their static meshes.
    uint16_t palette = 0;
    std::map<uint16_t, std::pair<engine::AnimationNodeIndex, size_t>> seq_nodes;
    if (!model->joints.empty()) {
        pose = ra::RigPose::make(root, model->joints).without_camera_billboards();
        if (stores.palettes) {
            if (auto skin = rp::RigSkin::allocate_bones(*stores.palettes, uint32_t(model->joints.size()),
                                                        model->inverse_bindposes)) {
                // The slot has to be read before skin is moved into the root's component below.
                palette = skin->slot;
                if (skin->slot < stores.palettes->mirrored.size()) stores.palettes->mirrored[skin->slot] = 1;
                ++stores.palettes->mirror_origin_version;
                commands.entity(root).insert_or_warn(std::move(*skin));
            }
        }
        if (model->animations) {
            const auto& anims = *model->animations;
            // The first clip of an animation id wins: ids 0, 4, 4 give two entries, and the second
            // clip of 4 is left out.
            for (const auto& clip : anims.clips) seq_nodes.try_emplace(clip.animation_id, clip.node, clip.sequence);
            auto ec = commands.entity(root);
            ec.insert_or_warn(engine::AnimationPlayer{});
            ec.insert_or_warn(engine::AnimationGraphHandle{anims.graph});
            ec.insert_or_warn(anims);
            // The pose is certain to exist inside this branch, and its joint count must be read
            // before step 11 moves it away.
            if (auto drive = ra::GlobalSeqDrive::make_rig(anims.global_bones, pose->joint_count()))
                ec.insert_or_warn(std::move(*drive));
        }
    }

    // 10. The parts.
    const engine::RenderLayers layers =
        tile.cam_slot ? engine::RenderLayers::only(unsigned(kFirstPaneLayer) + *tile.cam_slot) : stores.rig->layers;
    std::vector<AlphaPart> alpha_parts;
    std::vector<std::shared_ptr<UvPart>> uv_parts;
    for (size_t i = 0; i < plans.size(); ++i) {
        // A skinned mesh is of use only with a palette to pose it. A part that neither list covers
        // is still spawned, with an empty mesh handle, so its alpha and texture coordinate records
        // remain valid.
        const bool is_skinned = skinned && palette != 0 && i < skinned->size();
        engine::Handle<engine::Mesh> mesh;
        if (is_skinned) mesh = (*skinned)[i];
        else if (statics && i < statics->size()) mesh = (*statics)[i].mesh;
        auto ec = commands.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                 engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{mesh},
                                 engine::MeshMaterial3d<mm::ModelMaterial>{plans[i].material}, layers,
                                 engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(is_skinned ? palette : 0, 1.0f)},
                                 engine::NoFrustumCulling{});
        engine::set_parent(ec, root);
        if (is_skinned) ec.insert(rp::RigPart{root});
        if (model->submeshes[i].alpha_track) alpha_parts.push_back(AlphaPart{ec.id(), model->submeshes[i].alpha_track});
        if (plans[i].uv) uv_parts.push_back(std::move(plans[i].uv));
    }

    // 11. The emitters, lit by the tile light, each on its own joint: no booth camera turns cards in
    // a tile.
    portrait::booth::BoothRig booth_rig{std::move(pose), root, palette};
    // The emitters must come before finish(), which uses up the rig that holds the pose.
    const portrait::booth::SpawnedEffects fx = portrait::booth::spawn_booth_own_emitters(
        commands, booth_rig, root, layers, light.buffer, model->emitters, false);

    // 12. The pose.
    std::move(booth_rig).finish(commands);

    // 13. The lines.
    engine::log::debug(kSceneLog, "ui_models: tile built for {} on pane {} — {} parts, {} emitters, {} animated alphas",
                       request.file, pane_name, model->submeshes.size(), fx.entities.size(), alpha_parts.size());
    if (trace)
        for (size_t n = 0; n < uv_parts.size(); ++n)
            engine::log::info(kSceneLog, "tile-trace: {} uv part {}: trans slot {} affine slot {}", request.file, n,
                              debug_optional(uv_parts[n]->trans_slot), debug_optional(uv_parts[n]->affine_slot));

    // 14. The records.
    tile.alpha_parts = std::move(alpha_parts);
    tile.uv_parts = std::move(uv_parts);
    tile.emitters = fx.entities;
    tile.seq_nodes = std::move(seq_nodes);
    tile.clip_slot = clip_slot;
    // Set on this path alone, once the records are in place, so a tile marked built has them.
    tile.built = true;
    return TileBuild::Built;
}

}  // namespace quarnel_app::ui_models
