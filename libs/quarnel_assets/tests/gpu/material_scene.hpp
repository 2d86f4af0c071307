// A tiny headless scene for the world materials: a 16 × 16 raw (not sRGB) target, a camera looking
// down −Z at a point, the shared light buffer with hand-written rows, and one screenshot per shot.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/materials/testing/gpu_scene.hpp"

namespace material_scene {

namespace mat = quarnel_assets::materials;

inline constexpr uint32_t kSize = 16;
// The clear colour of the shading tests: no shade a material writes in them comes out as it.
inline constexpr glm::vec4 kClear{0.1f, 0.2f, 0.3f, 1.0f};

struct Shots {
    std::vector<engine::Image> images;
};

class Scene {
public:
    // Builds the app with the material plug-ins `add` adds; false (with `why`) when no device.
    // `before` runs ahead of the engine's plug-ins (asset sources must be registered by then).
    template <class AddPlugins, class Before = void (*)(engine::App&)>
    bool open(AddPlugins add, std::string& why, Before before = [](engine::App&) {}) {
        before(app);
        const engine::platform::Window desc = engine::gpu::testing::test_window(kSize, kSize);
        app.add_plugins(engine::render::window_render_plugins(desc));
        add(app);
        app.init_resource<Shots>();
        app.update();
        if (auto missing = quarnel_assets::materials::testing::ready_material_scene(app, light)) {
            why = *missing;
            return false;
        }
        target = app.world().res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
        return true;
    }
    ~Scene() {
        if (app.render_app()) app.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }

    engine::World& world() { return app.world(); }

    void rows(uint32_t first, std::vector<glm::vec4> r) {
        ASSERT_TRUE(light->write_rows(mat::LightRegion::Prefix, first, r));
    }
    void points(std::vector<glm::vec4> r) { ASSERT_TRUE(light->write_rows(mat::LightRegion::Points, 0, r)); }

    // A camera at `eye` looking along −Z, 90° wide, with the given mip bias.
    void camera(glm::vec3 eye, glm::vec4 clear = {0, 0, 0, 1}, float mip_bias = 0) {
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(target);
        cam.clear = clear;
        cam.mip_bias = mip_bias;
        world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 100}},
                      engine::GlobalTransform{glm::translate(glm::mat4(1), eye)});
    }

    // Renders until one screenshot of the target arrives.
    std::optional<engine::Image> shoot() {
        world().res_mut<Shots>()->images.clear();
        engine::Entity shot = world().spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
        world().observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
            s->images.push_back(t.event().image);
        });
        for (int i = 0; i < 8 && world().res<Shots>()->images.empty(); ++i) app.update();
        if (world().res<Shots>()->images.empty()) return std::nullopt;
        return world().res<Shots>()->images[0];
    }

    engine::App app;
    std::optional<mat::SharedLightBuffer> light;
    engine::Handle<engine::Image> target;
};

inline std::array<int, 4> pixel(const engine::Image& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.data[(size_t(y) * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace material_scene
