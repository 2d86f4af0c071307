// The game side's flight-map operations: the map and the on-flight flag it stores, and the flights
// and the close request it takes.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/taxi/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_taxi(std::optional<taxi::TaxiUiState> state) { model_mut()->taxi = std::move(state); }

void UiScript::set_on_taxi(bool on_taxi) { model_mut()->on_taxi = on_taxi; }

std::vector<uint64_t> UiScript::take_taxi_node() { return std::exchange(model_mut()->taxi_node_requests, {}); }

bool UiScript::take_taxi_close() { return std::exchange(model_mut()->taxi_close, false); }

}  // namespace quarnel_ui::script
