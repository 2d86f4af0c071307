// The application library's entry points: `run_skarrow` starts the arena mode (the executable's
// own entry), `run` the online client at the login screen.
#pragma once

namespace quarnel_app {

// Starts the online client; returns the process exit status of the main loop.
int run();
// Starts the arena mode; returns the process exit status of the main loop.
int run_skarrow();

}  // namespace quarnel_app
