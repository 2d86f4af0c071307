/*
 * Serves the compiled-in shader texts by path and hands that lookup, with the list of paths, to
 * the shared embedding routine.
 */
#include "quarnel_app/render2d/shaders/plugin.hpp"

#include "engine/render/shaders/include.hpp"
#include "quarnel_world/shaders.hpp"

namespace quarnel_app::shaders {

std::optional<std::string_view> find(std::string_view path) {
    // Expanded on the first call and kept for later ones.
    static const engine::render::shaders::ExpandedSources sources(embedded_app_files());
    return sources.find(path);
}

void plugin(engine::App& app) {
    quarnel_world::shaders::embed_sources(
        app, kSources, &find, "shaders: the application shaders need the engine's embedded-asset registry (the asset plug-in)");
}

}  // namespace quarnel_app::shaders
