// The flight-master map: the window the server opens at a flight master, its node list with the
// routes and prices worked out here, the player's pick sent as a flight request and the server's
// answer; the flight masters' node status and whether the player is on a flight.
//
// Files:
//   state                       the window (TaxiState) and its place among the NPC windows
//   flight_master (game floor)  a flight master's node status (FlightMasterStatus)
//   net                         the server events
//   feed                        feed_taxi, feed_on_taxi and drain_taxi
//   routing/                    the flight tables, the route search and the node list
// Systems: the walk-away check (before feed_taxi), feed_taxi and feed_on_taxi (UiFeed), drain_taxi
// (after UiInput), load_taxi_catalogs (unordered); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_taxi {

struct UiTaxiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_taxi::UiTaxiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_taxi
