// The world behind the interface: the world cameras draw off screen into the world backdrop, an
// image of the window's physical size times the render scale, and the interface camera draws the
// frame of the first active world camera (with its full-screen glow) beneath its own quads at the
// window's full resolution.
//
// Files:
//   backdrop.hpp   RenderScale, WorldBackdrop and the size, scale-factor and mip-bias arithmetic
//   systems.hpp    setup_backdrop, track_render_size, retarget_world_camera, claim_backdrop, on_cvar
// Chain, as the schedules run it:
//   Startup  setup_backdrop
//   Update   track_render_size → retarget_world_camera → claim_backdrop
#pragma once

#include "engine/app/plugin.hpp"
#include "quarnel_app/game/world_backdrop/backdrop.hpp"
#include "quarnel_app/game/world_backdrop/systems.hpp"

namespace quarnel_app::world_backdrop {

struct WorldBackdropPlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::world_backdrop
