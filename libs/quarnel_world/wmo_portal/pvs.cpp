/*
 * Finds the groups of each placed building that the first world camera can see, and publishes the
 * camera's interior claim with its fog and outdoor windows. compute_wmo_pvs brings the eye and the
 * terrain height into the model's file space, has flood_placement run three passes, and stores the
 * result on the instance. One Flood object gathers visibility through those passes, so their order
 * matters. claim_of then reads the finished flood, and the first placement to yield a claim
 * supplies the camera resources. Models without portals skip the flood and are marked wholly
 * visible.
 */
#include "quarnel_world/wmo_portal/pvs.hpp"

#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/fog.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/probe.hpp"

namespace quarnel_world::wmo_portal {

namespace {

glm::mat4 matrix_of(const Affine& a) {
    glm::mat4 m(a.linear);
    m[3] = glm::vec4(a.translation, 1.0f);
    return m;
}

}  // namespace

bool group_box_admitted(const quarnel_assets::wmo::WmoGroupNav& g, const Affine& placement,
                        const std::array<glm::vec4, 6>& planes) {
    const glm::vec3 a = file_to_local({g.bounds_min[0], g.bounds_min[1], g.bounds_min[2]});
    const glm::vec3 b = file_to_local({g.bounds_max[0], g.bounds_max[1], g.bounds_max[2]});
    // The change of axes can turn a minimum corner into a maximum along an axis, so the corners
    // are sorted again before the box is built.
    const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    return exterior_cull::box_meets({planes}, matrix_of(placement), engine::Aabb::from_min_max(lo, hi));
}

PlacementFlood flood_placement(const WmoModel& m, const Affine& placement, const glm::mat4& clip, glm::vec3 eye,
                               std::optional<float> terrain_z, FloodTrace& trace) {
    const size_t n = m.groups.size();
    Flood flood(m, clip, placement, eye);
    PlacementFlood out;
    out.seeds = seed::down_ray_seeds(m, eye, terrain_z.has_value(), terrain_z.value_or(0));
    trace.seed(out.seeds.primary, out.seeds.across);

    std::vector<FloodItem> stack;
    // With a primary group the walk starts there with the whole screen as its window. Without one
    // the eye counts as outdoors, and each exterior group becomes a start instead.
    if (const auto g = out.seeds.primary) {
        out.inside = *g < n && !(m.groups[*g].flags & GROUP_EXTERIOR);
        stack.push_back({FULL_SCREEN, *g, NO_PARENT, 0, true});
        // Pushed last, so the group across the portal the eye stands in is walked first.
        if (const auto a = out.seeds.across) stack.push_back({FULL_SCREEN, *a, NO_PARENT, 0, true});
    } else {
        for (uint32_t i = 0; i < n; ++i)
            if (m.groups[i].flags & GROUP_EXTERIOR) stack.push_back({FULL_SCREEN, i, NO_PARENT, 0, false});
    }
    flood.walk(stack, out.inside, trace);
    if (flood.windows.size() > WINDOW_WORKLIST_CAP) trace.worklist_over_cap(flood.windows.size());

    // Pass 2: the building's own exterior groups seen back in through each window.
    std::vector<Rect> windows = std::move(flood.windows);
    // The pass-1 windows now live in their own list, so the walks below can add to the flood's
    // list without changing the one being looped over or the one returned. The clear gives the
    // moved-from vector a known empty state.
    flood.windows.clear();
    for (size_t k = 0; k < windows.size(); ++k) {
        const auto planes = exterior_cull::window_frustum(windows[k], clip).planes;
        stack.clear();
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t flags = m.groups[i].flags;
            // Passes only groups that are exterior and not always in view; the latter are left to
            // pass 3.
            if ((flags & (GROUP_ALWAYS_IN_VIEW | GROUP_EXTERIOR)) != GROUP_EXTERIOR) continue;
            const bool admitted = group_box_admitted(m.groups[i], placement, planes);
            trace.pass2(i, flags, k, admitted);
            // The walk starts with the window's rectangle, not the full screen, so what is reached
            // from here stays limited to that opening. A group admitted through two windows is
            // started once for each.
            if (admitted) stack.push_back({windows[k], i, NO_PARENT, 0, false});
        }
        flood.walk(stack, false, trace);
    }

    // Pass 3: groups drawn wherever they fall in the camera's view, reached or not.
    const auto view = exterior_cull::frustum_of(clip).planes;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t flags = m.groups[i].flags;
        // Running last lets this skip what the walks already reached. A group admitted here is
        // only marked visible: no walk starts from it, so its portals reveal nothing further.
        if (flood.visible[i] || !(flags & GROUP_ALWAYS_IN_VIEW)) continue;
        const bool admitted = group_box_admitted(m.groups[i], placement, view);
        trace.pass3(i, flags, admitted);
        if (admitted) flood.visible[i] = true;
    }

    out.visible = std::move(flood.visible);
    out.interior_fog = std::move(flood.interior_fog);
    out.windows = std::move(windows);
    out.steps = flood.steps;
    return out;
}

std::optional<PlacementClaim> claim_of(const WmoModel& m, const PlacementFlood& f, glm::vec3 eye) {
    const size_t n = m.groups.size();
    const auto g = f.seeds.primary;
    // No claim without a primary group, with one outside the group table, or with an exterior one.
    if (!g || *g >= n || (m.groups[*g].flags & GROUP_EXTERIOR)) return std::nullopt;
    std::optional<uint32_t> fog_group = *g;
    if (m.groups[*g].flags & GROUP_FOG_FROM_ACROSS) {
        const auto a = f.seeds.across;
        // A 0x40 group takes its fog from the group across the portal, provided that one exists
        // and is neither exterior nor 0x40 itself. Otherwise the claim stands but carries no fog.
        fog_group = a && *a < n && !(m.groups[*a].flags & (GROUP_EXTERIOR | GROUP_FOG_FROM_ACROSS)) ? a : std::nullopt;
    }
    PlacementClaim claim;
    claim.group = uint16_t(*g);
    if (fog_group) claim.fog = fog::select_wmo_fog(m.fogs, m.groups[*fog_group].fog_ids, eye);
    // One shared bit is enough: flags 0x2040 & 0x148 give 0x40, so that visible group counts as
    // opening outside. The claimed group itself is tested too.
    for (size_t i = 0; i < n && i < f.visible.size(); ++i)
        if (f.visible[i] && (m.groups[i].flags & GROUP_OPENS_OUTSIDE)) claim.exterior_visible = true;
    return claim;
}

void compute_wmo_pvs(Models models, WorldCameras cameras, Placements placements, Terrain terrain,
                     engine::ResMut<WmoCullProbe> probe, engine::ResMut<CameraWmoFog> camera_fog,
                     engine::ResMut<CameraInteriorClaim> camera_claim, engine::ResMut<ExteriorWindows> exterior_windows) {
    std::optional<exterior_cull::CameraView> camera;
    engine::Projection projection;
    for (auto [g, proj] : cameras) {
        camera = exterior_cull::CameraView{g.m, proj.clip_from_view()};
        projection = proj;
        break;
    }
    // Without a camera the previous frame's visibility, fog, claim and windows stay as they were,
    // and a pending dump request is not taken, so it waits for a frame that has a camera.
    if (!camera) return;
    const glm::mat4 clip = camera->clip_from_world();
    const glm::vec3 eye_world(camera->world[3]);
    probe->eye = eye_world;
    const auto dump = probe::take_dump_path(probe->request);
    const std::optional<float> terrain_y = terrain ? terrain->under(eye_world) : std::nullopt;

    std::string text;
    // The camera looks along its negative Z axis, hence the negated third column; normalizing
    // removes any scale.
    if (dump) text = probe::dump_header(eye_world, -glm::normalize(glm::vec3(camera->world[2])), projection);

    std::optional<InteriorClaim> claim;
    std::optional<WmoFogTarget> fog;
    ExteriorWindows windows;
    for (auto [e, inst] : placements) {
        const WmoModel* m = models ? models->get(inst.get().model) : nullptr;
        if (!m) continue;
        const size_t n = m->groups.size();
        if (m->portal_refs.empty() || m->portals.empty()) {
            // Drawn whole: no portal to flood through, and nothing to claim the camera with.
            const std::vector<bool> all(n, true), none(n, false);
            // Comparing first keeps edit() from being called on a placement whose flags are
            // already right.
            if (inst.get().visible != all) inst.edit().visible = all;
            if (inst.get().interior_fog != none) inst.edit().interior_fog = none;
            continue;
        }
        const Affine& placement = inst.get().transform;
        const glm::vec3 eye = interior::world_to_file(placement, eye_world);
        std::optional<float> terrain_z;
        // The terrain point straight under the eye goes through the same transform as the eye, so
        // both heights can be compared along the file's Z axis.
        if (terrain_y) terrain_z = interior::world_to_file(placement, {eye_world.x, *terrain_y, eye_world.z}).z;

        std::optional<probe::TraceLog> log;
        FloodTrace quiet;
        if (dump) log.emplace(*m, eye, terrain_z.has_value(), terrain_z.value_or(0));
        FloodTrace& trace = log ? static_cast<FloodTrace&>(*log) : quiet;

        PlacementFlood f = flood_placement(*m, placement, clip, eye, terrain_z, trace);
        // The results are stored into a copy, and the instance is edited only when store reports
        // true.
        if (WmoPortalInstance next = inst.get(); next.store(f.visible, f.interior_fog)) inst.edit() = std::move(next);
        if (log) text += probe::placement_block(placement.translation, f.windows, f.steps, log->text(), f.visible);

        // Placements after the claiming one are still flooded and stored above; only their claim
        // is passed over.
        if (claim) continue;  // the first placement that claims the camera keeps it
        if (auto c = claim_of(*m, f, eye)) {
            claim = InteriorClaim{{e, c->group}, c->exterior_visible};
            fog = c->fog;
            // This moves the windows out of the flood result, so the dump block that prints them
            // has to be built earlier.
            windows = ExteriorWindows{std::move(f.windows)};
        }
    }
    // These run even when nothing claimed the camera: the empty values then replace the claim, fog
    // and windows of an earlier frame.
    camera_fog.set_if_neq(CameraWmoFog{fog});
    camera_claim.set_if_neq(CameraInteriorClaim{claim});
    exterior_windows.set_if_neq(windows);
    if (dump) probe::write_dump(*dump, text + probe::dump_footer(claim, windows));
}

}  // namespace quarnel_world::wmo_portal
