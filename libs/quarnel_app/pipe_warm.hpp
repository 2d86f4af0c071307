// The render pipeline warm-up as far as its neighbours see it: the pass's record, whose `released`
// says the pass no longer holds the loading cover. The pass itself comes with its own plug-in.
#pragma once

namespace quarnel_app::pipe_warm {

struct WarmPass {
    // Finished, timed out, skipped, or the cover is down: the loading cover may drop.
    bool released = false;
};

}  // namespace quarnel_app::pipe_warm
