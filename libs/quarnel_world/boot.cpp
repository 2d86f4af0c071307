#include "quarnel_world/boot.hpp"

#include "engine/app/default_plugins.hpp"
#include "engine/app/task_pool_plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/render.hpp"

namespace quarnel_world::boot {

void LogPlugin::build(engine::App&) {
    auto f = engine::log::filter();
    f.targets.emplace_back("engine::gpu", engine::log::Level::Error);
    f.targets.emplace_back("engine::render::shader", engine::log::Level::Warn);
    engine::log::set_filter(std::move(f));
}

engine::TaskPoolOptions tuned_task_pools() {
    // I/O 2..8 threads for half the cores, async compute 1..4 for a quarter, compute the rest (one
    // thread when QUARNEL_THREADS is exactly "1", read here). Each pool's thread-start hook has nothing
    // to apply on this platform.
    engine::TaskPoolOptions o = engine::TaskPoolOptions::tuned();
    for (auto* pool : {&o.io, &o.async_compute, &o.compute}) pool->on_thread_spawn = [] {};
    return o;
}

engine::PluginGroupBuilder tuned_default_plugins(const engine::platform::Window& primary) {
    engine::PluginGroupBuilder g = engine::default_plugins();
    g.set(engine::TaskPoolPlugin{tuned_task_pools()});
    g.add(LogPlugin{});
    for (auto& p : engine::render::window_render_plugins(primary).finish()) g.add(std::move(p));
    g.add(engine::UiPlugin{});
    g.add(engine::UiRenderPlugin{});
    return g;
}

}  // namespace quarnel_world::boot
