// The server's refusals of the player's melee swings shown as interface errors: at most one line in
// a frame in which refusals arrive, the last one again every 4 seconds while the player keeps
// attacking without landing a hit, and the attack stopped when the target cannot be attacked or
// combat was cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::swing_refusal {

using creature_anim::net::SwingRefusalEdge;
using ui_action::UiErrorKeys;

using quarnel_protocol::messages::AttackSwingError;

inline constexpr engine::Duration kRepeat = std::chrono::seconds(4);

struct SwingRefusal {
    uint8_t kind = 0;                      // 0 out of range, 1 bad facing
    std::optional<engine::Duration> due;  // engine clock; none: nothing to show
    bool operator==(const SwingRefusal&) const = default;
};

// The interface error key of a refusal kind.
const char* error_key(uint8_t kind);

// The local player is engaged in melee.
using EngagedSelf = engine::Query<engine::Entity, engine::With<creature_anim::Engaged, net::SelfPlayer>>;

void apply_swing_refusals(engine::MessageReader<SwingRefusalEdge> edges, engine::Res<engine::FrameTime> time,
                          engine::ResMut<SwingRefusal> refusal, engine::ResMut<net::NetCommands> net,
                          engine::Option<engine::ResMut<creature_anim::QueuedMeleeSpell>> queued,
                          EngagedSelf engaged);
void show_swing_refusal(engine::Res<engine::FrameTime> time, engine::ResMut<SwingRefusal> refusal,
                        EngagedSelf engaged, engine::ResMut<UiErrorKeys> errors);
void on_world_enter(engine::ResMut<SwingRefusal> refusal);

}  // namespace quarnel_app::swing_refusal
