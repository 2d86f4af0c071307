// The tooltips' own layout, run first by every layout pass that passes the epoch gate: it sizes and
// places each shown tooltip and names its writes in the layout ledger, so that the same pass picks
// them up. Tooltips do not lay themselves out yet; until they do this does nothing.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::tooltip {

inline void layout_tooltips(model::Model&) {}

}  // namespace quarnel_ui::script::tooltip
