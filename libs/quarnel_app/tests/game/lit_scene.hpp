// The golden scenes' material set-up on the headless driver: the world materials readied over the
// app's render device, a plain light (full white ambient), and, when the scene ends, the
// materials' shared storage taken out of the render world before the light buffer it points into
// goes.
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

namespace quarnel_app::testing::golden {

class LitScene {
public:
    explicit LitScene(engine::App& app) : app_(app) {}
    LitScene(const LitScene&) = delete;
    LitScene& operator=(const LitScene&) = delete;
    ~LitScene() {
        if (app_.render_app()) app_.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }

    // After the app's first update: what the device lacks, or nothing once the materials are ready.
    std::optional<std::string> ready() { return quarnel_assets::materials::testing::ready_material_scene(app_, light_); }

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
