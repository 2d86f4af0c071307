// The reputation panel's snapshot: the faction rows, their collapsed groups, the watched faction and the requests for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::reputation {

struct ReputationState {};

}  // namespace quarnel_ui::script::reputation
