// The minimap ping: the last ping of the player's group, and the seating of the player's own click
// on the minimap as a world position.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "quarnel_app/minimap/types.hpp"

namespace quarnel_app::minimap::ping {

// The one ping shown (resource); a new ping replaces the old one.
struct MinimapPing {
    bool held = false;       // a ping has been set since start
    glm::vec2 pos{0.0f};     // served axes: x north, y west
    uint64_t sender = 0;     // 0 for the player's own click
    bool fresh = false;      // set by a new ping, cleared once handed on
};

// Seats the interface's click (offset from the minimap's centre in interface units, x right, y up)
// as the player's own ping at the clicked world position; a click with a non-positive interface
// scale or at or beyond the view radius is dropped.
void seat_click(const BlipView& view, MinimapPing& ping, std::optional<glm::vec2> request);

}  // namespace quarnel_app::minimap::ping
