// The missing-resource trace's channel. A lookup that misses tests it in line before anything else:
// many resources are absent by design and asked for every frame (the terrain before a map, the
// loading cover outside a load), and while the switch is off a miss should cost what a hit does.
#pragma once

#include "engine/core/switches.hpp"
#include "engine/core/trace.hpp"

namespace engine {

inline constexpr TraceChannel kMissingResourceTrace{switches::missing_resource_trace, TraceChannel::Test::Set};

}  // namespace engine
