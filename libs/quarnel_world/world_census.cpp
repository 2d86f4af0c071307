/*
 * Takes a diagnostic snapshot of the world and boils it down to a report. gather() reads the
 * engine world into plain CensusWorld records, and take() turns those into totals and sorted lists
 * without touching the engine. Separate paths list resident assets and count asset modifications:
 * the systems that churn_counters() installs add to ChurnCensus, gather() picks that resource up,
 * and take() copies its counts into the report. restart_churn() empties the counts to begin a new
 * measuring span.
 */
#include "quarnel_world/world_census.hpp"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/materials/liquid.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/materials/wdl.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::world_census {

uint64_t live_particles(const std::vector<uint64_t>& emitters) {
    uint64_t n = 0;
    for (auto p : emitters) n += p;
    return n;
}

WorldCensusReport take(const CensusWorld& w) {
    WorldCensusReport r;
    // Entity bits: the generation in the high half keeps a reused slot from matching.
    std::optional<uint64_t> claimed;
    // Left empty when the camera is in no room, so no part can then match the claim.
    if (w.claim && w.claim->inside) claimed = w.claim->wmo;

    // Ordered maps, so the lists built from them start in key order and the stable sorts below
    // give the same output for the same counts.
    std::map<std::pair<uint32_t, std::string>, uint64_t> strays;
    std::map<std::string, uint64_t> reasons;
    std::map<std::pair<std::string, bool>, uint64_t> drawn, visible;
    for (const auto& p : w.parts) {
        if (p.classes >= 2) ++r.multi_class_parts;
        // A stray is a labelled part of kind 0 or 1 whose entity is missing from the placements'
        // owned set, unless its reason is "exile". Without an owned set the test is skipped, so
        // zero strays can also mean there was nothing to compare against.
        if (w.placements_owned && p.object && p.object->kind < 2 && p.why != std::optional<std::string>("exile") &&
            !w.placements_owned->contains(p.entity))
            ++strays[{p.object->id, p.object->name}];
        const auto k = size_t(p.kind);
        ++r.parts_by_kind[k];
        // Parts with no recorded reason are grouped under "-", so the reason counts add up to the
        // number of parts.
        ++reasons[p.why.value_or("-")];
        // Both sides must be present: a part outside any building is not in the claim, even when
        // there is no claim.
        const bool in_claim = p.group_wmo && claimed && *p.group_wmo == *claimed;
        if (p.exterior_scene) {
            // These counters overlap: a part that is hidden and has no bounds adds to both.
            ++r.exterior_parts;
            if (p.setting == VisibilitySetting::Hidden) ++r.exterior_hidden;
            if (!p.bounded) ++r.exterior_unbounded;
            if (in_claim) ++r.exterior_in_claim;
            // Counts parts left eligible for drawing by their own setting, bounds and claim. It
            // does not look at p.visible, so the total can exceed what was on screen.
            if (p.bounded && p.setting != VisibilitySetting::Hidden && !in_claim)
                ++drawn[{p.object ? p.object->name : "<unlabelled>", p.billboard}];
        }
        if (p.visible) {
            ++r.by_kind[k].visible;
            if (p.exterior_scene) ++r.by_kind[k].exterior;
            // Unlabelled parts are left out here but still count in by_kind and visible_parts, so
            // the per-object list can add up to less.
            if (p.object) ++visible[{p.object->name, p.exterior_scene}];
            ++r.visible_parts;
        }
        ++r.parts_total;
    }

    for (const auto& [key, n] : strays) {
        r.stray_objects.emplace_back(key.first, key.second, n);
        r.stray_total += n;
    }
    // Largest count first, then the lower id. Entries equal in both keep the map's name order,
    // because the sort is stable.
    std::stable_sort(r.stray_objects.begin(), r.stray_objects.end(), [](const auto& a, const auto& b) {
        if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
        return std::get<0>(a) < std::get<0>(b);
    });
    for (const auto& [label, n] : reasons) r.path_reasons.emplace_back(label, n);
    std::stable_sort(r.path_reasons.begin(), r.path_reasons.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    for (const auto& [key, n] : drawn) r.exterior_drawn.emplace_back(key.first, key.second, n);
    // Name breaks a tie in count. For one name with equal counts, the non-billboard entry stays
    // first, as the map had it.
    std::stable_sort(r.exterior_drawn.begin(), r.exterior_drawn.end(), [](const auto& a, const auto& b) {
        if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
        return std::get<0>(a) < std::get<0>(b);
    });
    for (const auto& [key, n] : visible) r.visible_objects.emplace_back(key.first, key.second, n);
    // Parts outside the exterior scene come first whatever their counts: an interior object with 2
    // parts is listed before an exterior one with 50.
    std::stable_sort(r.visible_objects.begin(), r.visible_objects.end(), [](const auto& a, const auto& b) {
        if (std::get<1>(a) != std::get<1>(b)) return !std::get<1>(a);
        if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
        return std::get<0>(a) < std::get<0>(b);
    });

    for (auto p : w.emitter_particles) {
        ++r.emitters;
        r.live_particles += p;
        if (p > 0) ++r.active_emitters;
    }

    // The windows are a nested optional. The outer level is empty when the resource does not
    // exist, and then neither string is set; the inner level is empty when the view is
    // unrestricted. The claim is reported only along with the windows.
    if (w.exterior_windows) {
        // Group 7 reads "g07" and group 112 reads "g112".
        r.interior_claim = w.claim && w.claim->inside ? fmt::format("g{:02}", w.claim->group) : "none";
        r.exterior_windows = *w.exterior_windows ? std::to_string(**w.exterior_windows) : "unrestricted";
    }
    if (w.skybox) {
        if (*w.skybox) {
            std::string name = **w.skybox;
            // Lowers ASCII letters only, so paths that differ just in case report alike and other
            // bytes stay as they are.
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            r.skybox = name;
        } else {
            // The sky resource exists but names no skybox, which differs from the field left unset
            // when there is no resource.
            r.skybox = "dome";
        }
    }
    if (w.exterior_cull) r.exterior_cull = *w.exterior_cull ? std::to_string(**w.exterior_cull) : "unrestricted";

    r.exterior_cull_counts = w.exterior_cull_counts;
    r.cull_probe = w.cull_probe;
    r.terrain = w.terrain;
    r.ribbon_verdict = w.ribbon_verdict;
    r.m2_models = w.m2_models;
    r.parked_materials = w.parked_materials;
    r.meshes = w.meshes;
    r.images = w.images;
    r.uv_anim_materials = w.uv_anim_materials;
    r.tint_anim_materials = w.tint_anim_materials;
    if (w.churn)
        for (const auto& [label, n] : w.churn->counts) r.churn.emplace_back(label, n);
    return r;
}

// Resources are optional throughout: a missing one leaves its field unset or at zero, and take()
// reports from whatever is there.
CensusWorld gather(engine::World& w) {
    CensusWorld c;
    // ModelPart is the one component a part must have. The rest are optional, so parts without
    // bounds, label or visibility still enter the census.
    for (auto [e, part, view, exterior, object, vis, box, card, group, why] :
         w.query<engine::Entity, const model_mat::ModelPart&, engine::Opt<const engine::ViewVisibility>,
                 engine::Opt<const wmo_portal::exterior_cull::ExteriorScene>, engine::Opt<const wmo_portal::pick::WorldObject>,
                 engine::Opt<const engine::Visibility>, engine::Opt<const engine::Aabb>,
                 engine::Opt<const billboard::BillboardCard>, engine::Opt<const wmo_portal::WmoGroupVis>,
                 engine::Opt<const placements::EntityPathWhy>>()) {
        PartRecord p;
        p.entity = e;
        // A part with no ViewVisibility component counts as not visible.
        p.visible = view && view->get();
        // Classes above 3 fold into 3, so a class of 5 is counted as 3 and the kind used as an
        // index in take() stays within 0 to 3.
        p.kind = OwnerKind(std::min<uint8_t>(uint8_t(part.cls), 3));
        p.exterior_scene = exterior != nullptr;
        // is_wmo lands in the reference's kind, giving 1 for a building and 0 for anything else,
        // both under the limit of 2 in the stray test.
        if (object) p.object = WorldObjectRef{object->path, object->uid, object->is_wmo};
        // A cast by number, so the two enumerations must keep the same values in the same order.
        p.setting = vis ? VisibilitySetting(uint8_t(*vis)) : VisibilitySetting::Inherited;
        p.bounded = box != nullptr;
        p.billboard = card != nullptr;
        // The same bits() form is used for the claim further down, which lets take() compare the
        // two as plain integers.
        if (group) p.group_wmo = group->instance.bits();
        if (why && why->why) p.why = std::string(why->why);
        c.parts.push_back(std::move(p));
    }
    for (auto [emitter] : w.query<const particles::ParticleEmitter&>()) c.emitter_particles.push_back(emitter.particles.size());
    if (const auto* placements = w.res<terrain::Placements>()) {
        const auto owned = placements->owned();
        // Copied into a set because take() looks up parts in it one by one.
        c.placements_owned = std::set<engine::Entity>(owned.begin(), owned.end());
    }
    if (const auto* streamer = w.res<terrain::TerrainStreamer>()) {
        const auto [tiles, entries] = streamer->residency();
        c.terrain = std::pair<uint64_t, uint64_t>{tiles, entries};
    }
    if (const auto* ribbons = w.res<ribbons::RibbonVerdict>())
        c.ribbon_verdict = std::pair<uint64_t, uint64_t>{ribbons->live, ribbons->drawn};
    if (const auto* claim = w.res<wmo_portal::CameraInteriorClaim>()) {
        InteriorClaim ic;
        if (claim->claim) ic = {true, claim->claim->room.instance.bits(), claim->claim->room.group};
        c.claim = ic;
    }
    if (const auto* windows = w.res<wmo_portal::ExteriorWindows>())
        c.exterior_windows = windows->windows() ? std::optional<uint64_t>(windows->windows()->size()) : std::nullopt;
    if (const auto* verdict = w.res<wmo_portal::exterior_cull::ExteriorCullVerdict>()) {
        c.exterior_cull = verdict->window_count ? std::optional<uint64_t>(*verdict->window_count) : std::nullopt;
        const auto& v = *verdict;
        c.exterior_cull_counts = std::array<uint64_t, 8>{v.frusta, v.scenery, v.scenery_hidden, v.scenery_unbounded,
                                                         v.units, v.units_hidden, v.liquids, v.liquids_hidden};
    }
    if (const auto* sky = w.res<skybox::CameraSkybox>()) c.skybox = sky->path;
    if (const auto* probe = w.res<wmo_portal::WmoCullProbe>()) {
        CullProbe cp;
        cp.eye = {probe->eye.x, probe->eye.y, probe->eye.z};
        if (probe->request) cp.request = probe->request->string();
        c.cull_probe = std::move(cp);
    }
    // Points at the live resource and is not a copy. Read the record before the world changes or
    // restart_churn() runs, or the counts will differ from the rest of the snapshot.
    c.churn = w.res<ChurnCensus>();
    // The type_identity argument only carries the asset type, so that A can be deduced in the
    // calls below. A missing store counts as 0.
    auto count = [&w]<class A>(std::type_identity<A>) -> uint64_t {
        const auto* store = w.res<engine::Assets<A>>();
        return store ? store->len() : 0;
    };
    c.m2_models = count(std::type_identity<quarnel_assets::m2::M2Model>{});
    c.meshes = count(std::type_identity<engine::Mesh>{});
    c.images = count(std::type_identity<engine::Image>{});
    c.parked_materials = model_mat::parked::pending_len();
    if (const auto* uv = w.res<doodad_anim::UvAnimMaterials>()) c.uv_anim_materials = uv->entries.size();
    if (const auto* tint = w.res<doodad_anim::TintAnimMaterials>()) c.tint_anim_materials = tint->entries.size();
    return c;
}

// The gathered record lives until take() returns, which covers the churn pointer inside it.
WorldCensusReport take(engine::World& w) { return take(gather(w)); }

ResidentAssets resident_assets(engine::World& w) {
    ResidentAssets out;
    const auto* server = w.res<engine::AssetServer>();
    // Without an asset server the result is empty, which looks the same as having no resident
    // assets.
    if (!server) return out;
    if (const auto* s = w.res<engine::Assets<engine::Image>>()) add_resident(out, 0, "image", *s, *server);
    if (const auto* s = w.res<engine::Assets<engine::Mesh>>()) add_resident(out, 1, "mesh", *s, *server);
    if (const auto* s = w.res<model_mat::MaterialStore>()) add_resident(out, 2, "model", *s, *server);
    // Sorted once, after the three stores have been added, so the order does not depend on how
    // each store is walked.
    sort_resident(out);
    return out;
}

void sort_resident(ResidentAssets& out) { std::sort(out.lines.begin(), out.lines.end()); }

void restart_churn(ChurnCensus* churn) {
    if (churn) churn->counts.clear();
}

void count_churn(ChurnCensus& churn, const char* label, uint64_t modified) {
    // Zero is skipped because operator[] would create an entry for the label; the report therefore
    // lists only assets that did change.
    if (modified) churn.counts[label] += modified;
}

namespace {

// Installs one counting system for asset type A. The lambda keeps the label as a bare pointer, so
// pass a string that lives as long as the app, such as a literal.
template <class A>
void add_counter(engine::App& app, const char* label) {
    engine::init_asset<A>(app);
    app.add_systems(engine::First,
                    engine::system(std::string("churn_counter ") + label,
                                   [label](engine::MessageReader<engine::AssetEvent<A>> events,
                                           engine::ResMut<ChurnCensus> churn) {
                                       // Tallied locally first, so churn.edit() is called only
                                       // when something was modified. Other event kinds, such as a
                                       // newly added asset, are not counted.
                                       uint64_t n = 0;
                                       for (const auto* e : events.read())
                                           if (e->kind == engine::AssetEvent<A>::Modified) ++n;
                                       if (n) count_churn(churn.edit(), label, n);
                                   }));
}

}  // namespace

void churn_counters(engine::App& app) {
    // Created before the counters are added, since each of them takes ChurnCensus as a mutable
    // resource.
    app.world().init_resource<ChurnCensus>();
    // The label is the key in the counts, so it must differ for each type; two types sharing one
    // would be summed into a single figure.
    add_counter<engine::Image>(app, "image");
    add_counter<engine::Mesh>(app, "mesh");
    add_counter<engine::StandardMaterial>(app, "std");
    add_counter<engine::ExtendedMaterial<quarnel_assets::materials::TerrainExtension>>(app, "terrain");
    add_counter<engine::ExtendedMaterial<quarnel_assets::materials::GameModelExt>>(app, "model");
    add_counter<engine::ExtendedMaterial<quarnel_assets::materials::WdlExt>>(app, "wdl");
    add_counter<engine::ExtendedMaterial<quarnel_assets::materials::LiquidExt>>(app, "liquid");
    add_counter<sky::SkyMaterial>(app, "sky");
    add_counter<sun::CelestialMaterial>(app, "celestial");
    add_counter<sun::StarMaterial>(app, "star");
    add_counter<clouds::CloudMaterial>(app, "cloud");
}

}  // namespace quarnel_world::world_census
