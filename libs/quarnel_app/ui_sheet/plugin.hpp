// The game side's reputation rows (the character sheet's own feeds are ui_char's). The feed does not
// feed a half-built or absent in-game interface.
//
// Files:
//   plugin     this plug-in and its systems
//   feeds      the reputation conversion and the memo
//   social     feed_reputation
//   seat       the interpreter with its memo, and the player's object, the feed starts from
//   streamed_player  a player in view found by name
// Systems: UiFeed feed_reputation.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_sheet {

// The reputation rows; the interface's at-war, inactive and watch changes go to the server.
void feed_reputation(engine::World& world);

struct UiSheetPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_sheet::UiSheetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_sheet
