// The camera's interior fog: fog 0 of the building as the base, blended toward every nearby fog
// sphere the camera's group names (full weight inside the inner radius, none at the outer), the
// nearest applied last.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal::fog {

std::optional<WmoFogTarget> select_wmo_fog(std::span<const quarnel_formats::models::wmo::root::WmoFog> fogs,
                                           const std::array<uint8_t, 4>& fog_indices, glm::vec3 eye);

}  // namespace quarnel_world::wmo_portal::fog
