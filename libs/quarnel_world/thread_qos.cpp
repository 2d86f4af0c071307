/*
 * Picks a service class from the burst flag, compares it with the one remembered for the calling
 * thread, and logs and stores it when the two differ. The plugin puts that pass into the render
 * app's PrepareAssets set, so the record that changes belongs to whichever thread runs the system.
 */
#include "quarnel_world/thread_qos.hpp"

#include <pthread.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/render/plugin.hpp"

namespace quarnel_world::thread_qos {

std::atomic<bool> COMPILE_BURST{false};

namespace {
// Empty until a thread's first pass; an empty optional equals no class, so that first pass reports
// a change.
thread_local std::optional<QosClass> t_applied;

std::string thread_name() {
    char buf[64] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0 || buf[0] == '\0') return "<unnamed>";
    return buf;
}
}  // namespace

std::string_view class_name(QosClass c) {
    switch (c) {
        case QosClass::UserInteractive: return "UserInteractive";
        case QosClass::UserInitiated: return "UserInitiated";
        case QosClass::Default: return "Default";
    }
    return "Default";
}

std::optional<QosClass> promote_render_thread() {
    // Relaxed order is enough because only the flag's own value is used here.
    const QosClass want = COMPILE_BURST.load(std::memory_order_relaxed) ? QosClass::Default : QosClass::UserInteractive;
    if (t_applied == want) return std::nullopt;
    engine::log::debug(engine::log::Target{"quarnel_world::thread_qos"}, "thread QoS: render-schedule thread {} \u2192 {}",
                       engine::log::quoted(thread_name()), class_name(want));
    t_applied = want;
    return want;
}

void reset_thread_record() { t_applied.reset(); }

void ThreadQosPlugin::build(engine::App& app) {
    auto* render = app.render_app();
    if (!render) return;
    render->add_systems(engine::Render, engine::system<&promote_render_thread>().in_set(engine::render::PrepareAssets));
}

}  // namespace quarnel_world::thread_qos
