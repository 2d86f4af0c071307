// The hop list of a chain spell on its caster: the units the beam jumps through, in order.
// Least form: what the spell messages write; the beam's drawing is not built yet.
#pragma once

#include <vector>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::entities::chain_beam {

struct ChainHops {
    std::vector<engine::Entity> hops;
};

}  // namespace quarnel_app::entities::chain_beam
