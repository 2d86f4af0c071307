// The retained static-geometry pass's main-world store: never-moving, opaque or alpha-keyed model
// parts that model assembly hands over instead of spawning them, filed under grid, WMO and prop
// cells that are baked into one mesh each. Also the pass's environment switches and stage timers.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace engine {
class Mesh;
}

namespace quarnel_world::static_gx {

using quarnel_m2::models::types::RenderSubmesh;
using wmo_portal::pick::WorldObject;
using CellKey = std::pair<int32_t, int32_t>;
using TextureId = engine::AssetId<engine::Image>;

struct CellKeyHash {
    size_t operator()(const CellKey& k) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(uint32_t(k.first)) << 32) | uint32_t(k.second));
    }
};

inline constexpr float kGridCell = 133.33333f;
inline constexpr float kNeverFades = 3.4028235e38f;
// Item indices travel in 16 bits of the vertex word, region indices in 16 bits of the prop facts.
inline constexpr size_t kMaxCellItems = 65536;
inline constexpr size_t kMaxRegions = 65536;

// ---- switches (each read once per process) ----
// "0" only when the whole value is that single character; absent, empty or not Unicode is not "0".
bool is_zero(const std::optional<std::string>& value);
bool enabled();             // QUARNEL_STATIC_GX is not "0"
bool wmo_lane_disabled();   // QUARNEL_STATIC_GX_WMO is "0"
bool prop_lane_disabled();  // QUARNEL_STATIC_GX_PROP is "0"
bool fade_lane_disabled();  // QUARNEL_STATIC_GX_FADE is "0"
bool wmo_bias_disabled();   // QUARNEL_WMO_BIAS is "0"
bool gx_perf_enabled();     // QUARNEL_GX_PERF present, any value

// ---- stage timers: flush, cull, publish, prepare, node ----
inline std::array<std::atomic<uint64_t>, 5> GX_PERF{};
inline std::atomic<uint64_t> GX_VRAM{0};

// Nanoseconds, saturated at the largest 64-bit value.
uint64_t saturating_nanos(std::chrono::nanoseconds elapsed);

class GxPerfGuard {
public:
    GxPerfGuard(size_t slot, bool timing);
    ~GxPerfGuard();
    GxPerfGuard(const GxPerfGuard&) = delete;
    GxPerfGuard& operator=(const GxPerfGuard&) = delete;

private:
    size_t slot_;
    std::optional<std::chrono::steady_clock::time_point> start_;
};
GxPerfGuard gx_perf_guard(size_t slot);

// ---- data model ----
struct GxFadeSeed {
    engine::Handle<engine::Mesh> mesh;
    std::optional<engine::Aabb> box;
    model_mat::MaterialHandle resting;
    model_mat::MaterialHandle fade_twin;
    float radius = 0;
    glm::vec3 local_centre{0.0f};
};

struct GxPropCandidate {
    engine::Entity owner;
    std::shared_ptr<const std::vector<uint16_t>> referrers;
    bool interior = false;
    uint16_t probe_slot = 0;
};

struct GxWmoCandidate {
    std::optional<engine::Entity> instance;
    uint16_t group = 0;
    uint16_t batch_order = 0;
    uint8_t section = 255;  // 0 transparent, 1 interior, 2 exterior, 255 none
    std::optional<std::array<uint8_t, 3>> sidn;
    bool interior = false;
    bool window = false;
};

enum class ShadeSel : uint8_t { Lit = 0, Matte = 1, Shaded = 2, Rig = 3 };

struct GxCandidate {
    std::optional<engine::Aabb> part_box;
    std::optional<GxFadeSeed> fade_seed;
    std::optional<GxPropCandidate> prop;
    std::optional<GxWmoCandidate> wmo;
    engine::Transform transform;
    std::optional<engine::Handle<engine::Image>> texture_handle;
    std::shared_ptr<const RenderSubmesh> geometry;
    std::shared_ptr<const WorldObject> world_object;
    CellKey owner{0, 0};
    bool two_sided = false, unlit = false, env_map = false, no_depth_test = false, no_depth_write = false;
    ShadeSel shade = ShadeSel::Lit;
    uint8_t blend = 0;  // 1 = alpha key
    uint8_t fog_mode = 0;  // 4 = unfogged
};

struct GxPropFacts {
    bool interior = false;
    uint16_t probe_slot = 0;
    uint16_t region = 0;
};

struct GxWmoFacts {
    uint16_t group = 0;
    uint16_t batch_order = 0;
    uint8_t batch_class = 0;  // 0 exterior, 1 interior, 2 transparent of an interior group
    std::array<uint8_t, 3> sidn{0, 0, 0};
    bool interior = false;
    bool window = false;
};

struct GxItem {
    std::optional<engine::Aabb> part_box;
    engine::Transform transform;
    std::optional<uint32_t> fader_uid;
    std::optional<engine::Handle<engine::Image>> texture_handle;
    std::optional<TextureId> texture;
    std::shared_ptr<const RenderSubmesh> geometry;
    std::shared_ptr<const WorldObject> world_object;
    CellKey owner{0, 0};
    std::optional<GxPropFacts> prop;
    std::optional<GxWmoFacts> wmo;
    bool cutout = false, two_sided = false, unlit = false, fog_off = false, shade_lit = false, matte = false;
    bool wrap_x = false, wrap_y = false;
};

enum class FadeClass : uint8_t { Steady = 0, Feather = 1, Gone = 2 };
const char* fade_class_name(FadeClass c);

struct GxFaderBatch {
    engine::Handle<engine::Mesh> mesh;
    std::optional<engine::Aabb> box;
    model_mat::MaterialHandle resting;
    model_mat::MaterialHandle fade_twin;
    std::shared_ptr<const RenderSubmesh> geometry;
    uint8_t blend = 0;
};

struct GxFeather {
    std::vector<engine::Entity> exiles;
    bool hidden = false;
};
struct GxSteady {};
struct GxGone {};
using GxFaderState = std::variant<GxSteady, GxFeather, GxGone>;
FadeClass class_of(const GxFaderState& s);

struct GxFader {
    uint32_t uid = 0;
    GxFaderState state = GxSteady{};
    engine::Transform transform;
    CellKey owner{0, 0};
    std::shared_ptr<const WorldObject> world_object;
    std::vector<GxFaderBatch> batches;
    std::vector<uint16_t> item_indices;
    float radius = 0;
    glm::vec3 local_centre{0.0f};
    glm::vec3 centre{0.0f};
    float fade_start = 0, fade_end = 0;
};

// The band over which a doodad of bounding radius r fades out with camera distance.
std::pair<float, float> fade_band(float radius);

struct GxCell {
    std::vector<GxItem> items;
    std::vector<std::shared_ptr<const std::vector<uint16_t>>> referrer_sets;
    // Region indices by a hash of the set's content, so filing a prop does not scan every set.
    std::unordered_multimap<uint64_t, uint16_t> referrer_index;
    std::unordered_map<uint32_t, GxFader> faders;
    float fade_start_min = 0, fade_end_max = 0;
    std::optional<glm::vec4> fader_box;  // min x, min z, max x, max z
    uint32_t last_change = 0, dirty_since = 0;
    bool dirty = false, reevaluate = false;
    uint8_t last_class = 2;
};

struct GxItemDraw {
    std::optional<uint16_t> group;
    std::optional<TextureId> texture;
    uint32_t index_start = 0, index_end = 0, vertex_start = 0, vertex_end = 0;
    uint16_t batch_order = 0, probe_slot = 0;
    uint8_t cutout = 0, two_sided = 0;
    std::array<uint8_t, 3> sidn{0, 0, 0};
    bool operator==(const GxItemDraw&) const = default;
};

struct GxCellDraw {
    engine::Aabb bounds;
    std::vector<GxItemDraw> items;
    std::vector<uint64_t> item_mask;
    std::vector<std::pair<uint16_t, engine::Aabb>> groups;
    std::vector<std::shared_ptr<const std::vector<uint16_t>>> referrer_sets;
    // The cell's merged mesh, made for the render world only: once extracted, the main world's
    // asset keeps no vertices or indices. Empty when the cell has no vertices or there is no mesh
    // store.
    engine::Handle<engine::Mesh> mesh;
    glm::vec3 origin{0.0f};
    uint32_t mask_version = 0;
};
using SharedDraw = std::shared_ptr<GxCellDraw>;

struct GxGridVis {
    CellKey key;
    bool operator==(const GxGridVis&) const = default;
};
struct GxPropVis {
    engine::Entity owner;
    std::vector<uint8_t> visible_groups;
    std::vector<uint8_t> interior_fog;
    bool operator==(const GxPropVis&) const = default;
};
using GxDoodadVis = std::variant<GxGridVis, GxPropVis>;

struct GxSel {
    std::vector<uint8_t> visible_groups;
    std::vector<uint8_t> interior_fog;
    bool operator==(const GxSel&) const = default;
};

// The lane switches divert consults (the process switches by default).
struct GxLanes {
    bool wmo_off = false, prop_off = false, wmo_bias_off = false, alphatest_off = false;
    static GxLanes from_env();
};

struct DrawCensus {
    size_t cells = 0, wmo_cells = 0, wmo_groups = 0;
};

using GridDraws = std::unordered_map<CellKey, SharedDraw, CellKeyHash>;
using EntityDraws = std::unordered_map<engine::Entity, SharedDraw>;

struct StaticGx {
    std::vector<GxDoodadVis> doodad_vis;
    std::vector<std::pair<engine::Entity, GxSel>> wmo_sels;
    GridDraws grid_draws;
    EntityDraws wmo_draws;
    EntityDraws prop_draws;
    std::vector<engine::Entity> despawn;
    std::unordered_map<CellKey, GxCell, CellKeyHash> cells;
    std::unordered_map<engine::Entity, GxCell> wmo_cells;
    std::unordered_map<engine::Entity, GxCell> prop_cells;
    uint32_t frame = 0;
    std::array<uint32_t, 5> declines{};  // env-map, depth-flag, shade-family, prop-fader, prop-no-instance
    std::array<uint32_t, 5> census_logged{};
    std::array<uint32_t, 5> census_seen{};
    uint32_t census_changed_at = 0;
    uint32_t census_logged_at = 0;
    uint32_t accepted = 0;
    std::array<uint32_t, 3> fade_events{};  // exile, steady, gone
    bool flush_all = false;
    GxLanes lanes = GxLanes::from_env();

    // Takes the part (true) or declines it (false, the caller keeps it as an entity).
    bool divert(GxCandidate candidate);
    void release_owner(int32_t tile_x, int32_t tile_y);
    void clear();
    size_t undrawn_regions() const;
    DrawCensus draw_census() const;
};

// The grid cell of an engine-space translation (saturating; NaN gives 0).
CellKey grid_key(glm::vec3 translation);

}  // namespace quarnel_world::static_gx
