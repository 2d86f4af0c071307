// The player's start-up: the control resources and the world camera, and the switch that shows
// the world camera only while the world may be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::player {

// The player's clock, seconds; injectable so that scripts control time.
struct PlayerClock {
    std::function<double()> now;
};

}  // namespace quarnel_app::player

namespace quarnel_app::player::setup {

// The world camera's multisampling for a requested count: below 2 off, then 2, 4 or 8.
uint32_t camera_msaa(uint32_t requested);

// Where the world camera starts: over the world's start when the world is there, else a plain view.
struct CameraStart {
    engine::Transform transform;
    FlyCam fly;
    bool perspective = false;
};
CameraStart camera_start(bool world);

// Inserts the player's resources and spawns the world camera once.
void setup_player(engine::World& world);

// Whether the world camera may draw: in the world or under the loading screen, but not during the
// entry cover's first two frames.
bool world_camera_visible(bool in_world, bool loading_up, uint32_t cover_frames);

void gate_world_camera(
    engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
    engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
    engine::Option<engine::Res<loading_screen::EntryCover>> cover,
    engine::Query<engine::Mut<engine::Camera>, engine::With<quarnel_world::view::WorldCamera>> cameras);

}  // namespace quarnel_app::player::setup
