// Video and world-detail functions: the resolution, multisample and capability snapshots the game
// side publishes, and the verbs that write the video cvars and ask for a graphics restart. The
// globals are set by cvars::install (script/cvars/cvars.hpp); the state lives in cvars::CvarState.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/cvars/state.hpp"

namespace quarnel_ui::script::video {

// (width x height, width, height): the order of the resolution list.
struct ResolutionKey {
    uint64_t pixels = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    auto operator<=>(const ResolutionKey&) const = default;
};
ResolutionKey sort_key(const cvars::ScreenResolution& r);

}  // namespace quarnel_ui::script::video
