// The model-frame tile driver: every frame it answers the interface's questions about model files,
// turns the visible model panes into tiles (one per frame, with the scene that draws it), gives
// them light slots and pane cameras, retires the tiles no longer asked for, lays the ready ones out
// in the atlas, frames and animates them, parks the rest and switches the tile cameras.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::ui_models {

// What the driver loads and builds with.
struct TileAssets {
    engine::Option<engine::ResMut<engine::AssetServer>> server;
    engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>> models;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world_assets;
    engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>> forms;
    engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>> meshes;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<engine::AssetServer>>,
                                  engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Image>>>,
                                  engine::Option<engine::ResMut<quarnel_assets::WorldAssets>>,
                                  engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>>>;
};

// What the driver renders and animates with.
struct TileRender {
    engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>> material_cache;
    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials;
    engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>> binding;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>> palettes;
    engine::Option<engine::ResMut<TileRig>> rig;
    engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable>> table;
    engine::Option<engine::Res<TileDevice>> device;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPaletteMirrors>> palette_mirrors;
    engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>> mat_mirrors;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>>,
                                  engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>>,
                                  engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>>,
                                  engine::Option<engine::ResMut<TileRig>>,
                                  engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable>>,
                                  engine::Option<engine::Res<TileDevice>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPaletteMirrors>>,
                                  engine::Option<engine::ResMut<quarnel_world::mat_anim_table::MatAnimMirrors>>>;
};

using OrthoTileCameras = engine::Query<engine::Mut<engine::Camera>, engine::Mut<engine::Projection>,
                                       engine::Mut<engine::Transform>, engine::With<TileCamera>,
                                       engine::Without<TileRoot, TilePerspectiveCamera>>;
using PaneTileCameras = engine::Query<const TilePerspectiveCamera&, engine::Mut<engine::Camera>, engine::Mut<engine::Projection>,
                                      engine::Mut<engine::Transform>, engine::Without<TileRoot, TileCamera>>;
using TileRoots = engine::Query<engine::Mut<engine::Transform>, engine::Mut<engine::Visibility>,
                                engine::Opt<engine::Mut<engine::AnimationPlayer>>,
                                engine::Opt<engine::Mut<quarnel_world::rig_anim::GlobalSeqDrive>>, engine::With<TileRoot>,
                                engine::Without<engine::Camera>>;
using TileMeshParts = engine::Query<engine::Mut<engine::MeshTag>, engine::Mut<engine::Visibility>,
                                    engine::Without<TileRoot, engine::Camera>>;
using TileEmitters = engine::Query<engine::Mut<quarnel_world::particles::ParticleEmitter>>;

struct TileQueries {
    OrthoTileCameras ortho;
    PaneTileCameras panes;
    TileRoots roots;
    TileMeshParts parts;
    TileEmitters emitters;
    using bundle = engine::Bundle<OrthoTileCameras, PaneTileCameras, TileRoots, TileMeshParts, TileEmitters>;
};

// Sets the active flag of every orthographic tile camera that differs from `active`; cameras
// already right are not touched.
void set_camera_active(OrthoTileCameras& cameras, bool active);

// The pane-camera slots of one frame's working list: a pane that wants a camera keeps the slot its
// tile had when that slot is still free, then the others get the lowest free slots in order.
struct SlotAsk {
    bool wants = false;               // the request names a model camera
    std::optional<uint8_t> held;      // the slot of the frame's present tile
};
std::vector<std::optional<uint8_t>> assign_camera_slots(std::span<const SlotAsk> asks);

// A tile is kept while it was built for the same model key, texture, light slot and camera slot.
bool keeps_tile(const Tile& tile, std::string_view key, const std::optional<std::string>& texture, size_t light_slot,
                std::optional<uint8_t> cam_slot);

// A tile unseen for kTileExpiryFrames runs or more.
inline bool tile_expired(uint64_t frame_no, uint64_t last_seen) {
    return (frame_no > last_seen ? frame_no - last_seen : 0) >= kTileExpiryFrames;
}

// The facts exchange: answers the wanted keys from the facts already measured, starts one load
// per key not yet loading, and answers every key whose model landed. A load that never lands (the
// file is missing or does not parse) stays in `loading`: its key is never answered nor loaded again.
using FactsAnswer = std::function<void(const std::string& key, const quarnel_ui::widget::kinds::ModelFileFacts& facts)>;
void exchange_facts(TileState& state, std::vector<std::string> wanted, engine::AssetServer* server,
                    const engine::Assets<quarnel_assets::m2::M2Model>* models, bool trace, const FactsAnswer& answer);

void sync_tiles(engine::Commands commands, TileAssets assets, TileRender render,
                engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> script,
                engine::NonSendMut<TileState> state, engine::ResMut<UiModelTiles> tiles, TileQueries queries);

}  // namespace quarnel_app::ui_models
