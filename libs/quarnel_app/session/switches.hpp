// The environment switches that the application is the lowest to read: one constant per switch
// (quarnel_app::switches::anim_cost) for the readers, and the table. Only the constants' names are
// here (switch_names.inc), so editing a text in switches.inc does not recompile the readers. It
// sits on the session floor, the lowest of the application, so that every floor and the umbrella
// can include it; the namespace is the library's, quarnel_app::switches.
#pragma once

#include "engine/core/switch_table.hpp"

namespace quarnel_app::switches {

#define QUARNEL_SWITCH_NAMES "quarnel_app/session/switch_names.inc"
#include "engine/core/switch_declarations.inc"

// Every switch of every table (the engine's and each library's), sorted by name (bytewise): the list
// that the README's table shows.
[[nodiscard]] std::span<const ::engine::env::Switch> every();

}  // namespace quarnel_app::switches
