#include "quarnel_world/placements/assemble.hpp"

#include <cmath>
#include <limits>

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/lazy.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/doodad_anim/spawn.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/census.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_world::placements {

namespace mm = model_mat;

std::optional<engine::Entity> PlacementHost::anchor(uint16_t id) const {
    for (const auto& [a, e] : anchors)
        if (a == id) return e;
    return std::nullopt;
}

uint32_t part_tag(std::optional<uint16_t> slot) {
    return slot ? mesh_tag::probe_bits(*slot) : mesh_tag::kAlphaMask;
}

namespace {

bool free_uv(const quarnel_assets::model::ModelSubmesh& p) {
    return p.uv_offset_global && p.uv_offset_global->loop_len > 0;
}
bool free_tint(const quarnel_assets::model::ModelSubmesh& p) { return p.colour_global && p.colour_global->loop_len > 0; }

// What the static-geometry pass takes of one part: its site's facts (owner tile, WMO group, or the
// prop's building and referrer set), the geometry and its placement, the texture, the placement's
// description and the part's own material flags. None for a prop site without a building, which
// has no cell to be filed under.
std::optional<static_gx::GxCandidate> gx_candidate(const AssemblyRequest& r, size_t i,
                                                   const quarnel_assets::model::ModelSubmesh& part, const StaticForm& form,
                                                   bool interior, std::optional<static_gx::GxFadeSeed> seed) {
    const GxSite& site = r.gx_site;
    static_gx::GxCandidate c;
    if (site.kind == GxSite::kWmo) {
        static_gx::GxWmoCandidate wmo;
        wmo.instance = site.instance;
        wmo.group = site.part_groups[i];
        wmo.batch_order = uint16_t(std::min<size_t>(i + 1, 65535));
        wmo.section = part.flags.wmo_batch_class;
        wmo.sidn = part.submesh->emissive_color;
        wmo.interior = interior;
        wmo.window = part.flags.window != 0;
        c.wmo = wmo;
    } else if (site.kind == GxSite::kDoodad) {
        c.owner = site.tile;
    } else {
        if (!site.instance) return std::nullopt;
        c.prop = static_gx::GxPropCandidate{*site.instance, site.groups, site.probe, site.slot};
    }
    c.part_box = form.box;
    c.fade_seed = std::move(seed);
    c.transform = r.transform;
    c.texture_handle = part.texture;
    c.geometry = part.submesh;
    c.world_object = r.object;
    const auto& f = part.flags;
    c.two_sided = f.two_sided != 0;
    c.unlit = f.unlit != 0;
    c.env_map = f.env_mapped != 0;
    c.no_depth_test = f.no_depth_test != 0;
    c.no_depth_write = f.no_depth_write != 0;
    c.fog_mode = f.fog_policy;
    // The two shade enumerations share their values (lit, matte, shadowed, rig).
    c.shade = static_gx::ShadeSel(uint8_t(r.shade));
    c.blend = f.blend_mode;
    return c;
}

}  // namespace

ModelSpawn spawn_model_entities(AssemblyInputs& in, const AssemblyRequest& r) {
    ModelSpawn out;
    const bool wmo = r.object && r.object->is_wmo;
    const glm::vec4 sphere = r.fade ? r.fade->sphere
                                    : glm::vec4(r.transform.translation +
                                                    r.transform.rotation * (r.transform.scale * r.local_centre),
                                                r.local_radius);
    // 2. The animation host; the host decides itself whether the model moves or makes sounds.
    std::optional<doodad_anim::AnimHostSpawn> host;
    if (r.rig) {
        bool unbillboarded = false;
        for (const auto& p : r.parts) unbillboarded |= !p.billboard;
        if (unbillboarded || !r.rig->emitters.empty() || !r.rig->ribbons.empty())
            host = doodad_anim::spawn_anim_host(in.commands, *r.rig, {}, r.transform, engine::Visibility::Inherited);
    }
    if (host) out.entities.push_back(host->host);
    const bool capture = quarnel_assets::anim_rng::capture_run();

    std::vector<std::optional<uint16_t>> ids;
    for (const auto& p : r.parts) ids.push_back(p.submesh ? p.submesh->section_index : std::nullopt);
    const auto shared = shared_geometry(ids);
    const bool slot_applies = r.probe_slot && !wmo;
    const uint32_t tag = part_tag(slot_applies ? r.probe_slot : std::nullopt);
    const size_t forms = r.static_forms ? r.static_forms->size() : 0;
    out.part_entities.assign(r.parts.size(), std::nullopt);
    std::vector<engine::Entity> rig_parts, twins;

    for (size_t i = 0; i < r.parts.size() && i < forms; ++i) {
        const auto& part = r.parts[i];
        const StaticForm& form = (*r.static_forms)[i];
        if (!part.submesh || !form.mesh.id().valid()) continue;
        const uint16_t number = uint16_t(std::min<size_t>(i + 1, 65535));
        // a. Materials and predicates.
        mm::MatFacts facts = mm::M2BatchMaterials::facts_of(part, number);
        facts.wmo = facts.wmo || wmo;
        facts.shade = r.shade;
        facts.interior = part.flags.interior || r.probe_slot.has_value();
        const auto resting = mm::model_material(in.cache, in.store, part.texture, facts, in.light);
        PartFacts pf;
        pf.index = i;
        pf.wmo_model = wmo;
        // Any free-running UV or tint animation keeps the part animated, a loop of no length (a
        // constant offset or tint) included; only the lanes below ask for a length.
        pf.animated = host.has_value() || part.billboard.has_value() || part.alpha_track || part.uv_offset_global ||
                      part.colour_global;
        pf.opaque = !part.submesh->additive && part.flags.blend_mode <= 1;
        pf.big = sphere.w > kBigRadius;
        pf.pinned = slot_applies && !part.billboard;
        pf.shared = shared[i];
        pf.probe_slot = r.probe_slot.has_value();
        mm::MaterialHandle twin = resting;
        if (part.flags.blend_mode < 2 && !pf.pinned) {
            facts.fade_twin = true;
            twin = mm::model_material(in.cache, in.store, part.texture, facts, in.light);
        }
        const uint64_t vertices = part.submesh->positions.size();
        const mm::MaterialHandle& merge_material = (pf.big || pf.pinned) ? resting : twin;
        // b. Census.
        if (census::census_enabled())
            census::tally(pf.animated, slot_applies, pf.opaque, pf.big, wmo, vertices,
                          r.merge_site.census_key(i, merge_material.id(), r.transform));
        // c. Lane.
        bool prop_fader = false;
        auto label = lane_label(pf, r.gx_site, in.gx != nullptr, in.gx_fade_lane, &prop_fader);
        if (prop_fader) in.gx->declines[3] += 1;
        if (!label) {
            std::optional<static_gx::GxFadeSeed> seed;
            if (r.gx_site.kind == GxSite::kDoodad && !pf.big)
                seed = static_gx::GxFadeSeed{form.mesh, form.box, resting, twin, sphere.w, r.local_centre};
            auto candidate = gx_candidate(r, i, part, form, facts.interior, std::move(seed));
            // Taken: the pass draws the part from its baked cell; no entity, no merge.
            if (candidate && in.gx->divert(std::move(*candidate))) continue;
            label = "gx-declined";
        }
        // 7. Merge.
        if (in.merge && r.merge_site.kind != MergeSite::Kind::None && merge_enabled() && !pf.animated && !pf.shared &&
            pf.opaque && (pf.big || pf.pinned || merge_faders_enabled())) {
            const glm::vec4 merge_sphere =
                pf.pinned ? glm::vec4(0, 0, 0, std::numeric_limits<float>::infinity()) : sphere;
            if (in.merge->divert(r.merge_site, i, merge_material, part.submesh, r.transform, merge_sphere,
                                 part.flags.blend_mode, uint8_t(wmo), r.object))
                continue;
        }
        // 8. The part's entity; a. its UV lanes. Per-sequence UV tracks are played by the host, so
        // they arm a lane only when there is one; without a host only a free-running loop does.
        const bool host_uv = (part.uv_offset_seq || part.uv_rotation_seq || part.uv_scale_seq) && host;
        const bool uv_anim = host_uv || free_uv(part);
        // A tint lane follows the host's sequences when the part has per-sequence colours and a
        // host plays them; otherwise a free-running colour loop drives it.
        const bool host_tint = part.colour_seq && host;
        const bool tint_anim = host_tint || free_tint(part);
        mm::ParkedLaneMaterials lane_materials(in.store);
        if (uv_anim && in.uv && in.lanes) {
            const doodad_anim::UvLoops loops{part.uv_offset_seq, part.uv_offset_global, part.uv_rotation_seq, part.uv_scale_seq};
            const std::optional<engine::Entity> lane_host = host ? std::optional(host->host) : std::nullopt;
            doodad_anim::register_entity_uv(*in.uv, *in.lanes, lane_materials, mm::lane_id(resting.id()), loops, lane_host);
            if (twin.id() != resting.id())
                doodad_anim::register_entity_uv(*in.uv, *in.lanes, lane_materials, mm::lane_id(twin.id()), loops, lane_host);
        }
        if (tint_anim && in.tint && in.lanes) {
            using Tint = doodad_anim::TintAnimEntry;
            const auto source = host_tint ? decltype(Tint::source){Tint::Seq{part.colour_seq, host->host}}
                                          : decltype(Tint::source){Tint::Loop{part.colour_global}};
            doodad_anim::register_tint(*in.tint, *in.lanes, lane_materials, mm::lane_id(resting.id()), source);
            if (twin.id() != resting.id())
                doodad_anim::register_tint(*in.tint, *in.lanes, lane_materials, mm::lane_id(twin.id()), source);
        }
        auto ec = in.commands.spawn(
            engine::Mesh3d{form.mesh}, engine::MeshMaterial3d<mm::ModelMaterial>{resting}, engine::GlobalTransform{},
            engine::Visibility::Inherited, engine::InheritedVisibility{}, engine::ViewVisibility{},
            mm::ModelPart{wmo ? mm::PartClass::Wmo : mm::PartClass::Doodad, mm::blend_class_of(part.flags.blend_mode)},
            EntityPathWhy{*label}, wmo_portal::pick::PickMesh{part.submesh}, engine::MeshTag{tag});
        if (!part.billboard) {
            ec.insert(r.transform);
            if (host && r.skinned_forms && i < r.skinned_forms->size() && (*r.skinned_forms)[i].id().valid()) {
                ec.insert(doodad_anim::SkinnedTwin{(*r.skinned_forms)[i], form.mesh});
                twins.push_back(ec.id());
            }
        } else {
            const auto& bb = *part.billboard;
            std::optional<billboard::BillboardCard> card;
            if (host)
                if (auto joint = host->pose.anchor_for(in.commands, host->host, bb.bone))
                    card = billboard::BillboardCard::following_joint(bb, *joint);
            if (!card) card = r.root ? billboard::BillboardCard::following(bb, *r.root) : billboard::BillboardCard::make(bb, r.transform);
            engine::Transform at;
            at.translation = r.transform.translation + r.transform.rotation * (r.transform.scale * bb.pivot);
            ec.insert(at);
            ec.insert(std::move(*card));
        }
        // d. Box.
        std::optional<engine::Aabb> box = form.box;
        if (host && r.anim_box)
            box = box ? engine::Aabb::from_min_max(glm::min(box->min(), r.anim_box->min()), glm::max(box->max(), r.anim_box->max()))
                      : *r.anim_box;
        if (box) {
            ec.insert(*box);
            ec.insert(engine::NoAutoAabb{});
        }
        // e-g. Rig, lighting markers, alpha animation.
        if (host) {
            ec.insert(rig_palette::RigPart{host->host});
            rig_parts.push_back(ec.id());
        }
        if (slot_applies) ec.insert(mesh_tag::InteriorProbePayload{});
        if (r.def_lit) ec.insert(lighting::entity_shade::DoodadDefLit{});
        if (uv_anim || tint_anim) ec.insert(doodad_anim::AnimMatPart{mm::lane_id(resting.id())});
        if (part.alpha_track) ec.insert(doodad_anim::MatAnim::make(part.alpha_track, host ? r.start_phase : 0.0f, capture));
        // h. Fade record.
        if (!pf.pinned)
            ec.insert(mm::DoodadFade{resting, twin, sphere.w, part.billboard ? glm::vec3(0.0f) : r.local_centre});
        out.part_entities[i] = ec.id();
        if (!(part.billboard && r.root)) out.entities.push_back(ec.id());
    }

    // 9. The host's records.
    if (host) {
        // The emitters' and ribbons' joints get their anchors before the pose goes onto the host;
        // the host's record is what finishing the pose hands back.
        for (const auto& em : r.rig->emitters) (void)host->pose.anchor_for(in.commands, host->host, em.definition.bone);
        for (const auto& rb : r.rig->ribbons) (void)host->pose.anchor_for(in.commands, host->host, rb.definition.bone);
        doodad_anim::DoodadAnimHost dah;
        dah.parts = rig_parts;
        // A prop standing in a placed building's room: the building is its interior, so the gate
        // wakes it for a camera inside that building without a window.
        if (r.fade && r.fade->room) {
            dah.room = r.fade->room->first;
            dah.building = r.fade->room;
        }
        dah.radius = sphere.w;
        dah.centre = glm::vec3(sphere);
        dah.clip = host->clip;
        dah.variation = host->variation;
        dah.started = r.start_phase;
        dah.slept_at = r.start_phase;  // born asleep at its spawn time
        auto hc = in.commands.entity(host->host);
        hc.insert(std::move(dah));
        if (!twins.empty() && r.rig)
            hc.insert(doodad_anim::LazyRig{twins, r.rig->inverse_bindposes, uint32_t(r.rig->joints.size())});
        out.host = PlacementHost{host->host, host->finish(in.commands)};
    }
    return out;
}

}  // namespace quarnel_world::placements
