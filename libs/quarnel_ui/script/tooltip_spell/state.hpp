// The spell tooltip views per book, the asks for missing views and the tooltips waiting for one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::tooltip_spell {

struct SpellTooltipState {};

}  // namespace quarnel_ui::script::tooltip_spell
