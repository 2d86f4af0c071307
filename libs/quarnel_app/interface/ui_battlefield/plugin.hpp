// The battlemaster window and the battleground queue slots: the battlemaster's list, the window's
// show and close, the queue status that the interface shows, the group-join verdicts and team-mate
// lines, and the join and list requests.
//
// Files:
//   plugin   this plug-in
//   state    Battlefield, the battlemaster list and the window's NPC session
//   net      the server's list, verdicts and team-mate arrivals
//   feed     reset_on_world_enter, feed_battlefield, drain_battlefield, the slot and list views
// Systems, in order: the walk-away check and reset_on_world_enter (before feed_battlefield),
// feed_battlefield (UiFeed, before feed_dialog_verbs), drain_battlefield (after UiInput); the
// handler of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_battlefield {

struct BattlefieldPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_battlefield::BattlefieldPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_battlefield
