// The minimap's view radius by zoom level; outdoors from the zoom table the arena's minimap shares.
#include <algorithm>
#include <array>

#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/interface/minimap/zoom.hpp"

namespace quarnel_app::minimap {

namespace {
constexpr std::array<float, 6> kIndoorRadius{150.0f, 120.0f, 90.0f, 60.0f, 40.0f, 25.0f};
}

float view_radius_yd(uint8_t outdoor_zoom, uint8_t indoor_zoom, bool inside) {
    if (inside) return kIndoorRadius[std::min<size_t>(indoor_zoom, 5)];
    return outdoor_radius_yd(outdoor_zoom);
}

}  // namespace quarnel_app::minimap
