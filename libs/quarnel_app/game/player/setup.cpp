/*
 * Sets up the player's resources and one world camera, then switches that camera on and off with
 * the client's state. setup_player handles the resources first and stops there if a FlyCam entity
 * already exists; otherwise camera_start gives the pose and camera_msaa the sample count for the
 * new camera. gate_world_camera works on the spawned camera through its WorldCamera marker and
 * writes only the active flag.
 */
#include "quarnel_app/game/player/setup.hpp"

#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/switches.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace quarnel_app::player::setup {

namespace detail {

// Seconds since the first call: the static start is set once, before the second clock reading, so
// the result is never negative and does not jump when the system time is changed.
double steady_seconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}


}  // namespace detail

// Rounds down to a supported count: 6 gives 4, 16 gives 8, and 0 gives 1.
uint32_t camera_msaa(uint32_t requested) {
    if (requested < 2) return 1;
    if (requested < 4) return 2;
    if (requested < 8) return 4;
    return 8;
}

CameraStart camera_start(bool world) {
    if (world) {
        const glm::vec3 eye{132.49f, 160.0f, 9009.95f};
        return {engine::Transform::looking_at(eye, eye + glm::vec3(0, -60, -60), {0, 1, 0}), FlyCam{0, -0.5f, 100},
                true};
    }
    // The target works out as the origin: (0, 50, 100) + (0, -50, -100).
    const glm::vec3 eye{0, 50, 100};
    return {engine::Transform::looking_at(eye, eye + glm::vec3(0, -50, -100), {0, 1, 0}), FlyCam{0, 0, 40}, false};
}

void setup_player(engine::World& world) {
    world.init_resource<Player>();
    // A MoveSpeed or PlayerClock inserted before set-up is kept, which is how a script's own clock
    // survives this call.
    if (!world.has_resource<MoveSpeed>()) world.insert_resource(MoveSpeed::from_environment());
    world.init_resource<PlayerCapsule>();
    if (!world.has_resource<PlayerClock>()) world.insert_resource(PlayerClock{&detail::steady_seconds});
    world.init_resource<camera::CameraControl>();
    world.init_resource<camera::LookEffects>();
    world.init_resource<camera::MouseFrame>();

    bool spawned = false;
    for (auto [e] : world.query<engine::Entity, engine::With<FlyCam>>()) {
        (void)e;
        spawned = true;
    }
    // The resources above are handled even when a camera exists; only the spawn is skipped, so a
    // second call adds no second camera.
    if (spawned) return;
    const bool with_world = world.has_resource<quarnel_world::terrain::RenderConfig>() &&
                            world.has_resource<quarnel_assets::WorldAssets>();
    const CameraStart start = camera_start(with_world);
    engine::Camera cam;
    cam.hdr = true;
    // Without the setting the request is 1, which turns multisampling off.
    const auto* msaa = world.res<quarnel_world::view::MsaaSetting>();
    cam.msaa = camera_msaa(msaa ? msaa->samples : 1);
    const engine::Entity e = world.spawn(cam, engine::Camera3d{}, quarnel_world::view::WorldCamera{},
                                         quarnel_world::ffx_glow::FfxGlow{}, start.fly, start.transform,
                                         engine::GlobalTransform{start.transform.matrix()});
    // Only the start over the world gets this explicit projection; the plain view is spawned
    // without one.
    if (start.perspective)
        world.insert(e, engine::Projection{engine::Perspective{0.7853982f, 1.0f, 0.1f, 3000.0f}});
    if (quarnel_app::switches::no_indirect.present())
        world.insert(e, quarnel_world::world_plugins::NoIndirectDrawing{});
    // The engine assigns clustered lights to no camera, so the world camera is already without
    // light clustering, as it is to be unless QUARNEL_CLUSTERS is set; that switch would only keep
    // the engine's default, which is the same, so it is not read.
}

bool world_camera_visible(bool in_world, bool loading_up, uint32_t cover_frames) {
    return (in_world || loading_up) && cover_frames != 1 && cover_frames != 2;
}

void gate_world_camera(
    engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
    engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
    engine::Option<engine::Res<loading_screen::EntryCover>> cover,
    engine::Query<engine::Mut<engine::Camera>, engine::With<quarnel_world::view::WorldCamera>> cameras) {
    const bool in_world = state && (*state)->current == char_select::ClientState::InWorld;
    // A missing cover counts as 0 frames, which does not hide the camera; only counts 1 and 2 do.
    // A missing state or loading screen counts as false.
    const bool visible =
        world_camera_visible(in_world, loading && (*loading)->up, cover ? (*cover)->frames : 0);
    // The flag is compared first, so a camera already in the right state is read but not edited.
    for (auto [camera] : cameras)
        if (camera.get().active != visible) camera.edit().active = visible;
}

}  // namespace quarnel_app::player::setup
