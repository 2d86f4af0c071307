// Group loot rolls (need, greed, pass): the open rolls the server announces with their countdowns,
// the interface's roll frames and bind-on-pickup confirmations, the player's votes, the rows the
// roll functions read and the outcomes as loot lines in the chat.
//
// Files:
//   state  the open rolls, the lines waiting to be written and the frames to close (LootRolls)
//   lines  the chat lines of choices, throws, wins and passes
//   net    the roll events and the session's end
//   feed   feed_loot_rolls and drain_loot_rolls
// Systems, in order: feed_loot_rolls (UiFeed), drain_loot_rolls (after UiInput); one-shot handlers of
// net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_loot_roll {

struct UiLootRollPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_loot_roll::UiLootRollPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_loot_roll
