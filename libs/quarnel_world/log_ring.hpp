// The recent log lines kept in memory (at most 200, oldest first), read by crash reports.
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace quarnel_world::log_ring {

inline std::vector<std::string> recent() { return engine::log::recent(); }

}  // namespace quarnel_world::log_ring
