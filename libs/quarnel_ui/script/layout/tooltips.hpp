// The tooltips' own layout, run first by every layout pass that passes the epoch gate: it sizes and
// places each shown tooltip, so that the same pass picks the writes up.
#pragma once

#include "quarnel_ui/script/tooltip/tooltip.hpp"
