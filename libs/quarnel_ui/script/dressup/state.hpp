// The dressing room's requests for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::dressup {

struct DressupState {};

}  // namespace quarnel_ui::script::dressup
