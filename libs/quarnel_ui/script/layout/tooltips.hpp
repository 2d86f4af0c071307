// The tooltips' own layout, run first by every layout pass that passes the epoch gate: it sizes
// every tooltip around its measured lines, places its right column and pins shown cursor-anchored
// tooltips to the pointer, so that the same pass's solve picks the writes up.
#pragma once

#include "quarnel_ui/script/tooltip/tooltip.hpp"
