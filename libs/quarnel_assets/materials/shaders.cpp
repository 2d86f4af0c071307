#include "quarnel_assets/materials/shaders.hpp"

#include "engine/assets/server.hpp"
#include "engine/render/shaders/include.hpp"

namespace quarnel_assets::materials {

namespace {

// Every source with its includes expanded, made once; the registry keeps copies of these bytes.
const engine::render::shaders::ExpandedSources& expanded() {
    static const engine::render::shaders::ExpandedSources sources(embedded_shader_files());
    return sources;
}

}  // namespace

std::optional<std::string_view> find_shader(std::string_view path) { return expanded().find(path); }

engine::Result<void> register_shaders(engine::App& app) {
    auto* server = app.world().res_mut<engine::AssetServer>();
    if (!server) return engine::fail("registering the world shaders: no asset server (add the asset plug-in first)");
    for (const auto& f : expanded().files()) server->embed(f.path, f.bytes);
    return {};
}

}  // namespace quarnel_assets::materials
