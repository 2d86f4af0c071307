// The helm and cloak display flags and their toggles for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::worn_display {

struct WornDisplayState {};

}  // namespace quarnel_ui::script::worn_display
