// What the game side keeps of the battleground's score board: the server's last score log, kept
// until the session ends (a new log replaces it), and when the board was last asked for.
#pragma once

#include <optional>

#include "engine/core/time.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_battlefield_score {

using ScoreLog = quarnel_protocol::messages::pvp::PvpLogData;
using ScoreLogRow = quarnel_protocol::messages::pvp::PvpLogRow;

struct BattlefieldScoreboard {
    std::optional<ScoreLog> log;
    std::optional<engine::Duration> last_request;  // on the engine clock
};

}  // namespace quarnel_app::ui_battlefield_score
