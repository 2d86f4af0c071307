#include "engine/core/switches.hpp"

#include <algorithm>

namespace engine::switches {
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

}  // namespace

std::span<const env::Switch> all() noexcept { return kAll; }

const env::Switch* find(std::string_view name) noexcept {
    const auto it = std::ranges::lower_bound(kAll, name, {}, &env::Switch::name);
    return it != std::ranges::end(kAll) && it->name() == name ? &*it : nullptr;
}

}  // namespace engine::switches
