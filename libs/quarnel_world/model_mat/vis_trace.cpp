/*
 * Prints, for world objects whose path contains a configured fragment, one line of facts that bear
 * on whether they are drawn. add_vis_trace reads the switch once and, if it is set, stores a
 * VisTrace resource and schedules trace_model_visibility behind the model visibility pass. That
 * system hands the resource to vis_trace_lines, which checks the due time kept in it, moves it on
 * and gathers the lines. The traced entities are read, not written.
 */
#include "quarnel_world/model_mat/vis_trace.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/switches.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_world::model_mat {

namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

const char* visibility_name(engine::Visibility v) {
    switch (v) {
        case engine::Visibility::Hidden: return "Hidden";
        case engine::Visibility::Visible: return "Visible";
        case engine::Visibility::Inherited: break;
    }
    return "Inherited";
}

std::string vec_text(glm::vec3 v) { return fmt::format("[{:.1f},{:.1f},{:.1f}]", v.x, v.y, v.z); }

}  // namespace

std::optional<VisTrace> VisTrace::from_value(std::optional<std::string_view> value) {
    // An empty fragment would be found in every path and so trace each object; it counts as unset.
    if (!value || value->empty()) return std::nullopt;
    return VisTrace{lower_ascii(*value), 0.0f};
}

std::optional<VisTrace> VisTrace::from_env() {
    const auto v = engine::switches::vis_trace.var();
    return from_value(v ? std::optional<std::string_view>(*v) : std::nullopt);
}

std::vector<std::string> vis_trace_lines(engine::World& w, VisTrace& trace) {
    std::vector<std::string> lines;
    const auto* clock = w.res<engine::FrameTime>();
    const float now = clock ? clock->elapsed_secs() : 0.0f;
    if (now < trace.next) return lines;
    // Counted from now, not from the old due time: a trace due at 1.0 but run at 1.1 sets 1.35, so
    // a slow frame causes no burst of catch-up traces.
    trace.next = now + 0.25f;

    glm::vec3 cam(0.0f), forward(0.0f, 0.0f, 1.0f);
    for (auto [gt] : w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) {
        cam = gt.translation();
        const glm::vec3 z(gt.m[2]);
        // The camera looks along its negative z axis. A zero or non-finite axis keeps the default
        // forward instead of dividing by it.
        if (const float len = glm::length(z); len > 0.0f && std::isfinite(len)) forward = -z / len;
        break;
    }

    for (auto [e, object, gt, vis, inherited] :
         w.query<engine::Entity, const wmo_portal::pick::WorldObject&, const engine::GlobalTransform&,
                 const engine::Visibility&, const engine::InheritedVisibility&>()) {
        if (lower_ascii(object.path).find(trace.search) == std::string::npos) continue;
        const auto* view_vis = w.get<engine::ViewVisibility>(e);
        const auto* box = w.get<engine::Aabb>(e);
        const glm::vec3 origin = gt.translation();
        const glm::vec3 bound = box ? gt.transform_point(box->center) : origin;
        // The length of the matrix's x column serves as the scale of all axes: half extents
        // (3,4,0) at scale 2 give 10. NaN marks an object without a box.
        const float r = box ? glm::length(box->half) * glm::length(glm::vec3(gt.m[0]))
                            : std::numeric_limits<float>::quiet_NaN();
        // Signed, so negative behind the camera. Less r it is the figure apply_model_visibility
        // holds against the far clip: depth 355 with r 10 gives 345, within 350.
        const float depth = glm::dot(forward, bound - cam);
        lines.push_back(fmt::format("VIS_TRACE {}v{} {} vis={} inh={} view={} card={} origin={} bound={} r={} "
                                    "depth={} cam={}",
                                    e.index, e.gen, object.path, visibility_name(vis), inherited.get(),
                                    view_vis ? (view_vis->get() ? "true" : "false") : "-",
                                    w.has<billboard::BillboardCard>(e), vec_text(origin), vec_text(bound),
                                    quarnel_bytes::fixed_float(r, 1), quarnel_bytes::fixed_float(depth, 1),
                                    vec_text(cam)));
    }
    return lines;
}

void trace_model_visibility(engine::World& w) {
    auto* trace = w.res_mut_untracked<VisTrace>();
    if (!trace) return;
    for (const std::string& line : vis_trace_lines(w, *trace)) std::fputs((line + "\n").c_str(), stdout);
}

void add_vis_trace(engine::App& app) {
    auto trace = VisTrace::from_env();
    if (!trace) return;
    app.world().insert_resource(std::move(*trace));
    // Running after the set lets vis show this frame's decision rather than the last one.
    app.add_systems(engine::Update,
                    engine::system<&trace_model_visibility>()
                        .after(ModelVisSet));
}

}  // namespace quarnel_world::model_mat
