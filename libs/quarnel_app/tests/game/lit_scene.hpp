// The golden scenes' material set-up on the headless driver: the world materials and the world
// renderer's shader sources readied over the app's render device, a plain light (full white
// ambient), and, when the scene ends, the materials' shared storage taken out of the render world
// before the light buffer it points into goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/core/error.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/testing/gpu_scene.hpp"
#include "quarnel_world/shaders.hpp"

namespace quarnel_app::testing::golden {

class LitScene {
public:
    explicit LitScene(engine::App& app) : app_(app) {}
    LitScene(const LitScene&) = delete;
    LitScene& operator=(const LitScene&) = delete;
    ~LitScene() {
        if (app_.render_app()) app_.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }

    // After the app's first update: what the device lacks, or nothing once the materials and the
    // world renderer's own sources (the effect lane's among them) are ready.
    std::optional<std::string> ready() {
        if (auto missing = quarnel_assets::materials::testing::ready_material_scene(app_, light_)) return missing;
        quarnel_world::shaders::plugin(app_);
        return std::nullopt;
    }

    // Full white ambient, no diffuse or specular, the sun straight down and the fog 1000 yards out,
    // so that a texture draws in its own colour.
    engine::Result<void> plain_light() {
        return light_->write_rows(quarnel_assets::materials::LightRegion::Prefix, 0,
                                  std::vector<glm::vec4>{{1, 1, 1, 1}, {0, 0, 0, 1}, {0, -1, 0, 0}, {0, 0, 0, 0},
                                                         {0, 0, 0, 1}, {0, 1000, 0, 1000}});
    }

private:
    engine::App& app_;
    std::optional<quarnel_assets::materials::SharedLightBuffer> light_;
};

}  // namespace quarnel_app::testing::golden
