// Building a tile's scene: one entity per model part with a private material lit by the tile's
// light, the rig and a stopped animation player of a skinned model, the model's particle emitters
// lit by the tile light, and the records the per-frame animation drives. A build completes in one
// frame or is abandoned without spawning anything, to be tried again the next frame.
#pragma once

#include <optional>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::ui_models {

// What a scene is built with; any store may be missing in a renderer-less or partial app.
struct TileSceneStores {
    const engine::Assets<quarnel_assets::m2::M2Model>* models = nullptr;
    quarnel_assets::WorldAssets* world_assets = nullptr;
    engine::Assets<engine::Image>* images = nullptr;
    quarnel_world::placements::ModelForms* forms = nullptr;
    engine::Assets<engine::Mesh>* meshes = nullptr;
    quarnel_world::model_mat::ModelMaterials* material_cache = nullptr;
    quarnel_world::model_mat::MaterialStore* materials = nullptr;
    const quarnel_world::model_mat::LightBinding* binding = nullptr;  // the world's shared light buffer
    quarnel_world::rig_palette::RigPalettes* palettes = nullptr;
    quarnel_world::mat_anim_table::MatAnimTable* table = nullptr;
    TileRig* rig = nullptr;
};

enum class TileBuild : uint8_t { Built, NotResident, WaitingOnMaterials };

// Builds the scene of `tile` for `request` under its root; on Built the tile holds its records and
// is marked built. `pane_name` is the frame's global name, for the log line.
TileBuild build_tile_scene(engine::Commands& commands, Tile& tile, const TileRequest& request, std::string_view pane_name,
                           TileSceneStores& stores, bool trace);

}  // namespace quarnel_app::ui_models
