// The stance bar functions of the interface: GetNumShapeshiftForms, GetShapeshiftFormInfo,
// GetShapeshiftFormCooldown and CastShapeshiftForm.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::shapeshift {

// Sets the four globals in that order; the first failure stops it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::shapeshift
