// The program's own fatal errors: a broken invariant that the program cannot go on from. Every
// library stops through here, so the process-wide crash hook (when the application installed one)
// records the message and the place before the process ends.
#pragma once

#include <source_location>
#include <string_view>

namespace engine {

// Called with the message and the place of the fatal error; it returns to let the process abort.
using FatalHook = void (*)(std::string_view message, const std::source_location& where);

// Installs the hook (nullptr: none) and returns the one installed before.
FatalHook set_fatal_hook(FatalHook hook) noexcept;

// Runs the hook, or prints the message on standard error when there is none, and aborts.
[[noreturn]] void fatal(std::string_view message, const std::source_location& where = std::source_location::current());

}  // namespace engine
