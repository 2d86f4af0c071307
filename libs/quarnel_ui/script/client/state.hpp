// The client facts scripts read (realm, bind point, frame rate, the player's own record) and the
// request counts the game side drains. Lives in the script model; one set per interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quarnel_ui::script::client {

// The player's own identity for the unit functions of the token "player". Stand-in: the unit API
// that reads it arrives later; only these fields exist so far.
struct PlayerRecord {
    std::string name;  // empty: no record
    std::optional<std::pair<std::string, std::string>> race;   // (localised, file token)
    std::optional<std::pair<std::string, std::string>> klass;  // (localised, file token)
    uint8_t sex = 0;
    bool operator==(const PlayerRecord&) const = default;
};

struct ClientState {
    std::string realm_name;
    std::string bind_location;
    PlayerRecord player;
    double framerate = 0;
    uint32_t played_time_asks = 0;
    uint32_t opening_cinematic_asks = 0;
};

}  // namespace quarnel_ui::script::client
