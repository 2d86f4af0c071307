/*
 * Traces world objects to standard error: the merged blobs, recognised by the path "static-merge",
 * and the objects whose uid the switch text lists. The time of the last pass lives in a
 * BlobVisClock resource, and a call inside the gap returns before the query runs. The uid list is
 * parsed once per process, so a later change of the switch is not seen.
 */
#include "quarnel_world/placements/blob_vis.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_world::placements {

namespace {

const std::vector<uint32_t>& uid_filter() {
    static const std::vector<uint32_t> f = parse_uid_filter(quarnel_world::switches::blob_vis_uid.var().value_or(""));
    return f;
}

const char* visibility_name(engine::Visibility v) {
    switch (v) {
        case engine::Visibility::Hidden: return "Hidden";
        case engine::Visibility::Visible: return "Visible";
        default: return "Inherited";
    }
}

}  // namespace

bool blob_vis_enabled() {
    static const bool on = quarnel_world::switches::blob_vis.present();
    return on;
}

std::vector<uint32_t> parse_uid_filter(std::string_view text) {
    std::vector<uint32_t> out;
    while (true) {
        const size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        // std::from_chars takes no plus sign, so one is removed here; "++5" still fails and is
        // skipped.
        if (!item.empty() && item.front() == '+') item.remove_prefix(1);
        uint32_t v = 0;
        const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        // The number must fill the whole item: " +12, 7x,,9" gives 12 and 9. A value above
        // 4294967295 sets ec and is skipped too.
        if (!item.empty() && ec == std::errc{} && p == item.data() + item.size()) out.push_back(v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::vector<std::string> log_blob_vis(engine::World& w) {
    std::vector<std::string> lines;
    const auto* time = w.res<engine::FrameTime>();
    // Without a FrameTime resource the time stays 0, so the gap test below returns on each call.
    const double now = time ? time->elapsed_secs_f64() : 0.0;
    auto& clock = w.init_resource<BlobVisClock>();
    if (now - clock.last < 2.0) return lines;
    // Stamped before the query, so a pass that matches nothing also starts a new gap.
    w.res_mut_untracked<BlobVisClock>()->last = now;
    const auto& filter = uid_filter();
    for (auto [e, o, g, vis, inh, view] :
         w.query<engine::Entity, const wmo_portal::pick::WorldObject&, const engine::GlobalTransform&, const engine::Visibility&,
                 const engine::InheritedVisibility&, const engine::ViewVisibility&>()) {
        if (o.path != "static-merge" && std::find(filter.begin(), filter.end(), o.uid) == filter.end()) continue;
        glm::vec3 c = g.translation(), h(0.0f);
        if (const auto* box = w.get<engine::Aabb>(e)) {
            // The box centre is local, so it is turned and scaled before the translation is added.
            // An entity without a box prints its origin and zero extents.
            c = g.translation() + glm::mat3(g.m) * box->center;
            h = box->half;
        }
        lines.push_back(fmt::format("[blob-vis] t={:.1f} {}v{} {} #{} [{}] c=({:.0f},{:.0f},{:.0f}) h=({:.0f},{:.0f},{:.0f}) vis={} inh={} view={}",
                                    now, e.index, e.gen, o.path, o.uid, o.detail, c.x, c.y, c.z, h.x, h.y, h.z,
                                    visibility_name(vis), inh.get(), view.get()));
    }
    for (const auto& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
    return lines;
}

}  // namespace quarnel_world::placements
