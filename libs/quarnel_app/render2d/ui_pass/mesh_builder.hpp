// The interface quad mesh builder: turns both quad lanes into a few batch entities (one mesh, one
// interface quad material, a tint and a depth each), seen only by the player-UI camera. It does as
// little as it can: nothing when no quad changed, a transform update when a batch only moved, a
// cached material when an equal one exists, and reused slots (entity and mesh) by position.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/render2d/ui_pass/batch.hpp"
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"

namespace engine {
template <class... C>
struct With;
namespace platform {
struct Window;
struct PrimaryWindow;
}  // namespace platform
}  // namespace engine

namespace quarnel_app::ui_pass {

// Marker of the builder's batch entities.
struct UiQuadBatch {};

// What a slot's mesh was last written from.
struct StoredRun {
    RunLists lists;  // colours after the tint step
    BatchKey key;
    uint32_t depth_bits = 0;
};

// The builder's memory between frames, by slot (a batch's position in this frame's draw order).
struct BatchPools {
    std::vector<engine::Entity> entities;
    std::vector<engine::Handle<engine::Mesh>> meshes;  // kept when the slot's entity is retired, and reused
    std::vector<StoredRun> stored;
    std::vector<glm::vec2> offsets;  // the translation on top of the stored positions
    std::vector<std::optional<engine::AssetId<UiQuadMaterial>>> materials;  // grow only
    std::vector<std::optional<uint32_t>> tints;                            // grow only
    std::map<BatchKey, engine::Handle<UiQuadMaterial>> material_cache;
    std::vector<const UiQuad*> sorted;  // this frame's draw order (scratch, kept for its capacity)
    std::vector<RunLists> spare_lists;  // lists of runs that took the translation-only road, for reuse
};

// The slot's mesh cannot be kept because…, in the order the tests are made.
enum class RewriteReason : uint8_t { NoPrev, Key, Z, Len, Indices, Uvs, Colors, DeltaNonuniform };
std::string_view rewrite_reason_text(RewriteReason r);

// The translation that takes the stored run onto the new one when nothing but a uniform move
// separates them (compared exactly in 32-bit floats), else why the mesh must be rewritten.
std::expected<glm::vec2, RewriteReason> translation_only(const StoredRun* stored, const RunLists& lists, const BatchKey& key,
                                                         uint32_t depth_bits);

// Despawns every slot's entity and empties `entities`, `stored` and `offsets`; meshes, materials,
// tints and the material cache stay.
void retire_batches(BatchPools& pools, engine::Commands& commands);

// The system (per-frame update stage, after UiQuadAppend). Its diagnostic switches come from
// ui_pass_switches().
void rebuild_ui_mesh(engine::ResMut<UiQuads> quads, engine::MessageReader<engine::AssetEvent<engine::Image>> image_events,
                     engine::ResMut<engine::Assets<engine::Mesh>> meshes, engine::ResMut<engine::Assets<UiQuadMaterial>> materials,
                     engine::Commands commands,
                     engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                     engine::Option<engine::Res<UiWhiteTexture>> white, engine::Option<engine::Res<ui_script::UiCostWanted>> cost_wanted,
                     engine::ResMut<UiMeshCost> cost, engine::Local<BatchPools> pools);

}  // namespace quarnel_app::ui_pass
