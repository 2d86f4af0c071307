// A 3-vector as log lines write it: its plain form "[x, y, z]", each component in the display form
// ("[1, 0.5, 0]"), and its debug form "Vec3(x, y, z)", each component in the debug form, a whole
// number keeping its ".0" ("Vec3(1.0, 0.5, 0.0)"); a list of floats in its debug form "[1.0, 0.5]".
#pragma once

#include <span>
#include <string>

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_bytes/debug_form.hpp"

namespace quarnel_app {

inline std::string vec_plain(glm::vec3 v) {
    using quarnel_bytes::display_float;
    return fmt::format("[{}, {}, {}]", display_float(v.x), display_float(v.y), display_float(v.z));
}
inline std::string vec_debug(glm::vec3 v) {
    using quarnel_bytes::debug_float;
    return fmt::format("Vec3({}, {}, {})", debug_float(v.x), debug_float(v.y), debug_float(v.z));
}

inline std::string floats_debug(std::span<const float> v) {
    std::string out;
    quarnel_bytes::debug_form::list(out, v, [](std::string& o, float f) { o += quarnel_bytes::debug_float(f); });
    return out;
}

}  // namespace quarnel_app
