// A flight master's answer to the taxi-node status query: whether the player knows its flight
// point. The component sits on the flight master's entity until it is asked again.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_taxi {

struct FlightMasterStatus {
    bool known = false;
    bool operator==(const FlightMasterStatus&) const = default;
};

// For now only the flight masters' node status.
struct UiTaxiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_taxi::UiTaxiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_taxi
