// Honour and PvP: the player's and the inspected unit's honour statistics, and the flag toggles for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::pvp {

struct PvpState {};

}  // namespace quarnel_ui::script::pvp
