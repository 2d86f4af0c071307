// The automation bridge's plug-in: its resources, its two sets and its systems. QUARNEL_BRIDGE "0"
// leaves it out for the session.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::webbridge {

struct WebBridgePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::webbridge::WebBridgePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::webbridge
