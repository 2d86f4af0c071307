// Holds the viewer's frame clock at its start until the world around the camera has been loaded for
// ten frames in a row: a screenshot at its time on the clock then shows the same loaded world, with
// everything that moves on the clock at the same step, however fast this machine streamed.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}

namespace worldview_harness {

inline constexpr uint32_t kLoadedFrames = 10;

struct ClockHold {
    uint32_t loaded_frames = 0;  // in a row
    bool held = true;
};

// One frame's count: a frame with the world not loaded starts the count again; the hold ends, for
// good, at kLoadedFrames. Whether the clock is still held.
bool count_loaded_frame(ClockHold& hold, bool loaded);

// Pauses the virtual clock now and releases it once the world has been loaded long enough.
void hold_clock_plugin(engine::App& app);

}  // namespace worldview_harness
