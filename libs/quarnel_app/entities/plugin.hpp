// The entity plug-in: turns replicated objects into drawn entities. Its build registers the
// display catalogs' start-up loader, the caches, and the chained visuals sequence that gives every
// entity its model, dress, effects, mount and live display changes, after the network stage.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::entities {

inline const engine::SetLabel EntityVisualsSet = engine::declare_set("quarnel_app::entities::EntityVisualsSet");
inline const engine::SetLabel DisplayBuildSet = engine::declare_set("quarnel_app::entities::DisplayBuildSet");

// One step of the visuals sequence: its systems run after every system of the step before and are
// unordered among themselves (the last step's three are chained among themselves).
struct VisualsStep {
    std::vector<std::string_view> systems;
    bool chained = false;
};
// The twenty steps in running order. Steps whose features are not built yet run named empty systems.
const std::vector<VisualsStep>& visuals_chain();

struct EntitiesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::entities::EntitiesPlugin"; }
    void build(engine::App& app) override;
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::entities
