// The inspect functions of the interface: whether a unit may be inspected, the interaction-distance
// test, and the requests to inspect a unit or to drop the inspected one.
#pragma once

#include <optional>
#include <string_view>

#include "quarnel_ui/script/examine/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::inspect {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

// The reach of the unit a token names: unknown without a token, for a text that is no token, a unit
// without a GUID or a GUID the game side has not measured.
Reach reach(const model::Model& model, std::optional<std::string_view> unit);

// The inspected player's equipment as last stored by the game side; none before the first store
// and after a store of none.
const char_stats::InspectView* inspected_view(const model::Model& model);

}  // namespace quarnel_ui::script::inspect
