// The program's environment switches, each declared once in switches.inc with its default and help:
// one constant per switch (engine::switches::farclip) for the readers, and the whole table for the
// console and the README check.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/env.hpp"

namespace engine::switches {

#define QUARNEL_SWITCH(constant, name, default_text, help) \
    inline constexpr env::Switch constant{name, default_text, help};
#include "engine/core/switches.inc"
#undef QUARNEL_SWITCH

// Every switch, sorted by name (bytewise).
[[nodiscard]] std::span<const env::Switch> all() noexcept;

// The declared switch of that name, or null.
[[nodiscard]] const env::Switch* find(std::string_view name) noexcept;

}  // namespace engine::switches
