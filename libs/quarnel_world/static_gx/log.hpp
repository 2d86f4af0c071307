// The log target of the static geometry batches.
#pragma once

#include "engine/core/log.hpp"

namespace quarnel_world::static_gx {

inline constexpr engine::log::Target kLog{"quarnel_world::static_gx"};

}  // namespace quarnel_world::static_gx
