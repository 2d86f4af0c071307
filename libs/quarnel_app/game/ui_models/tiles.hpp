// The model tiles: every model frame of the interface that no booth draws is rendered off screen
// into its own cell of one shared atlas image and composed into the interface pass as one quad.
// These are the records the tile machinery shares: what the interface asks for (`TileRequest`, by
// frame), the atlas and its cells (`UiModelTiles`), the pool of tile lights (`TileRig`), the tile
// cameras, and the driver's tiles (`TileState`).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/graph.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_assets::m2 {
struct M2Model;
}
namespace quarnel_m2::models::mat_anim {
struct AlphaAnim;
}
namespace quarnel_m2::models::key_anim {
template <class T>
struct KeyAnim;
template <class T>
struct SeqLoops;
}
namespace quarnel_world::mat_anim_table {
struct MatAnimTable;
struct MatAnimMirrors;
}
namespace quarnel_world::rig_palette {
struct RigPaletteMirrors;
}
namespace engine::gpu {
class Device;
}

namespace quarnel_app::ui_models {

using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::kinds::ModelFog;
using quarnel_ui::widget::kinds::ModelLight;
using quarnel_world::model_mat::MaterialHandle;
using quarnel_world::model_mat::MaterialId;

// A frame handle as a map key: (index, generation).
using TileKey = std::pair<uint32_t, uint32_t>;
[[nodiscard]] inline TileKey tile_key(FrameHandle h) { return {h.index, h.generation}; }
[[nodiscard]] inline FrameHandle frame_of(TileKey k) { return {k.first, k.second}; }

// One model frame drawn as a tile, as the interface extraction found it this frame.
struct TileRequest {
    std::string file;                    // the model file as the frame names it
    std::optional<std::string> texture;  // for the model's replaceable-texture parts
    std::optional<uint32_t> camera;      // one of the model's own cameras: perspective framing
    std::optional<ModelFog> fog;
    ModelLight light;
    std::array<uint32_t, 2> size_px{1, 1};  // in atlas pixels, each at least 1
    ui_pass::UiRect rect;                   // on screen, interface pixels
    uint64_t order_key = 0;
    std::optional<ui_pass::UiRect> clip;
    float alpha = 1;
    // Orthographic framing: atlas pixels per model unit for the model, for `position` and for
    // particle emitters.
    float px_per_unit = 0;
    float pos_px_per_unit = 0;
    float effect_px_per_unit = 0;
    float facing = 0;  // radians
    std::array<float, 3> position{0, 0, 0};
    // Perspective framing: uniform scale and position in the served game's axes.
    float cam_scale = 0;
    std::array<float, 3> cam_position{0, 0, 0};
};

// A tile's rectangle in the atlas, pixels from the atlas's top-left corner.
struct Cell {
    std::array<uint32_t, 2> origin{0, 0};
    std::array<uint32_t, 2> size{0, 0};
    bool operator==(const Cell&) const = default;
};

// The atlas and what goes into it. Empty until the tile driver runs; the interface extraction
// writes `requests` (a later request of the same frame replaces the earlier).
struct UiModelTiles {
    float window_scale = 1;  // written by the interface tick
    std::optional<engine::Handle<engine::Image>> atlas;
    std::map<TileKey, TileRequest> requests;
    std::map<TileKey, Cell> cells;
    uint32_t width = 0;  // square: width == height; 0 until the atlas exists
    uint32_t height = 0;
};

// The light description a light slot was made for.
struct TileLightKey {
    std::optional<ModelFog> fog;
    ModelLight light;
    // Exact comparison: fog colours as one word, floats by value (NaN never matches, 0 == -0).
    [[nodiscard]] bool matches(const TileLightKey& other) const;
    // Whether any of the key's floats is not a number (such a key matches no slot, not even its own).
    [[nodiscard]] bool has_nan() const;
};

// One light slot of the pool.
struct TileLight {
    TileLightKey key;
    quarnel_world::lane::LightBuffer buffer;
    std::map<MaterialId, MaterialHandle> variants;  // base model material -> its variant on this light
};

// The most light slots; a slot is never removed.
inline constexpr size_t kMaxTileLights = 8;
// The scene key of each slot's light buffer.
inline constexpr std::array<const char*, kMaxTileLights> kTileLightNames{
    "ui_models", "ui_models_1", "ui_models_2", "ui_models_3", "ui_models_4", "ui_models_5", "ui_models_6", "ui_models_7",
};

// Render layers and camera orders of the tiles.
inline constexpr uint8_t kWarmTileLayer = 23;
inline constexpr uint8_t kTileLayer = 25;
inline constexpr uint8_t kFirstPaneLayer = 26;  // + the pane camera's slot
inline constexpr size_t kPaneCameras = 8;
inline constexpr uint64_t kTileExpiryFrames = 601;  // a tile unseen this long is retired

// Where a new light slot's buffer goes: the render device it is made on (none in a run without a
// renderer: the slot then has no buffer and its panes draw with the world light) and the two
// mirror tables that register it under the slot's name (either may be absent).
struct TileLightTargets {
    engine::gpu::Device* device = nullptr;
    quarnel_world::rig_palette::RigPaletteMirrors* palettes = nullptr;
    quarnel_world::mat_anim_table::MatAnimMirrors* mat_anims = nullptr;
};

// The light slot made for no fog and the interface's default light (disabled, omni, no direction,
// white ambient and diffuse): slot 0.
[[nodiscard]] TileLightKey default_tile_light_key();

struct TileRig {
    std::vector<TileLight> lights;  // index = slot
    engine::RenderLayers layers;    // the tile camera's: {25}
    bool told_nan = false;          // a light that is not a number was reported

    // The slot whose key matches `key` exactly, made on first use (its light blob written into a
    // fresh buffer registered under the slot's name). With the pool full a description it has not
    // seen gets slot 0, with a warning every call. A description holding a NaN would never find
    // the slot made for it and would take a new one every frame until the pool is full: it gets
    // slot 0 (told once) and makes nothing.
    size_t slot_for(const TileLightKey& key, const TileLightTargets& targets);
};

// On the orthographic tile camera.
struct TileCamera {};
// On a pane (perspective) tile camera: its slot 0-7.
struct TilePerspectiveCamera {
    uint8_t index = 0;
};
// On the root entity of a tile's scene.
struct TileRoot {};

// A model part whose alpha the tile animates.
struct AlphaPart {
    engine::Entity entity;
    std::shared_ptr<const quarnel_m2::models::mat_anim::AlphaAnim> anim;
};

// The texture-coordinate animation of one model part: its private material, the material-animation
// table rows it writes (translation; rotation and scale) and the part's tracks, shared with the model.
struct UvPart {
    std::optional<uint16_t> trans_slot;
    std::array<float, 2> base{0, 0};  // the material's texture offset at build time
    MaterialHandle material;
    // The tracks as the model's part holds them (two-component translation and scale, quaternion
    // rotation); translation is one track or one per sequence.
    std::shared_ptr<const quarnel_m2::models::key_anim::KeyAnim<std::array<float, 2>>> translation;
    std::shared_ptr<const quarnel_m2::models::key_anim::SeqLoops<std::array<float, 2>>> translation_seq;
    std::shared_ptr<const quarnel_m2::models::key_anim::SeqLoops<std::array<float, 4>>> rotation;
    std::shared_ptr<const quarnel_m2::models::key_anim::SeqLoops<std::array<float, 2>>> scale;
    std::optional<uint16_t> affine_slot;
};

// One model frame's tile.
struct Tile {
    std::optional<uint8_t> cam_slot;  // none: drawn by the orthographic tile camera
    std::string key;                  // the model key the scene was built for
    std::vector<AlphaPart> alpha_parts;
    std::vector<std::shared_ptr<UvPart>> uv_parts;
    std::vector<engine::Entity> emitters;
    std::optional<std::string> texture;
    engine::Handle<quarnel_assets::m2::M2Model> model;
    engine::Entity root;
    std::map<uint16_t, std::pair<engine::AnimationNodeIndex, size_t>> seq_nodes;  // sequence id -> (node, record)
    size_t light_slot = 0;
    uint64_t last_seen = 0;
    std::optional<uint16_t> armed;
    std::optional<uint16_t> clip_slot;
    bool built = false;
    bool parked = false;

    // Frees the tile's material-animation slots (UV translation and affine slots, then the clip
    // slot) and despawns the root with everything below it.
    void retire(engine::Commands& commands, quarnel_world::mat_anim_table::MatAnimTable& table) &&;
};

// The tile driver's state (main thread only).
struct TileState {
    std::map<TileKey, Tile> tiles;
    std::map<std::string, engine::Handle<quarnel_assets::m2::M2Model>> loading;
    std::map<std::string, std::pair<engine::Handle<quarnel_assets::m2::M2Model>, quarnel_ui::widget::kinds::ModelFileFacts>>
        facts;
    uint64_t interpreter_id = 0;
    uint64_t frame_no = 0;
};

}  // namespace quarnel_app::ui_models
