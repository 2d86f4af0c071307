// A headless app with the model-material plug-ins and a hand-stepped frame clock, for the tests of
// the fade, twin, water and visibility systems.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/plugin.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/view.hpp"

namespace model_mat_world {

namespace mm = quarnel_world::model_mat;
namespace liquid = quarnel_world::liquid;
using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;

// Liquid data as the liquid feature keeps it: one flat terrain-water surface a thousand yards wide
// around the origin at engine height `y` (or none), indexed at the start of the next frame, and
// the eye's verdict.
struct Pond {
    engine::World* w;
    std::optional<engine::Entity> chunk;

    void fill(float y) {
        drain();
        const std::vector<glm::vec3> corners{{-500, -500, y}, {500, -500, y}, {-500, 500, y}, {500, 500, y}};
        chunk = w->spawn(liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2, corners, {true}));
    }
    void drain() {
        if (chunk) w->despawn(*chunk);
        chunk.reset();
    }
    void dive(bool under) {
        w->insert_resource(liquid::Underwater{under ? liquid::Submersion::Water : liquid::Submersion::Dry});
    }
};

class World {
public:
    explicit World(std::initializer_list<std::pair<std::string_view, std::string_view>> vars = {}) : env(vars) {
        mm::parked::reset_for_tests();
        engine::install_hierarchy_hooks(app.world());
        app.world().init_resource<engine::FrameTime>();
        app.world().init_resource<quarnel_world::view::Viewer>();
        mm::model_fade_plugin(app);
        mm::model_render_plugin(app);
        mm::zfill_plugin(app);
        mm::straddle_plugin(app);
        app.world().init_resource<liquid::WaterIndex>();
        app.world().init_resource<liquid::Underwater>();
        liquid::add_maintain_water_index(app);
        water.fill(0.0f);
    }
    ~World() { mm::parked::reset_for_tests(); }

    engine::World& w() { return app.world(); }
    mm::MaterialStore& store() { return *w().res_mut_untracked<mm::MaterialStore>(); }
    float now() { return w().res<engine::FrameTime>()->elapsed_secs(); }

    // One frame, `dt` seconds after the last.
    void step(float dt = 0.1f) {
        w().res_mut_untracked<engine::FrameTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
    // A live material (parked values would stay invisible to the store-reading systems).
    mm::MaterialHandle material(engine::AlphaMode alpha, uint32_t markers = 0) {
        mm::ModelMaterial m;
        m.base.alpha = alpha;
        m.ext.set_markers(markers);
        return store().add(m);
    }
    engine::Entity part(mm::MaterialHandle m, uint32_t tag, glm::vec3 at = glm::vec3(0.0f)) {
        return w().spawn(Mat3d{std::move(m)}, engine::MeshTag{tag}, engine::Mesh3d{},
                         engine::Transform{at, glm::quat(1, 0, 0, 0), glm::vec3(1)},
                         engine::GlobalTransform{glm::translate(glm::mat4(1), at)}, engine::Visibility::Inherited);
    }
    void move(engine::Entity e, glm::vec3 at) { w().get_mut<engine::GlobalTransform>(e)->m = glm::translate(glm::mat4(1), at); }
    uint32_t alpha_field(engine::Entity e) { return w().get<engine::MeshTag>(e)->v & quarnel_world::mesh_tag::kAlphaMask; }
    mm::MaterialHandle worn(engine::Entity e) { return w().get<Mat3d>(e)->h; }

    engine::env::ScopedEnv env;
    engine::App app;
    Pond water{&app.world(), std::nullopt};
};

}  // namespace model_mat_world
