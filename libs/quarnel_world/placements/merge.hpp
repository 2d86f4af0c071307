// The static merge: never-moving opaque parts of many placements folded into merged meshes
// ("blobs"), one per cell of 133.33333 yards of one tile and material, or per WMO placement, group
// list, probe-slot presence and material for props. Assembly offers parts with `divert`; `flush`
// spawns a blob once its accumulator is large or has stopped growing, and later reconsolidates the
// small blobs of a cell. The store is pure: owners and spawning come in as callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/model/merged.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace engine {
class World;
}

namespace quarnel_world::placements {

using TileKey = std::pair<int32_t, int32_t>;
using GroupList = std::shared_ptr<const std::vector<uint16_t>>;
using SharedObject = std::shared_ptr<const wmo_portal::pick::WorldObject>;
using quarnel_assets::model::MergedPart;

inline constexpr float kMergeCell = 133.33333f;
inline constexpr uint64_t kBlobVertexCap = 65535;     // an accumulator above it flushes at once
inline constexpr uint64_t kRegroupVertexCap = 65536;  // reconsolidated blobs stay within it
inline constexpr uint32_t kRegroupQuiet = 180, kRetireFrames = 10;

// QUARNEL_STATIC_MERGE not exactly "0"; QUARNEL_MERGE_FADERS present. Read once.
bool merge_enabled();
bool merge_faders_enabled();

// What a placement passes with each of its parts.
struct MergeSite {
    enum class Kind : uint8_t { Tile = 0, Wmo = 1, Prop = 2, None = 255 };
    Kind kind = Kind::None;
    TileKey tile{0, 0};                   // Tile
    bool portals = false;                 // Wmo
    uint32_t uid = 0;                     // Wmo, Prop: the WMO placement
    std::vector<uint16_t> part_groups;    // Wmo: one group number per part
    std::optional<uint16_t> slot;         // Prop: its probe slot
    GroupList groups;                     // Prop: the groups that list it

    static MergeSite tile_site(TileKey t) {
        MergeSite s;
        s.kind = Kind::Tile;
        s.tile = t;
        return s;
    }
    std::optional<uint64_t> census_key(size_t part, model_mat::MaterialId material, const engine::Transform& at) const;
};

// (⌊x / 133.33333⌋, ⌊z / 133.33333⌋) of a translation, saturating, NaN as 0.
std::pair<int32_t, int32_t> merge_cell(glm::vec3 translation);

struct MergeAcc {
    std::vector<MergedPart> parts;
    std::vector<SharedObject> objects;
    std::vector<glm::vec4> spheres;
    std::vector<uint32_t> slots;
    uint64_t vertex_count = 0;
    uint32_t stamp = 0;
    uint8_t wmo = 0, blend = 0;
    model_mat::MaterialHandle material;
};

struct SettledBlob {
    std::vector<MergedPart> parts;
    std::vector<SharedObject> objects;
    std::vector<glm::vec4> spheres;
    engine::Entity entity;
    uint64_t vertex_count = 0;
};
struct SettledCell {
    std::vector<SettledBlob> blobs;
    uint32_t stamp = 0;
    bool dirty = false;
    uint8_t wmo = 0, blend = 0;
    model_mat::MaterialHandle material;
};

// What one blob is made of, lent to the spawner.
struct BlobView {
    std::span<const MergedPart> parts;
    std::span<const SharedObject> objects;
    std::span<const glm::vec4> spheres;
    std::optional<std::span<const uint32_t>> slots;
    uint8_t wmo = 0, blend = 0;
    const model_mat::MaterialHandle* material = nullptr;
    std::optional<std::pair<engine::Entity, GroupList>> group_vis;
    bool exterior = false;
};

// Consecutive groups of blobs whose vertex totals stay within kRegroupVertexCap (a blob larger
// than the cap stands alone).
std::vector<std::vector<size_t>> regroup(std::span<const uint64_t> vertex_counts);

struct StaticMerge {
    using CellKey = std::tuple<TileKey, std::pair<int32_t, int32_t>, model_mat::MaterialId>;
    // The probe-slot presence keeps props with and without slots apart: a blob carries one slot
    // per vertex or none, so a mixed accumulator could not be built.
    using GroupKey = std::tuple<uint32_t, std::vector<uint16_t>, bool, model_mat::MaterialId>;

    struct Retired {
        engine::Entity entity;
        TileKey tile;
        uint32_t stamp = 0;
    };
    std::vector<Retired> retired;
    std::map<CellKey, MergeAcc> cells;
    std::map<GroupKey, MergeAcc> groups;
    std::map<CellKey, SettledCell> settled;
    std::unordered_set<const void*> seen;
    uint64_t blobs = 0, batches = 0, baked = 0, shared = 0;
    uint32_t counter = 0;
    bool reported = false;

    bool divert(const MergeSite& site, size_t part, const model_mat::MaterialHandle& material,
                const std::shared_ptr<const quarnel_m2::models::types::RenderSubmesh>& submesh,
                const engine::Transform& at, glm::vec4 sphere, uint8_t blend, uint8_t wmo, const SharedObject& object);
    void clear();

    // Where flushed blobs go and who still owns them.
    struct Hooks {
        std::function<bool(TileKey)> tile_resident;
        // None: the placement is gone; else its portal instance (or none).
        std::function<std::optional<std::optional<engine::Entity>>(uint32_t)> placement;
        std::function<std::optional<engine::Entity>(const BlobView&)> spawn;
        std::function<void(TileKey, engine::Entity)> to_tile;
        std::function<void(uint32_t, engine::Entity)> to_placement;
        // A replaced blob's time is up: drop it from the tile's list and despawn it.
        std::function<void(TileKey, engine::Entity)> retire;
    };
    struct FlushReport {
        uint32_t blobs = 0, cells_regrouped = 0, fragments = 0, regrouped_blobs = 0;
        size_t pending = 0;  // accumulators left
        std::optional<std::string> summary;
    };
    FlushReport flush(bool settled, const Hooks& hooks);
};

// The Stream-chain system over the world's StaticMerge.
void flush_static_merge(engine::World& w);
// Builds the blob mesh and queues its entity; none when the merged mesh is refused.
std::optional<engine::Entity> spawn_blob(engine::World& w, const BlobView& view);

}  // namespace quarnel_world::placements
