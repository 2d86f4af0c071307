// The world session's combat, emote and visual-kit events turned into the animation messages and
// a few interface side effects. The handlers only write messages; the animation happens later in
// the frame in the readers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"

namespace quarnel_app::creature_anim::net {

// What became of the local player's last swing request.
struct SwingRefusalEdge {
    enum class Kind : uint8_t { Landed, Refused, CombatCancelled };
    Kind kind = Kind::Landed;
    uint8_t refusal = 0;  // Refused: the server's refusal kind
};

void register_handlers(engine::App& app);

}  // namespace quarnel_app::creature_anim::net
