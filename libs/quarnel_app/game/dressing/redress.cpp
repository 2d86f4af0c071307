/*
 * Brings the drawn body of a player in line with changed equipment without building the model
 * anew. Players whose complete equipment differs from what was last applied are collected first.
 * For each one the visible geosets, skin materials and part groups are worked out afresh and
 * compared with the children already there. Children that still match a group keep their entity
 * and receive the new materials, the others are despawned, and groups left without a child are
 * spawned. Component and entity changes are queued and applied together at the end, whereas the
 * applied equipment is stored at once.
 */
#include "quarnel_app/game/dressing/redress.hpp"

#include <fmt/format.h>

#include <map>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/attach_steps.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/parts.hpp"
#include "quarnel_app/game/dressing/skeleton.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::dressing {

namespace {
const engine::log::Target kRedressLog{"quarnel_app::entities::attach::redress"};
namespace mm = quarnel_world::model_mat;
using entities::display::DisplayModel;

// Figures for one player's log line: hidden counts child entities despawned, shown counts groups
// spawned. A merged group counts once, however many parts it has.
struct RedressCounts {
    uint64_t hidden = 0, shown = 0, repointed = 0;
};
}  // namespace

void redress_player_looks(engine::World& w) {
    // The entities are copied into a list so that the query is over before the loop below begins
    // writing to the world.
    std::vector<engine::Entity> work;
    for (auto [e, ne, eq, applied] :
         w.query<engine::Entity, const net::NetEntity&, const Equipment&, const AppliedEquipment&,
                 engine::With<VisualAttached, engine::Children>, engine::Without<mm::DespawnFade>>())
        if (ne.kind == net::EntityKind::Player && eq.complete && !(eq == applied.value)) work.push_back(e);
    if (work.empty()) return;

    const auto* creatures = w.res<entities::Creatures>();
    const auto* items = w.res<entities::ItemDisplays>();
    const auto* sections = w.res<entities::SkinSections>();
    const auto* characters = w.res<entities::Characters>();
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    auto* merged = w.res_mut_untracked<MergedFormsCache>();
    auto materials = mm::M2BatchMaterials::of(w);
    MaterialResources res{w.res_mut_untracked<quarnel_world::doodad_anim::UvAnimMaterials>(),
                          w.res_mut_untracked<quarnel_world::doodad_anim::TintAnimMaterials>(),
                          w.res_mut_untracked<quarnel_world::mat_anim_table::MatAnimTable>(),
                          w.res_mut_untracked<mm::MaterialStore>()};
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;

    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (engine::Entity e : work) {
        const auto& ne = *w.get<net::NetEntity>(e);
        const Equipment eq = *w.get<Equipment>(e);
        // 2: a change that meets a display model not loaded yet waits until it has loaded, and only
        // then counts as applied: acknowledged at once, it would leave the player drawn in the gear
        // he took off until his next change of equipment.
        if (!ne.display || !creatures) continue;
        auto it = creatures->displays.find(*ne.display);
        if (it == creatures->displays.end() || it->second.pending()) continue;
        const DisplayModel& model = it->second;
        // 1: the change is applied from here on.
        w.insert(e, AppliedEquipment{eq});
        const auto& parts = *model.parts;

        // 3–5.
        const auto look = resolve_char_look(ne, &model, w.get<net::ObjectStore>(e));
        std::optional<quarnel_formats::characters::geosets::VisibleGeosets> visible;
        CharSkinMaterials skins;
        // Without a resolved look, `visible` and `skins` stay empty. Each geoset then counts as
        // shown, and the materials are chosen from an empty skin set.
        if (look) {
            SkinInputs in{sections, items ? &items->catalog : nullptr,
                          w.res_mut_untracked<entities::skin_composite::SkinComposites>(), server,
                          w.res_mut_untracked<engine::Assets<engine::Image>>(), skin_pool(w)};
            const auto atlas =
                forced_body_atlas(*look, skin_key(*look, eq.worn.body, eq.worn.emblem, eq.worn.tabard_preview), in);
            const auto eg = equip_geosets(items ? &items->catalog : nullptr, eq.worn.body, eq.worn.cape, eq.worn.helm,
                                          eq.worn.tabard_preview);
            if (characters)
                visible = characters->geosets.visible_geosets(look->race, look->gender, look->hair_style,
                                                              look->facial_hair, eg);
            if (server)
                skins = build_char_skin_materials(*look, atlas, eq.worn.cape, items ? &items->catalog : nullptr, sections,
                                                  parts, *server, materials ? &*materials : nullptr);
        }
        auto shows = [&](uint32_t i) { return !visible || visible->contains(parts[i].geoset); };

        // 6.
        const auto groups = guard_groups(form_groups(parts, visible ? &*visible : nullptr), parts, &skins);
        // Maps a group's first part index to the group, the same index a child stores in
        // DressedPart. The pointers lead into `groups`, which must stay unchanged while the map is
        // in use.
        std::map<uint32_t, const BodyGroup*> by_first;
        for (const auto& g : groups) by_first[g.first()] = &g;
        std::vector<bool> kept(parts.size(), false);

        // 7.
        RedressCounts n;
        std::vector<engine::Entity> children;
        for (engine::Entity c : *w.get<engine::Children>(e)) children.push_back(c);
        for (engine::Entity c : children) {
            const auto* dp = w.get<DressedPart>(c);
            // Children without a DressedPart are not body parts and are left alone. An index
            // beyond the model's parts is skipped as well, since it could not be used to look up a
            // part.
            if (!dp || dp->index >= parts.size()) continue;
            const auto* dg = w.get<DressedGroup>(c);
            const std::vector<uint32_t> members = dg && dg->indices ? *dg->indices : std::vector<uint32_t>{dp->index};
            auto g = by_first.find(dp->index);
            // A child survives only if its member list is exactly that of the new group. If it
            // draws {3, 5} and the new group is {3, 5, 7}, it is despawned, none of the three is
            // marked kept, and the whole group is spawned below.
            const bool current = g != by_first.end() && g->second->indices == members && shows(dp->index);
            if (!current) {
                // The anchor is an entity of its own, so it gets its own despawn. It may be gone
                // already, hence the check that it is alive.
                if (dp->anchor && w.alive(*dp->anchor)) cmds.entity(*dp->anchor).despawn();
                auto ec = cmds.entity(c);
                engine::despawn_recursive(ec);
                ++n.hidden;
                continue;
            }
            for (uint32_t m : members) kept[m] = true;
            const EntityPart& part = parts[dp->index];
            if (part.billboard) continue;
            // Counted before the skin checks, so the logged figure covers the kept parts that are
            // not billboards, including those whose materials stay as they are.
            ++n.repointed;
            if (skin_slot(part) == 255) continue;
            const MaterialSet set = part_material_set(part, &skins);
            if (!set[0]) continue;
            // The fade record keeps its own handles and has to follow the new skin, or a fade
            // would bring back the old one. The blend handle is replaced only when the new set has
            // one, while the interior blend is taken over even when empty.
            if (const auto* fm = w.get<mm::FadeMaterials>(c)) {
                mm::FadeMaterials next = *fm;
                next.base = *set[0];
                if (set[4]) next.blend = *set[4];
                next.interior_blend = set[3];
                cmds.entity(c).insert(next);
            }
            if (const auto* mirror = w.get<portrait::PortraitPart>(c); mirror && !(mirror->material == *set[0])) {
                portrait::PortraitPart next = *mirror;
                next.material = *set[0];
                cmds.entity(c).insert(std::move(next));
            }
            MaterialHandle draw = *set[0];
            if (const auto* lit = w.get<quarnel_world::lighting::interior::InteriorLit>(c)) {
                auto next = *lit;
                // The same probe-lit twin the part was spawned with.
                draw = next.repoint(*set[0], set[2]);
                cmds.entity(c).insert(next);
            }
            // While a fade is running or pending, the drawn material is left alone; the new
            // handles are already in the fade record above. Otherwise it is swapped only if it
            // differs, which spares unchanged parts a write.
            const auto* mat = w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(c);
            if (mat && !w.has<mm::RenderFade>(c) && !w.has<mm::PendingAppearFade>(c) && !(mat->h == draw))
                cmds.entity(c).insert(engine::MeshMaterial3d<mm::ModelMaterial>{draw});
        }

        // 8–9.
        SpawnContext ctx;
        ctx.stand_bound = attach_steps::stand_bound(model);
        ctx.unit = e;
        // The context points at this iteration's `skins`, so it must not be kept beyond the
        // spawning below.
        ctx.skins = &skins;
        ctx.object = {display_label(model.handle), fmt::format("emitters: {}", model.emitters.size()),
                      ne.display.value_or(0), 2};
        ctx.fade = fade_following(w.get<mm::UnitAppearFade>(e));
        const auto* bake = w.get<quarnel_world::lighting::interior::BodyBakeCenter>(e);
        ctx.body_center = bake ? bake->local : model.body_center;
        ctx.now = now;
        const auto* rig_skin = w.get<quarnel_world::rig_palette::RigSkin>(e);
        ctx.rig_slot = rig_skin ? rig_skin->slot : 0;
        ctx.skeleton = w.has<BoneAttach>(e);
        ctx.kind_flags = 2;
        if (w.has<quarnel_world::rig_anim::RigPose>(e)) {
            bool wants = false;
            // A first pass finds out whether any billboard has to be spawned, so the pose is
            // opened for writing only when an anchor is needed. Anchors are stored by bone, so
            // billboards on the same bone share one entry.
            for (size_t i = 0; i < parts.size(); ++i) wants = wants || (!kept[i] && shows(uint32_t(i)) && parts[i].billboard);
            if (wants) {
                auto* pose = w.get_mut<quarnel_world::rig_anim::RigPose>(e);
                for (size_t i = 0; i < parts.size(); ++i)
                    if (!kept[i] && shows(uint32_t(i)) && parts[i].billboard)
                        if (auto a = pose->anchor_for(cmds, e, parts[i].billboard->bone)) ctx.anchors[parts[i].billboard->bone] = *a;
            }
        }

        // 10.
        for (const auto& g : groups) {
            // Checking the first member is enough: a child is kept only when its members equal the
            // group's, so a group is either kept whole or not at all.
            if (kept[g.first()]) continue;
            spawn_group(cmds, group_part(merged, meshes, parts, g.indices), g.indices, ctx, res);
            ++n.shown;
        }

        // 11.
        std::string atlas_id = "None";
        if (skins.sets[0] && (*skins.sets[0])[0])
            atlas_id = fmt::format("Some({}:{})", (*skins.sets[0])[0]->id().index, (*skins.sets[0])[0]->id().gen);
        engine::log::info(kRedressLog, "redress: {} — {} batch(es) hidden, {} shown, {} re-pointed, atlas {}", e, n.hidden,
                          n.shown, n.repointed, atlas_id);
    }
    // Up to this point the loop reads the children as they were before any change. The queue must
    // be applied after the last player, or neither the despawns nor the new parts would take
    // effect.
    queue.apply(w);
}

}  // namespace quarnel_app::dressing
