/*
 * Shows or hides scenery and units each frame by testing their bounds against frusta narrowed to
 * the screen windows through which the exterior is visible. The system builds the gate and the
 * whole view frustum once, then walks scenery and units, sets their visibility and tallies a
 * verdict. A gate without a frustum list is open and admits everything; one with an empty list
 * rejects whatever has bounds; otherwise meeting one frustum is enough. Units claimed by a room
 * are judged by room visibility and not by the gate.
 */
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/schedule.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/room_vis.hpp"

namespace quarnel_world::wmo_portal::exterior_cull {

namespace {

// Measured in normalised device coordinates, which span 2 units, so 0.02 is one percent of the
// view's width or height.
constexpr float MIN_WINDOW_SIDE = 0.02f;

// The whole vector is divided by the length of its normal, so that w becomes a distance in world
// units along with it.
glm::vec4 normalised(glm::vec4 p) { return p / glm::length(glm::vec3(p)); }

}  // namespace

// A point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w in clip space. Each inequality
// becomes a sum or difference of matrix rows, giving planes whose normals point inward. GLM
// indexes by column, hence the transpose.
Frustum frustum_of(const glm::mat4& c) {
    const glm::mat4 t = glm::transpose(c);  // its rows
    const glm::vec4 r0 = t[0], r1 = t[1], r2 = t[2], r3 = t[3];
    return {{normalised(r3 + r0), normalised(r3 - r0), normalised(r3 + r1), normalised(r3 - r1), normalised(r3 - r2),
             normalised(r2)}};
}

// Stretches the window to the full -1..1 range before taking the planes. For x from 0 to 0.5 the
// scale is 4 and the offset -1, so 0 maps to -1 and 0.5 to 1. Width and height must be positive;
// ExteriorGate::build drops smaller windows before calling this.
Frustum window_frustum(const NdcRect& r, const glm::mat4& c) {
    const float w = r[2] - r[0], h = r[3] - r[1];
    glm::mat4 crop(1.0f);
    crop[0][0] = 2.0f / w;
    crop[1][1] = 2.0f / h;
    crop[3][0] = -(r[0] + r[2]) / w;
    crop[3][1] = -(r[1] + r[3]) / h;
    return frustum_of(crop * c);
}

// Adds the box's reach along each plane normal to the signed distance of its centre. With a centre
// 1 behind a plane, a reach of 1.5 leaves 0.5 and passes, while 0.5 leaves -0.5 and fails. The
// test is conservative: a box outside the frustum but not wholly behind any single plane is kept.
bool box_meets(const Frustum& f, const glm::mat4& t, const engine::Aabb& box) {
    const glm::vec3 centre = glm::vec3(t * glm::vec4(box.center, 1.0f));
    const glm::vec3 c0(t[0]), c1(t[1]), c2(t[2]);
    for (const glm::vec4& p : f.planes) {
        const glm::vec3 n(p);
        const float sum = glm::dot(n, centre) + p.w + std::abs(glm::dot(n, c0)) * box.half.x +
                          std::abs(glm::dot(n, c1)) * box.half.y + std::abs(glm::dot(n, c2)) * box.half.z;
        if (sum <= 0) return false;
    }
    return true;
}

glm::mat4 clip_from_world(const engine::GlobalTransform& camera, const engine::Projection& projection) {
    // The camera's transform maps view space to world space, so its inverse is needed here.
    return projection.clip_from_view() * glm::inverse(camera.m);
}

ExteriorGate ExteriorGate::build(const ExteriorWindows& windows, const std::optional<CameraView>& camera) {
    const auto* list = windows.windows();
    if (!list || !camera) return {};
    const glm::mat4 c = camera->clip_from_world();
    ExteriorGate gate;
    // Created even if every window turns out too small, because an empty list means nothing is
    // seen outside, while a missing one means no restriction.
    gate.frusta.emplace();
    for (const auto& r : *list)
        if (r[2] - r[0] >= MIN_WINDOW_SIDE && r[3] - r[1] >= MIN_WINDOW_SIDE) gate.frusta->push_back(window_frustum(r, c));
    return gate;
}

bool ExteriorGate::admits(const glm::mat4& t, const std::optional<engine::Aabb>& bounds) const {
    // Something without bounds cannot be tested and is admitted even when no window remains.
    if (open() || !bounds) return true;
    for (const auto& f : *frusta)
        if (box_meets(f, t, *bounds)) return true;
    return false;
}

bool ExteriorGate::admits_sphere(glm::vec3 centre, float radius) const {
    // The sphere is tested as the cube around it, which may admit a little too much but rejects no
    // sphere that reaches into a frustum.
    return admits(glm::mat4(1.0f), engine::Aabb{centre, glm::vec3(radius)});
}

std::string cull_body_line(engine::Entity e, const char* label, glm::vec3 p,
                           const std::optional<std::optional<WmoRoom>>& room, const std::optional<glm::vec3>& half,
                           bool admitted) {
    // The outer optional tells whether the unit has a room claim at all, the inner one whether
    // that claim names a room.
    const std::string claim = !room ? "absent" : !*room ? "outdoors" : fmt::format("g{}", (*room)->group);
    const std::string bound = half ? fmt::format("r{:.1f}", glm::length(*half)) : "none";
    return fmt::format("CULL_BODY {} {} admitted={} claim={} bound={} pos=[{:.1f},{:.1f},{:.1f}]", entity_text(e),
                       label, admitted, claim, bound, p.x, p.y, p.z);
}

void apply_exterior_cull(engine::Option<engine::Res<ExteriorWindows>> windows_res, CullCameras cameras, Scenery scenery,
                         CullUnits units, CullInstances instances,
                         engine::Option<engine::Res<engine::Assets<WmoModel>>> models_res,
                         engine::ResMut<ExteriorCullVerdict> verdict_out, engine::Option<engine::Res<CullTrace>> trace,
                         engine::Local<std::optional<bool>> election) {
    // The switch is read on the first run and kept, so changing it later has no effect.
    if (!*election) *election = !quarnel_world::switches::no_draw_election.present();
    const bool elect = **election;
    const ExteriorWindows unrestricted;
    const ExteriorWindows& windows = windows_res ? (*windows_res).get() : unrestricted;

    std::optional<CameraView> camera;
    for (auto [g, proj] : cameras) {
        camera = CameraView{g.m, proj.clip_from_view()};
        break;
    }
    const ExteriorGate gate = ExteriorGate::build(windows, camera);
    std::optional<Frustum> view;
    if (camera) view = frustum_of(camera->clip_from_world());

    ExteriorCullVerdict verdict;
    if (const auto* list = windows.windows()) verdict.window_count = list->size();
    verdict.frusta = gate.frusta ? gate.frusta->size() : 0;
    const auto show = [](engine::Mut<engine::Visibility>& v, bool visible) {
        v.set_if_neq(visible ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    };

    for (auto [g, box, vis, liquid] : scenery) {
        ++verdict.scenery;
        if (!box) ++verdict.scenery_unbounded;
        // Liquids go through the same test as other scenery and are counted in both tallies.
        const bool visible = !box || gate.admits(g.m, *box);
        show(vis, visible);
        if (!visible) ++verdict.scenery_hidden;
        if (liquid) {
            ++verdict.liquids;
            if (!visible) ++verdict.liquids_hidden;
        }
    }

    const engine::Assets<WmoModel>* models = models_res ? &(*models_res).get() : nullptr;
    const room_vis::InstanceOf instance_of = [&](engine::Entity e) -> const WmoPortalInstance* {
        auto item = instances.get(e);
        return item ? &std::get<0>(*item) : nullptr;
    };
    for (auto [e, g, unit, room, vis] : units) {
        const glm::vec3 pos = g.translation();
        std::optional<std::optional<WmoRoom>> claim;
        if (room) claim = room->room;
        // A unit without bounds keeps its current visibility and stays out of the tallies; it
        // appears only in the trace.
        if (!unit.bounds) {
            if (trace) fmt::print("{}\n", cull_body_line(e, "unelected", pos, claim, std::nullopt, true));
            continue;
        }
        const engine::Aabb& box = *unit.bounds;
        bool visible = true;
        const char* label = "outdoor";
        if (room && room->room) {
            label = "in-room";
            if (elect) {
                const bool seen = room_vis::room_pvs_visible(room->room, instance_of, models);
                // An occupant of a visible room must also meet the view frustum when there is a
                // camera. With the election switched off, units in rooms stay visible.
                visible = seen && view ? box_meets(*view, g.m, box) : seen;
            }
        } else if (!gate.open()) {
            // The window test applies to outdoor units even with the election off; that switch
            // affects only the whole-view test below and the in-room test above.
            visible = gate.admits(g.m, box);
        } else if (elect && view) {
            visible = box_meets(*view, g.m, box);
        }
        if (vis) show(*vis, visible);
        ++verdict.units;
        if (!visible) ++verdict.units_hidden;
        if (trace) fmt::print("{}\n", cull_body_line(e, label, pos, claim, box.half, visible));
    }
    verdict_out.set_if_neq(verdict);
}

void ExteriorCullPlugin::build(engine::App& app) {
    if (engine::switches::cull_trace.present()) app.world().insert_resource(CullTrace{});
    app.world().init_resource<ExteriorCullVerdict>();
    // Runs after the portal set and transform propagation so that windows and matrices belong to
    // this frame, and before visibility propagation so that the result takes effect in the same
    // frame.
    app.add_systems(engine::PostUpdate,
                    engine::system<&apply_exterior_cull>()
                        .in_set(ExteriorCullSet)
                        .after(WmoPvsSet)
                        .after(engine::labels::TransformPropagate)
                        .before(engine::labels::VisibilityPropagate)
                        .before(engine::labels::CheckVisibility));
}

}  // namespace quarnel_world::wmo_portal::exterior_cull
