// Stand-in for the ping's click seating until it is built: clicks are dropped.
#include "quarnel_app/minimap/ping.hpp"

namespace quarnel_app::minimap::ping {

void seat_click(const BlipView&, MinimapPing&, std::optional<glm::vec2>) {}

}  // namespace quarnel_app::minimap::ping
