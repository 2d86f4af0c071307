// The marker of a capture run: while this resource exists the player's control loop and the server
// ride do not run, so a capture sees the world exactly as its script placed it.
#pragma once

namespace quarnel_app {

struct CaptureMode {};

}  // namespace quarnel_app
