#include "quarnel_assets/materials/shaders.hpp"

#include "engine/assets/server.hpp"

namespace quarnel_assets::materials {

std::optional<std::string_view> find_shader(std::string_view path) {
    for (const auto& f : embedded_shader_files())
        if (f.path == path) return f.text();
    return std::nullopt;
}

engine::Result<void> register_shaders(engine::App& app) {
    auto* server = app.world().res_mut<engine::AssetServer>();
    if (!server) return engine::fail("registering the world shaders: no asset server (add the asset plug-in first)");
    for (const auto& f : embedded_shader_files()) server->embed(f.path, f.bytes);
    return {};
}

}  // namespace quarnel_assets::materials
