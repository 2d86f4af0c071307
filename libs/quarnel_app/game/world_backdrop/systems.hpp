// The world backdrop's systems: the image made at start-up, kept in step with the window and the
// render scale, every world camera pointed at it, and the interface cameras told which world
// camera's frame they draw beneath them.
#pragma once

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_app/game/world_backdrop/backdrop.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::world_backdrop {

using PrimaryWindows = engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;

// Start-up: makes the first backdrop (1280 × 720 without a window) and inserts WorldBackdrop.
void setup_backdrop(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images, PrimaryWindows windows,
                    engine::Res<RenderScale> scale);

// Every frame: replaces the image when the window or the scale changed the backdrop's size.
void track_render_size(engine::ResMut<WorldBackdrop> backdrop, engine::ResMut<engine::Assets<engine::Image>> images,
                       PrimaryWindows windows, engine::Res<RenderScale> scale);

// Every frame, after the size: points every world camera at the backdrop with its scale factor and
// mip bias when the image or the factor changed, or a world camera was added.
void retarget_world_camera(engine::ResMut<WorldBackdrop> backdrop, PrimaryWindows windows,
                           engine::Query<engine::Entity, engine::Added<quarnel_world::view::WorldCamera>> added,
                           engine::Query<engine::Mut<engine::Camera>, engine::With<quarnel_world::view::WorldCamera>> cameras);

// Every frame: sets the backdrop of each interface camera to the first active world camera (none
// when there is none), writing only on change. Without this claim the interface camera clears the
// window and the world never shows.
void claim_backdrop(engine::Query<engine::Entity, const engine::Camera&, engine::With<quarnel_world::view::WorldCamera>> worlds,
                    engine::Query<engine::Mut<quarnel_world::ffx_glow::FfxBackdrop>, engine::With<ui_pass::PlayerUiCamera>> backdrops);

// "renderScale" sets RenderScale; other settings are not this module's.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<RenderScale> scale);

}  // namespace quarnel_app::world_backdrop
