// For GPU tests of the world materials: after the app's first update, checks that a render device
// exists, registers the world shader sources and installs a fresh shared light buffer as the
// materials' shared storage. Returns what is missing, or nothing when the scene is ready.
#pragma once

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_assets::materials::testing {

inline std::optional<std::string> ready_material_scene(engine::App& app, std::optional<SharedLightBuffer>& light) {
    if (!app.world().res<engine::render::RenderCaps>()) return "the render plug-in made none";
    if (auto r = register_shaders(app); !r) return r.error().to_string();
    engine::World& rw = app.render_app()->world();
    auto buf = SharedLightBuffer::create(rw.res_mut<engine::render::RenderDevice>()->device);
    if (!buf) return buf.error().to_string();
    light.emplace(std::move(*buf));
    rw.insert_resource(engine::render::MaterialSharedStorage{&light->buffer()});
    return std::nullopt;
}

}  // namespace quarnel_assets::materials::testing
