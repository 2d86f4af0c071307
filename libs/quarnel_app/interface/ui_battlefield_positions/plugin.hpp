// The battleground map's markers: the positions of the player's team-mates outside his group and of
// the enemy flag's carrier, asked of the server at most every five seconds while the interface
// wants them, placed on the zone the world map shows.
//
// Files:
//   plugin            this plug-in
//   state             BattlefieldPositions, the server's last answer and the request time
//   net               the server's answer
//   feed              reset_on_world_enter, feed_battlefield_positions, drain_battlefield_positions
//   request_throttle  the five-second rule, shared with the score board's requests
// Systems, in order: reset_on_world_enter (before the feed), feed_battlefield_positions (UiFeed),
// drain_battlefield_positions (after UiInput); the handler of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_battlefield_positions {

struct BattlefieldPositionsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_battlefield_positions::BattlefieldPositionsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_battlefield_positions
