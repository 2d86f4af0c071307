// Session requests, the game time, the latency and the interface-error queue of one interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel_ui::script::session {

// What the session verbs ask of the game side, in call order.
enum class SessionRequest : uint8_t { Logout, Quit, CancelLogout, ForceQuit, ForceLogout, ReloadUI, StopCinematic };

struct SessionState {
    std::vector<SessionRequest> requests;
    bool in_cinematic = false;
    uint32_t game_hour = 0;
    uint32_t game_minute = 0;
    uint32_t latency_ms = 0;
    std::vector<std::string> ui_errors;  // global-string keys ("ERR_PLAYER_DEAD")
};

}  // namespace quarnel_ui::script::session
