// The switch constants and their table, from the texts in switches.inc.
#include "quarnel_app/session/switches.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_formats/switches.hpp"
#include "quarnel_ui/switches.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_app::switches {

// Both names must be defined before the include below.
#define QUARNEL_SWITCHES "quarnel_app/session/switches.inc"
#define QUARNEL_SWITCH_NAMES "quarnel_app/session/switch_names.inc"
#include "engine/core/switch_definitions.inc"

// The table is joined once, on the first call, and lives until the program ends, so the returned
// span stays valid. The unqualified all() at the end of the list is this namespace's own table.
std::span<const ::engine::env::Switch> every() {
    static const std::vector<::engine::env::Switch> joined = ::engine::switch_table::join(
        {::engine::switches::all(), quarnel_formats::switches::all(), quarnel_assets::switches::all(),
         quarnel_world::switches::all(), quarnel_ui::switches::all(), all()});
    return joined;
}

}  // namespace quarnel_app::switches
