// The 2-D main opaque pass that records nothing for a view with nothing opaque: the player-UI
// camera draws its batches as transparent items, so most frames this saves a 2-D camera's render
// pass with the load and store of its colour and depth targets.
#pragma once

#include "engine/render/graph.hpp"

namespace quarnel_app::opaque2d {

// Takes the engine's node under the 2-D main opaque label. When a view's opaque and alpha-mask 2-D
// phases both hold no items it begins no pass (the view's first later main pass then clears the
// targets); otherwise it draws both phases in one pass, as the engine's node does. It keeps no state
// between frames and never fails: a phase with items that cannot be drawn is logged.
struct SkipEmptyOpaque2dNode final : engine::render::ViewNode {
    void run(engine::gpu::Encoder& encoder, const engine::render::ExtractedView& view, engine::render::ViewTarget& target,
             engine::World& render_world) override;
};

}  // namespace quarnel_app::opaque2d
