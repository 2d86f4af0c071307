/*
 * Sends a chained cast to the server, then marks it as the cast in flight, finding both resources
 * through the world.
 */
#include "quarnel_app/spell/cast_send.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/spell/inflight.hpp"

namespace quarnel_app::spell::cast_send {

namespace detail {
const engine::log::Target kLog{"quarnel_app::spell::cast_send"};
}

void CastLadder::send_bound(uint32_t spell, const cast_target::CastContext& context) {
    auto* net = world->res_mut<quarnel_app::net::NetCommands>();
    // Without the command resource nothing is sent, so the return also keeps a cast from being
    // armed.
    if (!net) return;
    engine::log::debug(detail::kLog, "ui_action: cast {} sent", spell);
    (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::CastSpell>(spell, context.selection));
    if (auto* pending = world->res_mut<inflight::PendingCast>()) pending->arm(spell, inflight::Clock::now(), true);
}

}  // namespace quarnel_app::spell::cast_send
