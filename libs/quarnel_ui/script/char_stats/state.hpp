// The character sheet's snapshots: combat statistics of the player and the pet, the inventory slots, alerts and repair requests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::char_stats {

struct CharStatsState {};

}  // namespace quarnel_ui::script::char_stats
