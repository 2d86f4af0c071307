// The one facade through which the game asks about a place: terrain height and area, ground kind,
// the room a subject is in, whether a point is indoors, and the liquid at a point (kind and
// surface, water alone, the nearest liquid per sound class, and the text of the /liquid
// instrument). It only reads.
//
// The liquids are the liquid module's surfaces: their records (WaterChunkInfo) and the water index
// that terrain tiles and placed buildings fill as they spawn them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/liquid.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_formats::wmo_area {
class WmoAreaCatalog;
struct WmoArea;
}

namespace quarnel_world::terrain {

using quarnel_formats::liquid::LiquidKind;
inline constexpr uint8_t kNoLiquid = 255;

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

// The liquid module's claim for a room claim: a room's group liquid (when it names a kind) is its
// flood, an unsettled unit may be anywhere.
liquid::LiquidClaim liquid_claim(const RoomClaim& claim);

class WorldPoint {
public:
    explicit WorldPoint(const engine::World& w) : w_(&w) {}

    std::vector<std::pair<engine::Entity, const liquid::WaterChunkInfo*>> over(float x, float y) const;
    RoomClaim claim(const RoomSubject& s) const;
    bool room_settled(const RoomSubject& s) const { return claim(s).kind != RoomClaim::Kind::Unsettled; }
    std::optional<uint16_t> room_group(const RoomSubject& s) const;
    // Engine points.
    // Whether the point lies inside a placed building's interior (its floors scanned around it).
    bool indoors_at(glm::vec3 p) const;
    std::optional<float> terrain_height_under(glm::vec3 p) const;
    std::optional<uint32_t> area_id_under(glm::vec3 p) const;
    // The ground kind under the point: for a unit in a room, its room's floor material's ground
    // type; otherwise the terrain's ground effect through the catalog's mapping.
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
