// The local player's plug-in: the player's resources and messages, the embodiment, the controller
// and the systems around it in the world's input stage, the session-end reset and the post-snap
// release after the stream stage.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::player {

inline constexpr engine::SetLabel PlayerControlSet{"quarnel_app::player::PlayerControlSet"};
// The mirror of the mover's collision height, a set of its own so the embodiment can run before it.
inline constexpr engine::SetLabel MirrorMoverCollisionHeightSet{"quarnel_app::player::mirror_mover_collision_height"};

// Asks the controller to change the player's stand state.
struct StandStateRequest {
    uint8_t state = 0;
};
// The stand state the server set.
struct ServerStandState {
    uint8_t state = 0;
};
// Put the player down where it stands (a debug and recovery request).
struct LandHere {};

struct PlayerPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::player::PlayerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::player
