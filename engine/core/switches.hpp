// The program's environment switches: one constant per switch (engine::switches::farclip) for the
// readers, and the whole table for the console and the README check. Only the constants' names are
// here (switch_names.inc); each switch's variable, default and help are in switches.inc, which only
// switches.cpp includes, so editing a help text does not recompile the readers. The constants are
// constant-initialised, so a reader may use them from any static initialiser.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/env.hpp"

namespace engine::switches {

#define QUARNEL_SWITCH_NAME(constant) extern const env::Switch constant;
#include "engine/core/switch_names.inc"
#undef QUARNEL_SWITCH_NAME

// Every switch, sorted by name (bytewise).
[[nodiscard]] std::span<const env::Switch> all() noexcept;

// The declared switch of that name, or null.
[[nodiscard]] const env::Switch* find(std::string_view name) noexcept;

}  // namespace engine::switches
