// The tabard designer's game side: a guild master designs the guild's emblem at a tabard vendor,
// sees it on the own tabard while editing, and saves it for a fee.
//
// Files:
//   design (game floor)  the design being edited, which the local player's tabard shows
//   state                the open designer (TabardOpen) and its place among the NPC windows
//   net                  the vendor's activation and the save's result
//   feed                 reset_on_world_enter, feed_tabard, drain_tabard with the save's local checks
// Systems, in order: Update reset_on_world_enter and the walk-away check (before feed_tabard),
// feed_tabard (UiFeed), drain_tabard (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_tabard {

struct TabardUiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_tabard::TabardUiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_tabard
