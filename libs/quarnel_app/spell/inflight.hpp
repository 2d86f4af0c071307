// The player's casts in flight, as far as the movement code reaches them: the flag the control loop
// raises in the frame the player starts to move, taken by the moved-cancel of casts that forbid it.
#pragma once

namespace quarnel_app::spell::inflight {

struct LocalMoveStart {
    bool raised = false;
};

}  // namespace quarnel_app::spell::inflight
