// The honour panel: the player's own honour statistics and those of the inspected player.
//
// Files:
//   state   the inspected player's honour answer and the feed's memo
//   net     the honour answer's handler
//   feed    the honour feed
//   plugin  this plug-in
// Systems: Update feed_honor (UiFeed); session event InspectHonorStats net::on_inspect_stats.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_honor {

struct UiHonorPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_honor::UiHonorPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_honor
