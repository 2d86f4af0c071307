// A 3-vector as log lines write it, plain ("[1, 0.5, 0]") and in its debug form
// ("Vec3(1.0, 0.5, 0.0)"), and a list of floats in its debug form; the writers are the shared ones.
#pragma once

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "quarnel_bytes/vec_text.hpp"

namespace quarnel_app {

using quarnel_bytes::floats_debug;
using quarnel_bytes::vec_debug;
using quarnel_bytes::vec_plain;

}  // namespace quarnel_app
