// The ground shade plug-in: reclaims, the shade ramp and stamp, and the census, after the interior
// classification.
#pragma once

#include <optional>
#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_world::lighting::entity_shade {

// QUARNEL_SHADE_CENSUS: absent off; a number of seconds; anything else 5 seconds.
std::optional<double> shade_census_every(const std::optional<std::string>& value);

struct EntityShadePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::entity_shade::EntityShadePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::lighting::entity_shade
