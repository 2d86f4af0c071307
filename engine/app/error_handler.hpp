// The app's error handlers: told when a system, condition, command or observer fails (a missing
// parameter included). Fatal logs the error and ends the app with status 1; warn only logs it.
#pragma once

#include <stdexcept>

#include "engine/ecs/world.hpp"

namespace engine {

// Thrown by the fatal handler; App::run catches it and returns 1.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ErrorHandler fatal_handler();
ErrorHandler warn_handler();

}  // namespace engine
