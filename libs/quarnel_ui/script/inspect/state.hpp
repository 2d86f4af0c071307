// The inspected unit and the inspection requests for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::inspect {

struct InspectState {};

}  // namespace quarnel_ui::script::inspect
