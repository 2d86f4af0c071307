// The clocks as resources (RealTime, VirtualTime, FrameTime, TimeUpdateStrategy), stepped once a
// frame by `update_time_system` in First's TimeUpdate set.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace engine {

struct TimePlugin final : Plugin {
    std::string name() const override { return "engine::TimePlugin"; }
    void build(App& app) override;
};

}  // namespace engine
