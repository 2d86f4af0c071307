// The game-object animation's own message: a state change announced to the object's sound player,
// which releases the object's looping emitter on it (the new clip's sounds come from its events).
#pragma once

#include "engine/ecs/entity.hpp"

namespace quarnel_app::go_anim {

struct GoStateDispatch {
    engine::Entity entity;
    bool operator==(const GoStateDispatch&) const = default;
};

}  // namespace quarnel_app::go_anim
