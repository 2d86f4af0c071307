// The open vendor window; its state, events and operations live in state.hpp.
#pragma once

#include "quarnel_app/game/ui_merchant/state.hpp"
