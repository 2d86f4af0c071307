// The full-window black cover that fades the picture out and back in. A writer sets the phase and
// the time a whole fade takes; the cover follows every frame after the update.
#pragma once

#include <cstdint>

namespace quarnel_app::screen_fade {

enum class Phase : uint8_t { Clear = 0, Out = 1, Black = 2, In = 3 };

struct ScreenFade {
    float alpha = 0;    // 0 clear … 1 black
    float seconds = 0;  // a whole fade; 0 or less completes it in the next frame
    Phase phase = Phase::Clear;
};

// Marks the one cover node.
struct FadeCover {};

}  // namespace quarnel_app::screen_fade
