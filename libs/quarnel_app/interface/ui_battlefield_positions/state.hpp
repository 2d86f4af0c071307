// What the game side keeps of the battleground's positions: the server's last answer (the team-mates
// outside the player's group and the enemy flag's carrier), the team-mates whose names were still
// missing at the last feed, and when positions were last asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/time.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_battlefield_positions {

using PositionsAnswer = quarnel_protocol::messages::pvp::BattlefieldPositions;
using PositionEntry = quarnel_protocol::messages::pvp::BattlefieldPosition;

struct BattlefieldPositions {
    std::optional<PositionsAnswer> last_answer;
    std::vector<uint64_t> names_awaited;           // no order kept: a found name takes the last one's place
    std::optional<engine::Duration> last_request;  // on the engine clock
};

}  // namespace quarnel_app::ui_battlefield_positions
