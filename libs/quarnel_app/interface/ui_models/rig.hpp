// The tile rig: the cameras that render the model tiles into the atlas (one orthographic tile
// camera, eight perspective pane cameras), the pool of tile lights (one slot per distinct pane
// light and fog, at most eight), the hidden twin camera of the render warm-up pass, and the tile
// trace switch.
#pragma once

#include <cstddef>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_world/lighting/blob.hpp"

namespace engine {
class App;
}

namespace quarnel_app::ui_models {

// Camera names and orders.
inline constexpr const char* kTileCameraName = "ui model tiles camera";
inline constexpr const char* kWarmTileCameraName = "pipe_warm orthographic twin camera";
inline constexpr int kTileCameraOrder = -10;
inline constexpr int kFirstPaneCameraOrder = -9;  // + the pane camera's slot
inline constexpr int kWarmTileCameraOrder = -11;
// The tile camera's fixed orthographic area (one unit a pixel of a 512 × 512 view) and depth range.
inline constexpr float kTileOrthoSide = 512;
inline constexpr float kTileOrthoNear = 0.1f;
inline constexpr float kTileOrthoFar = 2000;
inline constexpr float kTileCameraHeight = 1000;  // the tile camera sits at (0, 0, this)
inline constexpr uint32_t kWarmTileImageSide = 512;

// The main world's way to the render device, for the tile light buffers; absent in a run without a
// renderer (the light slots then have no buffers).
struct TileDevice {
    engine::gpu::Device* device = nullptr;
};
// For the plug-in's finish step: puts the render device (when there is one) into the main world as
// TileDevice.
void provide_tile_device(engine::App& app);

// The light record of one pane light and fog: the pane's light with its ambient (a disabled light
// and an omni light have none), its direction as one directional light, an omni light as a point
// light at its vector, and the fog rows.
[[nodiscard]] quarnel_world::lighting::blob::LightBlob tile_light_blob(const TileLightKey& key);

// The start-up system: the tile camera, the eight pane cameras and the rig with slot 0 (the
// default light).
void setup_tiles(engine::Commands commands, engine::Option<engine::Res<TileDevice>> device,
                 engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPaletteMirrors>> palettes,
                 engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>> mat_anims);

// The render warm-up pass's twin of the tile camera: the same kind of orthographic camera on layer
// 23, active, rendering into a 512 × 512 image of its own, so that the tile pipelines compile
// behind the loading cover.
struct WarmTileCam {
    engine::Entity camera;
    engine::RenderLayers layers;
};
WarmTileCam spawn_warm_tile_cam(engine::Commands& commands, engine::Assets<engine::Image>& images);
// Hands spawn_warm_tile_cam to the warm-up pass (its maker of the warm tile view).
void install_warm_tile_maker(engine::App& app);

// The tile trace switch: QUARNEL_TILE_TRACE holding exactly "1", read once.
[[nodiscard]] bool trace_on();

}  // namespace quarnel_app::ui_models
