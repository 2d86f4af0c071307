// The shared state of terrain streaming: the view focus, the streamer's tile map, the placements the
// tiles list, the cumulative stream counters, the load progress, the shown map and the seams that
// tests replace (the asset access of the pass and its monotonic clock).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_assets/spatial_cache.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/placements/prop_light.hpp"

namespace quarnel_assets::adt {
struct AdtTile;
}
namespace quarnel_assets::wdt {
struct WdtIndex;
}
namespace quarnel_assets::materials {
struct TerrainExtension;
}
namespace quarnel_formats::maps {
class MapCatalog;
}
namespace engine {
template <class E>
struct ExtendedMaterial;
}

namespace quarnel_world::terrain {

using TileKey = std::pair<int32_t, int32_t>;
using AdtHandle = engine::Handle<quarnel_assets::adt::AdtTile>;
using WdtHandle = engine::Handle<quarnel_assets::wdt::WdtIndex>;
using TerrainMaterial = engine::ExtendedMaterial<quarnel_assets::materials::TerrainExtension>;

// The unique id of the one WMO of a map without tiles.
inline constexpr uint32_t kGlobalWmoUid = 0xFFFFFFFFu;
// Where streaming looks when there is neither a player nor exactly one world camera.
inline constexpr glm::vec3 kFallbackFocus{-8949.95f, -132.49f, 0.0f};

// Written once a frame by the player module; served-game coordinates.
struct ViewFocus {
    std::optional<glm::vec3> player;
    std::optional<std::pair<uint32_t, glm::vec3>> roster;
    bool follow_player = false;
    bool settled = false;
};

struct TileState {
    std::vector<uint32_t> uids;
    std::vector<engine::Entity> liquids, clutter, welds, merged;
    AdtHandle adt;
    std::optional<engine::Handle<TerrainMaterial>> material;
    std::optional<engine::Entity> root;
    uint32_t next_cell = 0;
    std::optional<engine::Entity> wall;
    bool furnished = false;
    // Its ADT failed to load: it stands for an empty tile that is done, so nothing waits for it.
    bool failed = false;
};

struct TerrainStreamer {
    std::optional<std::string> map_dir;
    std::optional<WdtHandle> wdt;
    std::map<TileKey, TileState> tiles;  // ordered: every walk of it is deterministic
    TileKey focus_tile{0, 0};
    std::optional<std::pair<int32_t, int32_t>> window;  // (view_chunks, radius)
    std::optional<TileKey> off_grid_tile;
    bool wdt_missing = false;
    bool wmo_world = false;
    bool focus_was_settled = false;
    bool settled = false;

    // (furnished tiles, entries)
    std::pair<std::size_t, std::size_t> residency() const;
    bool resident(int32_t x, int32_t y) const;
};

enum class ModelKind : uint8_t { M2, Wmo };

struct PlacementTransform {
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
};

// One prop of a spawned WMO's doodad sets.
struct PlacementProp {
    placements::PropLight light;                        // sky-lit when the WMO records none
    std::shared_ptr<const std::vector<uint16_t>> groups;  // the groups that reference it (never null)
    PlacementTransform transform;
    std::string url;
    engine::UntypedHandle model;  // requested when the WMO spawns
    bool done = false;
};

// One doodad or WMO placed by the resident tiles. The spawner fills entities and props.
struct Placement {
    ModelKind kind = ModelKind::M2;
    std::string url;
    engine::UntypedHandle model;
    PlacementTransform transform;
    std::vector<engine::Entity> entities;
    std::vector<PlacementProp> props;
    // The WMO's portal-instance entity; none for doodads and WMOs without one.
    std::optional<engine::Entity> portal;
    TileKey owner{0, 0};
    uint32_t refs = 1;
    uint16_t doodad_set = 0;
    uint16_t name_set = 0;
    bool done = false;
    // Its model failed to load: done without entities, so the load progress does not wait for it.
    bool retired = false;

    bool ready() const;  // done (or retired) with every prop done
};

struct Placements {
    std::map<uint32_t, Placement> by_uid;  // ordered for deterministic walks
    // The placed models' material cache; its entries are the spawner's (kept type-free here).
    quarnel_assets::spatial_cache::SpatialCache<std::string, std::shared_ptr<void>> materials;
    uint64_t pending = 0;

    std::vector<engine::Entity> owned() const;
};

struct StreamActivity {
    uint32_t tiles_dropped = 0, placements_released = 0, entities_despawned = 0, tiles_requested = 0, tiles_built = 0,
             cells_built = 0, forms_built = 0, placements_spawned = 0, colliders_attached = 0;
    float stream_ms = 0, furnish_ms = 0, forms_ms = 0, spawn_ms = 0, collider_ms = 0;
    // The slowest full pass of stream_terrain so far (ms).
    float worst_stream_ms = 0;
};

// Put in at start-up when no world data can be read (no game installation, or archives that do not
// open): no ground will ever load, so nothing should wait on it.
struct NoWorldData {};

struct WorldLoadProgress {
    uint64_t done = 0, total = 0, colliders_pending = 0, merges_pending = 0, placements_pending = 0, undrawn_regions = 0;
    std::optional<TileKey> focus_tile;
    bool focus_ready = false, near_ready = false, complete = false;

    float fraction() const;
    bool operator==(const WorldLoadProgress&) const = default;
};

// The map the world shows (a Map.dbc id).
struct CurrentMap {
    uint32_t id = 0;
};
// Written when the shown map's id changed since the last frame.
struct MapChange {};

struct MapCatalogRes {
    std::shared_ptr<const quarnel_formats::maps::MapCatalog> catalog;
};

// The world's render configuration: the most tiles dropped in one pass (0: no limit).
struct RenderConfig {
    uint64_t tile_drop_budget = 1;
};

// The shared light buffer every world material binds. Headless runs (no render device) hold the
// resource without a GPU buffer, so the world streams as it would on screen.
// The materials' shared light buffer (none without a device), made by the lighting.
using SharedLight = lighting::global_light::SharedLight;

// The monotonic clock of the stream budgets; tests inject one.
struct StreamClock {
    std::function<std::chrono::nanoseconds()> now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
};

// How the pass reaches the asset server; tests script it.
class StreamIo {
public:
    virtual ~StreamIo() = default;
    virtual WdtHandle load_wdt(const std::string& url) = 0;
    virtual AdtHandle load_adt(const std::string& url) = 0;
    virtual engine::UntypedHandle load_model(ModelKind kind, const std::string& url) = 0;
    virtual engine::LoadState state(engine::UntypedAssetId id) const = 0;
    virtual std::string error(engine::UntypedAssetId) const { return {}; }
};
struct StreamIoRes {
    std::shared_ptr<StreamIo> io;
};
// The world's asset server behind the pass (looked up on every call).
std::shared_ptr<StreamIo> server_io(engine::World& world);

// The AreaTable id where the player stands; none, or a non-zero id.
struct CurrentArea {
    std::optional<uint32_t> id;
};

}  // namespace quarnel_world::terrain
