// The loot window's game side, file by file:
//   state (game floor)       the open loot, the settings it follows, the latch and the kneel
//   net                      the server's loot events, the item pushes and the session's end
//   settings                 the observer that mirrors the loot settings
//   close (game floor)       the one way other parts shut the window, and the deselection of a dead
//                            unit after it
//   places                   the numbering of master-loot candidates and their names
//   receipts                 the chat lines and events for items pushed into the player's bags
//   feed                     the per-frame loot window for the interface
//   requests                 the interface's clicks, confirmations, hand-outs and close, and the kneel
//   move_start (game floor)  the control loop's flag of a move or turn starting, which shuts the window
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_loot {

struct UiLootPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_loot::UiLootPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_loot
