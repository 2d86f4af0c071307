// The one facade through which the game asks about a place: terrain height and area, ground kind,
// the room a subject is in, and the liquid at a point (kind and surface, water alone, the nearest
// liquid per sound class, and the text of the /liquid instrument). It only reads.
//
// Liquid records are kept here on liquid entities (LiquidRecord) with their spatial index
// (LiquidCells); terrain streaming spawns one per wet chunk liquid of a resident tile.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/liquid.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_formats::wmo_area {
class WmoAreaCatalog;
struct WmoArea;
}

namespace quarnel_world::terrain {

using quarnel_formats::liquid::LiquidKind;
inline constexpr uint8_t kNoLiquid = 255;
inline constexpr float kLiquidCell = 33.333332f;

// A liquid's vertex grid in the served game's frame: heights at width × height vertices and the
// wet flags of its cells.
struct LiquidGrid {
    uint32_t width = 0, height = 0;
    std::vector<glm::vec3> vertices;  // row-major
    std::vector<uint8_t> wet;         // (width - 1) × (height - 1)

    struct WetCell {
        uint32_t row = 0, col = 0;
        float fr = 0, fc = 0;  // offsets inside the cell, 0..1
    };
    static LiquidGrid from_mesh(const quarnel_formats::liquid::LiquidMesh& mesh);
    std::optional<WetCell> wet_cell_at(float x, float y) const;
    std::optional<float> z_at(const WetCell& c) const;
    // Lowest and highest surface over the wet cells; none without a wet cell.
    std::optional<std::pair<float, float>> wet_z_range() const;
};

struct LiquidRecord {
    struct Pool {
        std::optional<engine::Entity> owner;
        uint16_t group = 0;
        float floor = 0;
    };
    struct Chunk {};
    std::variant<Pool, Chunk> source = Chunk{};
    LiquidGrid grid;
    float max_z = -std::numeric_limits<float>::infinity();
    // Over the wet cells; a record without one keeps min above max.
    float min_x = std::numeric_limits<float>::infinity(), max_x = -std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity(), max_y = -std::numeric_limits<float>::infinity();
    LiquidKind kind = LiquidKind::Still;

    static LiquidRecord terrain(const quarnel_formats::liquid::LiquidMesh& mesh);
    bool has_wet_cells() const { return min_x <= max_x && min_y <= max_y; }
    std::optional<float> surface_z_at(float x, float y) const;
};

struct LiquidSound {
    uint8_t sound_class = 0;
};

// Liquid entities per 33.333332-yd cell of game (x, y), in registration order.
struct LiquidCells {
    std::map<std::pair<int32_t, int32_t>, std::vector<engine::Entity>> cells;
    void add(engine::Entity e, const LiquidRecord& r);
    void forget(engine::Entity e);
    const std::vector<engine::Entity>* over(float x, float y) const;
};
// Spawns the record entity of each wet liquid of the chunks and indexes it.
std::vector<engine::Entity> spawn_terrain_liquids(engine::World& w,
                                                  const std::vector<quarnel_formats::liquid::LiquidMesh>& liquids);
void forget_liquid(engine::World& w, engine::Entity e);

struct RoomSubject {
    enum class Kind : uint8_t { Player, Camera, Unit } kind = Kind::Player;
    engine::Entity unit;
    static RoomSubject player() { return {}; }
    static RoomSubject camera() { return {Kind::Camera, {}}; }
    static RoomSubject of(engine::Entity e) { return {Kind::Unit, e}; }
};

struct RoomClaim {
    enum class Kind : uint8_t { Outdoors, InRoom, Unsettled } kind = Kind::Outdoors;
    wmo_portal::WmoRoom room;
    uint8_t group_liquid = kNoLiquid;
};

struct NearestLiquid {
    float distance_sq = 0;
    float x = 0, y = 0, z = 0;
    uint8_t sound_class = 0;
};

struct AreaInteriorRows;

// Whether a record counts for a subject with this claim at height z.
bool accepts(const LiquidRecord& r, const RoomClaim& claim, float z);
std::string_view liquid_name(LiquidKind k);

class WorldPoint {
public:
    explicit WorldPoint(const engine::World& w) : w_(&w) {}

    std::vector<std::pair<engine::Entity, const LiquidRecord*>> over(float x, float y) const;
    RoomClaim claim(const RoomSubject& s) const;
    bool room_settled(const RoomSubject& s) const { return claim(s).kind != RoomClaim::Kind::Unsettled; }
    std::optional<uint16_t> room_group(const RoomSubject& s) const;
    // Engine points.
    std::optional<float> terrain_height_under(glm::vec3 p) const;
    std::optional<uint32_t> area_id_under(glm::vec3 p) const;
    // The terrain type of the ground effect under the point, through the catalog's mapping.
    std::optional<uint32_t> terrain_type(const std::function<std::optional<uint32_t>(uint32_t)>& terrain_of,
                                         const RoomSubject& s, glm::vec3 p) const;
    // Game points.
    std::pair<uint8_t, float> liquid_at(const RoomSubject& s, glm::vec3 p) const;
    std::optional<float> water_surface_at(const RoomSubject& s, glm::vec3 p) const;
    std::array<std::optional<NearestLiquid>, 4> nearest_liquid_per_class(glm::vec3 p, float radius) const;
    std::vector<std::string> describe_liquid_at(const RoomSubject& s, glm::vec3 p) const;
    std::optional<quarnel_formats::wmo_area::WmoArea> interior_row() const;
    // The player's interior with its group row and the WMO's default row, each possibly none.
    std::optional<AreaInteriorRows> area_interior_rows() const;

private:
    std::optional<std::pair<uint8_t, float>> sample(const RoomSubject& s, glm::vec3 p, bool water_only) const;
    const engine::World* w_;
};

struct AreaInteriorRows {
    std::shared_ptr<const quarnel_formats::wmo_area::WmoArea> group_row;
    wmo_portal::interior::WmoInteriorKeys key{};
    std::shared_ptr<const quarnel_formats::wmo_area::WmoArea> default_row;
};

// Inserts, each only when missing, what WorldPoint reads.
void init_world_point_resources(engine::World& w);

}  // namespace quarnel_world::terrain
