// The log target of the dressing systems, and their stop on a broken invariant.
#pragma once

#include "engine/core/log.hpp"

namespace quarnel_app::dressing {

inline constexpr engine::log::Target kLog{"quarnel_app::dressing"};

// Logs the invariant a caller found broken and aborts.
[[noreturn]] void broken(const char* invariant);

}  // namespace quarnel_app::dressing
