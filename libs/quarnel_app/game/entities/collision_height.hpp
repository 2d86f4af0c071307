// A unit's height in yards: the collision height of its display's model, scaled by the unit's
// scale, computed once when the unit first exists. The swim test, the unit publication and the
// player's mover read it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_formats::creatures {
class CreatureCatalog;
}

namespace quarnel_app::entities::collision_height {

inline constexpr float kDefaultHeight = 2.0277777f;  // 73/36 yd

struct CollisionHeight {
    float yards = kDefaultHeight;
    bool operator==(const CollisionHeight&) const = default;
};

// The native display (before any morph) when the fields carry one above 0, else the fallback. The
// field is read as a signed number, as the display swap reads the display fields: 0x80000001 and up
// are no display.
std::optional<uint32_t> prism_display_id(const quarnel_protocol::messages::update_object::fields::ObjectFields* fields,
                                         std::optional<uint32_t> fallback);

// Always finite and positive: catalog heights and scales that are not finite are ignored.
float collision_height_for(const quarnel_formats::creatures::CreatureCatalog* catalog, std::optional<uint32_t> display,
                           float scale);

void stamp_collision_heights(engine::World& world);

}  // namespace quarnel_app::entities::collision_height
