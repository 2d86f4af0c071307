/*
 * Registers each shader source listed in `kSources` with the asset server under its own path. The
 * server must already be in the world when an app with a renderer runs this, so the asset plug-in
 * goes first.
 */
#include "quarnel_app/shaders/plugin.hpp"

#include <string>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/fatal.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app::shaders {

std::optional<std::string_view> find(std::string_view path) {
    for (const auto& f : embedded_app_files())
        if (f.path == path) return f.text();
    return std::nullopt;
}

void plugin(engine::App& app) {
    auto* server = app.world().res_mut_untracked<engine::AssetServer>();
    if (!server) {
        // Only a renderer reads the sources: a headless app without assets runs without them.
        if (!app.render_app()) return;
        engine::fatal("shaders: the application shaders need the engine's embedded-asset registry (the asset plug-in)");
    }
    for (std::string_view path : kSources) {
        auto text = find(path);
        // A listed path with no embedded text stops the program here, at set-up, instead of
        // surfacing later when the shader is wanted.
        if (!text) engine::fatal("shaders: no compiled-in source for " + std::string(path));
        server->embed(path, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
    }
}

}  // namespace quarnel_app::shaders
