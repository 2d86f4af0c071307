/*
 * Spawns the entities that draw one part group of a unit's model. spawn_group first settles the
 * material set: copies made for this part, the skin set of its slot, or the part's own. The fade's
 * starting material, the interior switch, the animation and the final fade materials all take
 * their handles from that set, so it has to be fixed before anything is spawned. The group then
 * becomes either a mesh entity under the unit or a pivot with a separate card, and the closing
 * steps apply to whichever entity is drawn. SpawnContext is only read, while the stores in
 * MaterialResources may gain copies and lanes.
 */
#include "quarnel_app/game/dressing/parts.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::dressing {

namespace {

namespace mm = quarnel_world::model_mat;
namespace da = quarnel_world::doodad_anim;
namespace pick = quarnel_world::wmo_portal::pick;
namespace interior = quarnel_world::lighting::interior;

da::UvLoops uv_loops_of(const EntityPart& p) {
    return {p.batch.uv_offset_seq, p.batch.uv_offset_global, p.batch.uv_rotation_seq, p.batch.uv_scale_seq};
}
bool has_tint(const EntityPart& p) { return p.batch.colour_seq || p.batch.colour_global; }

// Kind flags of 3 mean a game object throughout these functions; any other value is treated as a
// creature.
mm::ModelPart model_part(const EntityPart& p, uint8_t kind_flags) {
    return {kind_flags == 3 ? mm::PartClass::GameObject : mm::PartClass::Creature,
            mm::blend_class_of(blend_mode(p))};
}

pick::WorldObject world_object(const ObjectDescription& d) { return {d.label, d.detail, d.display, d.flags}; }

}  // namespace

// Without an appear fade the part is simply shown. Every kind other than Waiting is taken as
// running, so a kind added to UnitAppearFade would end up there too.
mm::PartFade fade_following(const mm::UnitAppearFade* appear) {
    if (!appear) return mm::PartFade::shown();
    if (appear->kind == mm::UnitAppearFade::Waiting) return mm::PartFade::pending(appear->a, appear->b);
    return mm::PartFade::running(appear->a);
}

// Returns a copy, so the caller may keep the set without regard to the lifetime of the skins.
MaterialSet part_material_set(const EntityPart& part, const CharSkinMaterials* skins) {
    if (const MaterialSet* s = skin_set_of(part, skins)) return *s;
    return own_set(part);
}

std::optional<MaterialHandle> copy_material(const MaterialHandle& source, mm::MaterialStore& store) {
    // Has to precede value_of, which reads the source from the same store. A source that still has
    // no value yields no copy, and nothing has been reserved by then.
    mm::parked::realize(store, source.id());
    auto value = mm::parked::value_of(store, source.id());
    if (!value) return std::nullopt;
    // The value was taken with the source's animation slots. Clearing them keeps the copy off the
    // source's lanes until it is registered for its own.
    value->ext.anim_slots = glm::vec4(0.0f);
    MaterialHandle h = store.reserve_handle();
    if (!store.insert(h.id(), std::move(*value))) broken("a just-reserved material index takes its material");
    return h;
}

// Registration ties a material to ctx.unit's sequences, so a material shared between units could
// not follow each of them; hence the copies. An empty result sends spawn_group back to the shared
// set.
std::optional<MaterialSet> own_per_sequence_materials(const EntityPart& part, const SpawnContext& ctx,
                                                      MaterialResources& res) {
    // Only a per-sequence offset asks for copies on the texture side. Once it does, uv_loops_of
    // passes the rotation, scale and global offset along as well.
    const bool uv = part.batch.uv_offset_seq != nullptr;
    const bool tint = has_tint(part);
    if (ctx.kind_flags != 3 || !(uv || tint) || !res.store) return std::nullopt;
    const MaterialSet source = part_material_set(part, ctx.skins);
    MaterialSet owned{};
    if (!source[0]) return std::nullopt;
    owned[0] = copy_material(*source[0], *res.store);
    // The main material is indispensable, so its failure gives up the whole set. A variant that
    // cannot be copied merely stays empty and is skipped during registration.
    if (!owned[0]) return std::nullopt;
    for (size_t i = 1; i <= 4; ++i)
        if (source[i]) owned[i] = copy_material(*source[i], *res.store);
    owned[5] = source[5];
    // If one of these stores is absent the copies are still returned, just without lanes.
    if (res.uv && res.tint && res.table) {
        mm::ParkedLaneMaterials lanes(*res.store);
        // Stops at 4 because entry 5 is still the shared handle; registering it would animate that
        // material for its other users too.
        for (size_t i = 0; i <= 4; ++i) {
            if (!owned[i]) continue;
            const auto id = mm::lane_id(owned[i]->id());
            if (uv) da::register_entity_uv(*res.uv, *res.table, lanes, id, uv_loops_of(part), ctx.unit);
            if (tint) {
                decltype(da::TintAnimEntry::source) src;
                // A per-sequence colour takes precedence over a global one when the part has both.
                if (part.batch.colour_seq) src = da::TintAnimEntry::Seq{part.batch.colour_seq, ctx.unit};
                else src = da::TintAnimEntry::Loop{part.batch.colour_global};
                da::register_tint(*res.tint, *res.table, lanes, id, src);
            }
        }
    }
    return owned;
}

// A global offset counts only with a loop length above 0. `owned` covers parts that have copies
// because of tint alone, which the loop test does not see.
bool mat_animated(const EntityPart& part, bool owned) {
    const bool loops = part.batch.uv_offset_seq || part.batch.uv_rotation_seq || part.batch.uv_scale_seq ||
                       (part.batch.uv_offset_global && part.batch.uv_offset_global->loop_len > 0);
    return loops || owned;
}

bool spawn_group(engine::Commands& cmds, const EntityPart& part, const std::vector<uint32_t>& indices,
                 const SpawnContext& ctx, MaterialResources& res) {
    if (indices.empty()) broken("a spawned group has a part");
    const uint32_t first = indices.front();
    std::shared_ptr<const std::vector<uint32_t>> shared;
    // The full index list is kept only for merged groups; for a single part the first index in
    // DressedPart says it all. The pointer is shared, so the component does not copy the list.
    if (indices.size() >= 2) shared = std::make_shared<const std::vector<uint32_t>>(indices);

    const auto owned = own_per_sequence_materials(part, ctx, res);
    // A part with its own copies no longer draws the skin set itself, so `skin` is false for it
    // even when its slot names one.
    const bool skin = !owned && skin_set_of(part, ctx.skins) != nullptr;
    const MaterialSet set = owned ? *owned : part_material_set(part, ctx.skins);
    // set: main, matte, interior, interior blend, blend, depth pre-fill.
    const mm::PartFade& fade = ctx.fade;
    // The fade chooses the material to start with, from the main and blend entries, and the
    // starting alpha. The alpha goes into the mesh tag next to the rig slot, so the part has the
    // right opacity from its first frame.
    const auto [seeded, alpha] = fade.seed(mm::SeedMaterials{*set[0], set[4]}, ctx.now);
    const uint32_t tag = quarnel_world::mesh_tag::spawn_tag(ctx.rig_slot, alpha);

    engine::Entity drawn;
    if (!part.billboard) {
        // Rig slot 0 means no rig to pose the mesh, so such a part falls back to its static mesh.
        const bool skinned = part.skinned_mesh && ctx.rig_slot != 0;
        // The portrait gets set[0] and not the seeded material, so a running fade does not carry
        // over to it. The empty first field of DressedPart marks that this entity is drawn itself;
        // a billboard's pivot names its card there.
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                             engine::InheritedVisibility{}, engine::ViewVisibility{},
                             engine::Mesh3d{skinned ? *part.skinned_mesh : part.mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{seeded}, model_part(part, ctx.kind_flags),
                             world_object(ctx.object), pick::PickMesh{part.batch.submesh},
                             DressedPart{std::nullopt, first}, engine::MeshTag{tag},
                             portrait::PortraitPart{part.mesh, *set[0], part.skinned_mesh});
        engine::set_parent(ec, ctx.unit);
        if (shared) ec.insert(DressedGroup{shared});
        if (ctx.kind_flags == 3) ec.insert(pick::GoPickPart{});
        else ec.insert(pick::CreaturePickPart{});
        if (skinned) ec.insert(quarnel_world::rig_palette::RigPart{ctx.unit});
        if (part.skinned_mesh && ctx.skeleton) {
            // A skinned part is drawn where its pose puts it, not where its rest box lies.
            const auto box = ctx.stand_bound ? ctx.stand_bound : part.bounds;
            // The stand box is preferred over the part's rest box. Even so a pose may reach
            // outside it, so the part is exempt from frustum culling; otherwise it could vanish
            // while still in view.
            if (box) ec.insert(engine::Aabb{box->center, box->half_extents}).insert(engine::NoFrustumCulling{});
        } else if (part.bounds) {
            ec.insert(engine::Aabb{part.bounds->center, part.bounds->half_extents});
        }
        drawn = ec.id();
    } else {
        portrait::PortraitBillboard mirror;
        mirror.joint = part.billboard->bone;
        mirror.kind = uint8_t(part.billboard->kind);
        mirror.mesh = part.mesh;
        mirror.material = part.material;
        // The pivot belongs to the unit's hierarchy and draws nothing; it carries the portrait
        // data and the bookkeeping for the card.
        auto pivot = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                engine::InheritedVisibility{}, std::move(mirror));
        engine::set_parent(pivot, ctx.unit);
        // The card follows the joint's anchor entity when the unit has one for this bone, else the
        // pivot.
        auto it = ctx.anchors.find(part.billboard->bone);
        const auto card = it != ctx.anchors.end()
                              ? quarnel_world::billboard::BillboardCard::following_joint(*part.billboard, it->second)
                              : quarnel_world::billboard::BillboardCard::following(*part.billboard, pivot.id());
        // The card is not parented, so removing the unit's hierarchy would not reach it.
        // DespawnWith ties its life to the pivot instead.
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Visible,
                             engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{part.mesh},
                             engine::MeshMaterial3d<mm::ModelMaterial>{seeded}, model_part(part, ctx.kind_flags),
                             world_object(ctx.object), pick::PickMesh{part.batch.submesh}, card,
                             engine::MeshTag{tag}, DespawnWith{pivot.id()});
        if (ctx.kind_flags == 3) ec.insert(pick::GoPickPart{});
        else ec.insert(pick::CreaturePickPart{});
        if (part.bounds) ec.insert(engine::Aabb{part.bounds->center, part.bounds->half_extents});
        // Added afterwards because the card's id exists only once the card is spawned, and the
        // card in turn needs the pivot's id.
        pivot.insert(DressedPart{ec.id(), first});
        if (shared) pivot.insert(DressedGroup{shared});
        drawn = ec.id();
    }
    auto ec = cmds.entity(drawn);
    // The interior switch binds the set's probe-lit twin (its interior variant, the second after the
    // main material) beside the main material, and only a part that has that twin gets it (a skin
    // set always has). The interior-blend variant beside it is a fade twin: the fade draws it while
    // the part is translucent, and bound as the opaque interior material it would leave the part
    // see-through once the fade is over.
    if (set[2] || skin)
        ec.insert(interior::InteriorLit{ctx.body_center, set[2].value_or(*set[0]), *set[0]})
            .insert(interior::ClassifiedBy{ctx.unit});
    // merge_key refuses parts with an alpha track, so a group formed there never mixes several
    // tracks in one entity.
    if (part.batch.alpha_track) ec.insert(da::MatAnim::following(part.batch.alpha_track, ctx.unit));
    if (mat_animated(part, owned.has_value())) ec.insert(da::AnimMatPart{mm::lane_id(set[0]->id())});
    // Kept as a separate statement so that dress runs for shown parts too; placed behind the kind
    // test in the return it would be skipped for them.
    const bool dressed = fade.dress(ec, mm::DressMaterials{*set[0], set[4], set[3], set[5]});
    // A shown part only carries its fade materials; counting it would give a re-attached unit an
    // appear fade again.
    return dressed && fade.kind != mm::PartFade::Shown;
}

}  // namespace quarnel_app::dressing
