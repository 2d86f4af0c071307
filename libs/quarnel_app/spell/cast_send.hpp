// The one path every cast of the player takes to the server. Least form: the chained cast of the
// cast-result handler sends the spell at the context's selection and arms the cast in flight; the
// ladder of local refusals replaces it.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/spell/cast_target.hpp"

namespace quarnel_app::spell::cast_send {

struct CastLadder {
    engine::World* world;
    // No item, no object, no press.
    void send_bound(uint32_t spell, const cast_target::CastContext& context);
};

}  // namespace quarnel_app::spell::cast_send
