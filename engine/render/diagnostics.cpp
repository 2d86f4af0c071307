/*
 * Carries GPU pass times from the render world to the DiagnosticsStore of the main world.
 * collect_pass_times fetches finished results from the device during Cleanup and parks them in
 * PassTimes; publish_pass_times moves them on in ExtractSchedule, where the main world can be
 * reached. A time therefore shows up in the store some time after its pass was drawn.
 */
#include "engine/render/diagnostics.hpp"

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/render/plugin.hpp"

namespace engine {

namespace {

// Render-world buffer between the two systems; start is the zero point of the published times.
struct PassTimes {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, double>> measured;
    double measured_at = 0;
};

void collect_pass_times(World& rw) {
    auto* dev = rw.res_mut_untracked<render::RenderDevice>();
    auto* t = rw.res_mut_untracked<PassTimes>();
    if (!dev || !t) return;
    auto got = dev->device.collect_pass_times();
    if (got.empty()) return;
    // The stamp is the moment of collection, not the moment the pass ran.
    t->measured_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - t->start).count();
    for (auto& g : got) t->measured.push_back(std::move(g));
}

void publish_pass_times(World& rw) {
    auto* m = rw.res<MainWorld>();
    auto* t = rw.res_mut_untracked<PassTimes>();
    if (!m || !m->world || !t || t->measured.empty()) return;
    auto* store = m->world->res_mut<DiagnosticsStore>();
    if (!store) return;
    // Passes of one name in one frame (several views) count together.
    std::map<std::string, double> sums;
    // Two "shadow" entries of 0.4 and 0.6 ms become one measurement of 1.0.
    for (auto& [name, ms] : t->measured) sums[name] += ms;
    for (auto& [name, ms] : sums) store->add("render/" + name + "/elapsed_gpu", t->measured_at, ms);
    // Without this the same results would be added again at the next extraction.
    t->measured.clear();
}

}  // namespace

void RenderDiagnosticsPlugin::build(App& app) {
    app.init_resource<DiagnosticsStore>();
    SubApp* r = app.render_app();
    if (!r) return;
    r->world().init_resource<PassTimes>();
    r->add_systems(ExtractSchedule, system<&publish_pass_times>());
    r->add_systems(Render, system<&collect_pass_times>().in_set(render::Cleanup));
}

// Timing stays off when there is no render app or device, and the two systems then find nothing to
// pass on.
void RenderDiagnosticsPlugin::finish(App& app) {
    if (SubApp* r = app.render_app())
        if (auto* dev = r->world().res_mut_untracked<render::RenderDevice>()) dev->device.set_pass_timing(true);
}

}  // namespace engine
