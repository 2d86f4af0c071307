// The whole world group over the fixture installation written to a temporary folder, as a program
// boots it, for the weather and water effect tests: a world camera with a known viewport, its
// tiles streamed in with their colliders, and the ground height under a point.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace weather_fixture {

namespace inst = quarnel_fixtures::installation;

// Served (x, y, z) to engine axes.
inline glm::vec3 engine_of(glm::vec3 s) { return {-s.y, s.z, -s.x}; }

struct FixtureWorld {
    std::filesystem::path folder;
    engine::App app;
    engine::Entity camera;

    explicit FixtureWorld(const std::string& tag)
        : folder(std::filesystem::temp_directory_path() / ("quarnel-" + tag + "-" + std::to_string(::getpid()))) {}
    ~FixtureWorld() { std::filesystem::remove_all(folder); }

    // Boots the group with the camera over global chunk (cx, cy) and waits until streaming has settled
    // with the tiles' colliders in the collision world.
    bool boot(float cx, float cy) {
        if (!inst::write_installation(folder)) return false;
        if (!quarnel_assets_test::mount_data_folder(app, folder)) return false;
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        auto& w = app.world();
        w.res_mut<quarnel_world::view::ViewDistance>()->far_clip = 177;
        engine::Camera cam;
        cam.viewport = engine::Viewport{{0, 0}, {320, 180}};
        camera = w.spawn(quarnel_world::view::WorldCamera{}, cam, engine::Projection{}, engine::Transform{},
                         engine::GlobalTransform{});
        const float gx = 17066.666f - (cy + 0.5f) * 33.333332f, gy = 17066.666f - (cx + 0.5f) * 33.333332f;
        place_camera(engine_of({gx, gy, 60.0f}));
        app.update();  // start-up
        w.res_mut<quarnel_world::schedule::WorldLive>()->live = true;
        return run_until(
            [&] {
                const auto* s = w.res<quarnel_world::terrain::TerrainStreamer>();
                return s && s->settled && w.res<quarnel_world::collision::CollisionWorld>()->size() >= 1;
            },
            60);
    }
    engine::World& world() { return app.world(); }
    void place_camera(glm::vec3 at, glm::vec3 look = {0, 0, -1}) {
        const engine::Transform t = engine::Transform::looking_at(at, at + look, glm::vec3(0, 1, 0));
        *world().get_mut<engine::Transform>(camera) = t;
    }
    // The ground's engine height under an engine point (the walk and default layers).
    std::optional<float> ground_under(glm::vec3 p) {
        const auto* cw = app.world().res<quarnel_world::collision::CollisionWorld>();
        const glm::vec3 top(p.x, 500.0f, p.z);
        auto hit = quarnel_world::collision::one_sided::cast_ray(*cw, top, {0, -1, 0}, 1000.0f,
                                                                {quarnel_world::collision::kMoverMask, nullptr});
        if (!hit) return std::nullopt;
        return top.y - hit->distance;
    }
    // Frames (a couple of milliseconds apart) until `done` holds or `seconds` have gone.
    template <class F>
    bool run_until(F done, int seconds) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < give_up) {
            app.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    const quarnel_world::lane::EffectQuads& lane() { return *app.world().res<quarnel_world::lane::EffectQuads>(); }
};

}  // namespace weather_fixture
