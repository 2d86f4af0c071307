// The world behind the interface: the interface camera draws the frame of the first active world
// camera (with its full-screen glow) beneath its own quads. Without this claim the interface camera
// clears the window and the world never shows.
#pragma once

#include "engine/app/plugin.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/ui_pass/camera.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::world_backdrop {

// Every frame: sets the backdrop of each interface camera to the first active world camera (none
// when there is none), writing only on change.
void claim_backdrop(engine::Query<engine::Entity, const engine::Camera&, engine::With<quarnel_world::view::WorldCamera>> worlds,
                    engine::Query<engine::Mut<quarnel_world::ffx_glow::FfxBackdrop>, engine::With<ui_pass::PlayerUiCamera>> backdrops);

struct WorldBackdropPlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::world_backdrop
