// The item templates, item sets, random properties and requirement data behind every item text, and the asks for what is missing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::item_stats {

struct ItemStatsState {};

}  // namespace quarnel_ui::script::item_stats
