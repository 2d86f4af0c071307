// The inspect window: the game side of the interface's inspection of another player.
//
// Files:
//   state   the inspect target and the feed's memo
//   feed    the inspect feed and the inspect slot views
//   plugin  this plug-in
// Systems: Update feed_inspect (UiFeed).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_inspect {

struct InspectUiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_inspect::InspectUiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_inspect
