// The battleground score board: the server's last score log turned into the board's rows once every
// player's name is known, the battleground's statistic columns and running time, and the interface's
// score requests (at most every five seconds) and leave requests.
//
// Files:
//   plugin  this plug-in
//   state   BattlefieldScoreboard, the last score log and the request time
//   net     the server's score logs and the end of the session
//   board   the rows and the statistic columns
//   feed    feed_battlefield_score, drain_battlefield_score
// Systems, in order: feed_battlefield_score (UiFeed, before feed_dialog_verbs), drain_battlefield_score
// (after UiInput); the handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_battlefield_score {

struct BattlefieldScorePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_battlefield_score::BattlefieldScorePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_battlefield_score
