// The party and raid frames' game side, file by file:
//   group_state (session floor)  the party or raid as the server last described it, with its operations
//   net                          the server's group events and the world-port step
//   raid_targets                 the raid target icons the server's messages set
//   requests                     the interface's party requests, sent or applied to a test group
//   synthetic                    the test party and raid of the party test instrument
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_party {

struct UiPartyPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_party::UiPartyPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_party
