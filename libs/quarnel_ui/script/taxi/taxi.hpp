// The flight map's functions of the interface: the map texture, the flight nodes with their type,
// name, position, price and route hops, taking a flight, closing the map, and whether the player
// is on a flight.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/taxi/state.hpp"

struct lua_State;

namespace quarnel_ui::script::taxi {

// Sets NumTaxiNodes, TaxiNodeGetType, TaxiNodePosition, TaxiNodeName, TaxiNodeCost,
// TaxiNodeSetCurrent, GetNumRoutes, TaxiGetSrcX, TaxiGetSrcY, TaxiGetDestX, TaxiGetDestY,
// TakeTaxiNode, CloseTaxiMap, SetTaxiMap and UnitOnTaxi in that order; the first failure ends it.
Step install(lua_State* L);

// The node at a 1-based index of the stored map; none without a map or outside 1 to the count.
const TaxiUiNode* node_at(const model::Model& model, int64_t index);

}  // namespace quarnel_ui::script::taxi
