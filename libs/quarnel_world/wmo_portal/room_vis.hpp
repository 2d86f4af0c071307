// Whether a room counts as visible this frame: flooded itself, or next to a flooded group through
// one of its portals. Anything not yet known (no room, no instance, model loading) counts as seen.
#pragma once

#include <functional>
#include <optional>

#include "engine/ecs/world.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal::room_vis {

bool room_pvs_visible(const std::optional<WmoRoom>& room, const engine::World& instances,
                      const engine::Assets<WmoModel>* models);
// The same with the placements looked up by the caller (a system's query).
using InstanceOf = std::function<const WmoPortalInstance*(engine::Entity)>;
bool room_pvs_visible(const std::optional<WmoRoom>& room, const InstanceOf& instances,
                      const engine::Assets<WmoModel>* models);

}  // namespace quarnel_world::wmo_portal::room_vis
