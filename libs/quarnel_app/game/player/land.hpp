// The developer's free flight and landing: Ctrl+Shift+F lets the camera fly free of the placed
// player's body (and brings it back); a landing sends the camera's place to the server as a ".go xyz"
// say command, and third-person control comes back when the server's teleport does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::player::land {

// How long a landing waits for the server's teleport.
inline constexpr double kLandingWaitSeconds = 5.0;

// The say command for a landing at a camera position (engine axes).
std::string go_command(glm::vec3 camera, std::optional<uint32_t> map);

// The landing awaited: the instant after which it counts as refused.
struct LandingMemo {
    std::optional<double> deadline;
};

// This frame of the landing: whether a teleport or worldport came back, whether a landing was asked,
// and the world camera's position when there is exactly one.
struct LandFrame {
    double now = 0;
    bool arrived = false;
    bool asked = false;
    std::optional<glm::vec3> camera;
    std::optional<uint32_t> map;
};
void land_step(Player& player, LandingMemo& memo, const LandFrame& frame, quarnel_app::net::NetCommands* commands);

// The developer chord that turns free flight on and off, the key the landing's hint names.
inline constexpr engine::platform::KeyCode kFreeFlightKey = engine::platform::KeyCode::KeyF;
// Ctrl+Shift+F going down turns free flight on or off for a placed player.
void toggle_free_flight(engine::Option<engine::Res<engine::platform::InputState>> input, engine::ResMut<Player> player);

void land_here(engine::Res<PlayerClock> clock, engine::MessageReader<LandHere> asks, engine::ResMut<Player> player,
               engine::Query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>> cameras,
               engine::Option<engine::Res<CurrentMap>> map, engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands,
               engine::MessageReader<quarnel_app::net::TeleportMessage> teleports,
               engine::MessageReader<quarnel_app::net::WorldportMessage> worldports, engine::Local<LandingMemo> memo);

}  // namespace quarnel_app::player::land
