#include "quarnel_world/boot.hpp"

#include "engine/app/default_plugins.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_plugins.hpp"

namespace quarnel_world::boot {

void LogPlugin::build(engine::App&) {
    auto f = engine::log::filter();
    f.targets.emplace_back("engine::gpu", engine::log::Level::Error);
    f.targets.emplace_back("engine::render::shader", engine::log::Level::Warn);
    engine::log::set_filter(std::move(f));
}

engine::PluginGroupBuilder tuned_default_plugins(const engine::platform::Window& primary) {
    // The engine's group already sizes its task pools with the tuned layout (WOW_THREADS=1: one
    // compute thread).
    engine::PluginGroupBuilder g = engine::default_plugins();
    g.add(LogPlugin{});
    for (auto& p : engine::render::window_render_plugins(primary).finish()) g.add(std::move(p));
    return g;
}

}  // namespace quarnel_world::boot
