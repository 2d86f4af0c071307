// The interface's network statistics: the latency figure.
//
// Files:
//   feed  feed_net_stats
// Systems: feed_net_stats in UiFeed.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_net {

struct UiNetPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_net::UiNetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_net
