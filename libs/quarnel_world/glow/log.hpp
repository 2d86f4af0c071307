// The log target of the glow pass and its controls.
#pragma once

#include "engine/core/log.hpp"

namespace quarnel_world::ffx_glow {

inline constexpr engine::log::Target kTarget{"quarnel_world::ffx_glow"};

}  // namespace quarnel_world::ffx_glow
