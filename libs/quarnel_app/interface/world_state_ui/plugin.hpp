// The world-state interface feed: the WorldStateUI catalogue, read once at start-up, and the feed
// that hands the interface the rows of the current map and zone (feed.hpp).
//
// Systems and where they run:
// - load_world_state_ui: once at start-up, after the world asset set.
// - feed_world_state_ui: every frame after the interface input set, in every client state.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/world_state.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::world_state_ui {

// WorldStateUI.dbc in table order; present only when the table was read.
struct WorldStateUiRes {
    quarnel_formats::world_state_ui::WorldStateUiCatalog catalog;
};

// Start-up: reads WorldStateUI.dbc and queues WorldStateUiRes; without a game installation it does
// nothing, and a table that cannot be read logs one warning and inserts nothing.
void load_world_state_ui(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

struct WorldStateUiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::world_state_ui::WorldStateUiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::world_state_ui
