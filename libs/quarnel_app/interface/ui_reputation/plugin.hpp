// The reputation panel: one row per faction the player can earn standing with, with its standing,
// the standing's level and bounds and the server's flags, plus the watched faction; and the
// interface's at-war, inactive and watch changes sent to the server. Grouping under headers,
// collapsing and selection are the script host's.
//
// Files:
//   plugin  this plug-in
//   feed    the rows, feed_reputation and drain_reputation_sends
// Systems: feed_reputation (UiFeed), drain_reputation_sends (after UiInput).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_reputation {

struct UiReputationPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_reputation::UiReputationPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_reputation
