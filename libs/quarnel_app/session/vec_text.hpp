// A 3-vector as log lines write it: its plain form "[x, y, z]" and its debug form "Vec3(x, y, z)",
// each component as the shortest decimal that reads back to the same value.
#pragma once

#include <string>

#include <fmt/format.h>
#include <glm/vec3.hpp>

namespace quarnel_app {

inline std::string vec_plain(glm::vec3 v) { return fmt::format("[{}, {}, {}]", v.x, v.y, v.z); }
inline std::string vec_debug(glm::vec3 v) { return fmt::format("Vec3({}, {}, {})", v.x, v.y, v.z); }

}  // namespace quarnel_app
