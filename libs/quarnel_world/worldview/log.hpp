// The log target of the world viewer.
#pragma once

#include "engine/core/log.hpp"

namespace quarnel_world::worldview {

inline constexpr engine::log::Target kTarget{"quarnel_world::worldview"};

}  // namespace quarnel_world::worldview
