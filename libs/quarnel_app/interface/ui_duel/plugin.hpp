// Duels: the server's duel messages, the start countdown, the duel's chat lines and events, and the
// interface's duel verbs (accept, cancel, challenge a named player or a unit).
//
// Files:
//   plugin           this plug-in
//   state            DuelState, the owed lines and the countdown timer
//   net              the server's duel messages
//   feed             tick_countdown, feed_duel, drain_duel and the challenge
//   streamed_player  a player in view found by name
// Systems, in order: tick_countdown (before feed_duel), feed_duel (UiFeed), drain_duel (after
// UiInput); the handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_duel {

struct UiDuelPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_duel::UiDuelPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_duel
