#include "quarnel_world/shaders.hpp"

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/fatal.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_world::shaders {

std::optional<std::string_view> find(std::string_view path) {
    for (const auto& f : embedded_world_files())
        if (f.path == path) return f.text();
    return quarnel_assets::materials::find_shader(path);
}

void embed_sources(engine::App& app, std::span<const std::string_view> paths,
                   std::optional<std::string_view> (*find)(std::string_view), std::string_view no_registry) {
    auto* server = app.world().res_mut_untracked<engine::AssetServer>();
    if (!server) {
        // Only a renderer reads the sources: a headless app without assets runs its systems
        // without them.
        if (!app.render_app()) return;
        engine::fatal(no_registry);
    }
    for (std::string_view path : paths) {
        auto text = find(path);
        if (!text) engine::fatal("shaders: no compiled-in source for " + std::string(path));
        server->embed(path, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
    }
}

void plugin(engine::App& app) {
    embed_sources(app, kSources, &find,
                  "shaders: the world shader library needs the engine's embedded-asset registry (the asset plug-in)");
}

}  // namespace quarnel_world::shaders
