// The control loop's resources beside `Player` (player.hpp): the run speed with its start-up
// override, and the control loop's own memory between frames.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/ecs/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player {

// The run speed, 7 yards per second unless `QUARNEL_MOVE_SPEED` holds a number at set-up; with the
// override set (or a body without server speeds) walk and backward speeds follow from it.
struct MoveSpeed {
    float run = 7.0f;
    bool override_set = false;

    [[nodiscard]] float walk() const { return 0.35714287f * run; }
    [[nodiscard]] float backward() const { return 0.64285713f * run; }
    // The value for this run: the environment's number, else the default.
    static MoveSpeed from_environment();
};

// The run speed a QUARNEL_MOVE_SPEED text asks for: a finite number above 0 (blanks around it
// allowed), else none.
std::optional<float> move_speed_override(std::optional<std::string_view> text);

// The control loop's memory: its message cursors, its clock, and speeds the server forced before
// the body that takes them exists.
struct ControlMemo {
    engine::MessageCursor control, worldports, teleports, self_moves, modes, knockbacks, speeds, stand_states,
        stand_requests;
    std::optional<double> last_now;
    std::array<std::optional<float>, 6> forced_speeds{};
};

}  // namespace quarnel_app::player
