// Bowstrings: the string of a held bow as two dark segments between the bow's string ends, pulled
// to the wielder's attachment point 35 while a shot is nocked. This is the geometry; the strip is
// drawn through the engine's immediate line drawing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::bowstring {

inline constexpr uint16_t kNockPoint = 35;
inline constexpr glm::vec3 kStringSrgb{0.12f, 0.10f, 0.08f};

// The string's colour as linear RGBA, for the line drawing.
glm::vec4 string_colour();

// Top end, middle and bottom end of a visible bow's string in the world; none for a bow that is
// hidden or has no Bowstring. Ends follow the bow's pose when it has one, else its transform; the
// middle is the wielder's nock point while it holds NockLatch, else the ends' midpoint.
std::optional<std::array<glm::vec3, 3>> string_points(const engine::World& w, engine::Entity bow);

}  // namespace quarnel_app::bowstring
