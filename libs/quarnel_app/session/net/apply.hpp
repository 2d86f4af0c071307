// The per-frame delivery of session events, and the marking of the player's own character.
#pragma once

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::net {

// The receiving end of the session-event channel.
struct NetEvents {
    engine::Receiver<quarnel_protocol::events::SessionEvent> rx;
};

namespace apply {

// Takes every event queued at this moment (no budget) and delivers them in arrival order.
void apply_net_updates(engine::World& world);

// Marks every entity that carries the player's own GUID.
void tag_self_player(engine::Commands commands, engine::Res<SelfGuid> self,
                     engine::Query<engine::Entity, const Guid&, engine::Without<SelfPlayer>> candidates);

// The delivery chain in the network stage: the events, the self mark, then the motion of the units
// they moved (splines, swimming, ground clamp, remote moves, extrapolation, display facing).
void register_net_chain(engine::App& app);

}  // namespace apply
}  // namespace quarnel_app::net
