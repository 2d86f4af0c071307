// The model-tile plug-in: the atlas and driver state, the tile cameras and light pool at start-up,
// and every frame the clean-up on an interface change, the tile driver, the composition into the
// interface quad pass, the variant reaping and the atlas dump.
//
// Files:
//   plugin              this plug-in
//   tiles (game floor)  the tiles: the model frames no booth draws, rendered into one shared atlas
//   driver              the tile driver: the model files' facts, the visible panes turned into tiles
//   facts               what a model frame learns about a model file
//   scene               a tile's scene: its model parts, rig, animation player and emitters
//   animate             a pane's animation from the interface's play head and model clock
//   layout              the atlas layout: the ready tiles packed on shelves, the cameras' placements
//   rig                 the tile and pane cameras and the pool of tile lights
//   compose             the tiles into the interface pass, one quad each
//   reap                the tiles and light-bound variants dropped when what they show goes
//   dump (game floor)   the developer pictures of the atlas and the booths
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_models {

struct UiModelsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_models::UiModelsPlugin"; }
    void build(engine::App& app) override;
    // The render device for the tile light buffers, once it exists.
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::ui_models
