// The battleground markers of the world map as the game side placed them on the displayed zone:
// the player's team-mates, the carried flag and the icon scale, with the refresh requests counted
// for the game side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::battlefield_positions {

// One marker on the displayed world-map zone, in the world map's zone coordinates; both 0 when the
// position cannot be placed on that zone.
struct BattlefieldPositionView {
    std::optional<std::string> name{};  // a team-mate's name (none while unknown), or the flag's marker name
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const BattlefieldPositionView&) const = default;
};

// The markers and the request count in the script model; the map icon scale sits beside it there
// (`battlefield_map_icon_scale`).
struct BattlefieldPositionsState {
    std::vector<BattlefieldPositionView> team{};  // in the game side's order
    std::optional<BattlefieldPositionView> flag{};  // at most one flag is known at a time
    uint32_t requests = 0;  // RequestBattlefieldPositions calls not yet taken
};

}  // namespace quarnel_ui::script::battlefield_positions
