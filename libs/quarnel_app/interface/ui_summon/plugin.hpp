// Summons: the server's summon offer latched while the player lives, the interface's summon data
// (summoner, area, time left) kept current, "CONFIRM_SUMMON" once per offer, and the player's
// acceptance answered to the server.
//
// Files:
//   state  the latched offer (SummonState)
//   net    the summon request
//   feed   feed_summon, drain_summon and end_session_summon
// Systems, in order: end_session_summon (before feed_summon), feed_summon (UiFeed), drain_summon
// (after UiInput); one-shot handler of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_summon {

struct UiSummonPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_summon::UiSummonPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_summon
