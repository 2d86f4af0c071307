// The area triggers: the AreaTrigger table loaded once, and the player's entries into its shapes
// told to the server.
//   triggers  AreaTriggers, InsideTrigger, the frame's test and the two systems
//   plugin    AreaTriggerPlugin: InsideTrigger; Startup: load_area_triggers after AssetSet; Update:
//             check_area_triggers in WorldStage::Stream and InWorldGated
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::area_trigger {

struct AreaTriggerPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::area_trigger::AreaTriggerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::area_trigger
