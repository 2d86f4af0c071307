// A fresh per-user folder for a test that runs the arena plug-in, so that the progress file its
// start-up reads and its game-over writes stays out of the user's own folder. Declare it before the
// app, so the folder outlives it.
#pragma once

#include <cstdlib>

#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app_test {

struct ProgressHome {
    TempDir dir;
    ProgressHome() { ::setenv("QUARNEL_HOME", dir.str().c_str(), 1); }
    ~ProgressHome() { ::unsetenv("QUARNEL_HOME"); }
    ProgressHome(const ProgressHome&) = delete;
    ProgressHome& operator=(const ProgressHome&) = delete;
};

}  // namespace quarnel_app_test
