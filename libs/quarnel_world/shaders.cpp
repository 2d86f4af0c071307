#include "quarnel_world/shaders.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/fatal.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/shaders/include.hpp"

namespace quarnel_world::shaders {

std::optional<std::string_view> find(std::string_view path) {
    // Every source with its includes expanded, made once; the registry keeps copies of these bytes.
    static const engine::render::shaders::ExpandedSources sources(embedded_world_files());
    // The light-buffer declaration is in the table only to be included: it is no source of its own.
    if (std::ranges::find(kSources, path) == kSources.end()) return std::nullopt;
    return sources.find(path);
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
