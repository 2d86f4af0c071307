// The inspected unit, the reach of the units the tokens name, and the inspection requests for the
// game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_ui::script::inspect {

// How far one unit is from the player and whether it may be inspected.
struct UnitReach {
    double distance_sq = 0;        // squared yards
    bool friendly_player = false;  // a player the local player cannot attack
    bool operator==(const UnitReach&) const = default;
};

// What is known of a unit's reach: not a friendly player, a friendly player, or nothing.
enum class ReachKind : uint8_t { Other = 0, FriendlyPlayer = 1, Unknown = 2 };

struct Reach {
    ReachKind kind = ReachKind::Unknown;
    double distance_sq = 0;
    bool operator==(const Reach&) const = default;
};

struct InspectState {
    std::optional<char_stats::InspectView> view;  // the inspected player's equipment, as last stored
    std::map<uint64_t, UnitReach> reach;  // by unit GUID, as the game side measured them
    std::vector<std::string> notifies;    // NotifyInspect's tokens, oldest first
    bool clear_requested = false;         // ClearInspectPlayer ran since the last take
};

}  // namespace quarnel_ui::script::inspect
