// The switch constants and their table, from the one list of texts in switches.inc.
#include "engine/core/switches.hpp"

#include <algorithm>

namespace engine::switches {

// constexpr: every constant is initialised at compile time, before any dynamic initialiser of any
// file runs (trace channels and env::Once statics are built from them).
#define QUARNEL_SWITCH(constant, name, default_text, help) constexpr env::Switch constant{name, default_text, help};
#include "engine/core/switches.inc"
#undef QUARNEL_SWITCH

namespace {

constexpr env::Switch kAll[] = {
#define QUARNEL_SWITCH(constant, name, default_text, help) constant,
#include "engine/core/switches.inc"
#undef QUARNEL_SWITCH
};

// find() searches by halves, so a line out of order in switches.inc would hide switches.
static_assert(std::ranges::is_sorted(kAll, {}, &env::Switch::name), "switches.inc must be sorted by name");
static_assert(std::ranges::adjacent_find(kAll, {}, &env::Switch::name) == std::ranges::end(kAll),
              "a switch is declared twice in switches.inc");

// The header declares the constants of switch_names.inc; a constant missing there would be defined
// here without being visible to any reader, one listed there alone would be declared but never defined.
constexpr const env::Switch* kDefined[] = {
#define QUARNEL_SWITCH(constant, name, default_text, help) &constant,
#include "engine/core/switches.inc"
#undef QUARNEL_SWITCH
};
constexpr const env::Switch* kDeclared[] = {
#define QUARNEL_SWITCH_NAME(constant) &constant,
#include "engine/core/switch_names.inc"
#undef QUARNEL_SWITCH_NAME
};
static_assert(std::ranges::equal(kDefined, kDeclared),
              "engine/core/switch_names.inc must name the constants of switches.inc, in the same order");

}  // namespace

std::span<const env::Switch> all() noexcept { return kAll; }

const env::Switch* find(std::string_view name) noexcept {
    const auto it = std::ranges::lower_bound(kAll, name, {}, &env::Switch::name);
    return it != std::ranges::end(kAll) && it->name() == name ? &*it : nullptr;
}

}  // namespace engine::switches
