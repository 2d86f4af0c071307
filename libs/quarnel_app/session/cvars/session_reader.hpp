// The reader of a start-up override's value: the text of the resource that the same variable
// configured earlier in start-up, registered by the plug-in that owns that resource.
#pragma once

#include <optional>
#include <string>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/file.hpp"

namespace quarnel_app::cvars {

// `Text` of the resource R as it is in force; none without R.
template <class R, auto Text>
std::optional<std::string> read_back(engine::World& world) {
    const R* r = world.res<R>();
    return r ? std::optional<std::string>(Text(*r)) : std::nullopt;
}

}  // namespace quarnel_app::cvars
