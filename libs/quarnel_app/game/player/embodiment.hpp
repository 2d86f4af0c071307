// Which entity is the player's body and which one this client drives, decided every frame from the
// controlled identity (a possessed unit, else the own character), and the frame's movement flags from
// the player's input and state.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"

#include "quarnel_app/game/entities/collision_height.hpp"

namespace quarnel_app::player {

// The auto-follow and approach state, cleared when the controlled identity changes.
namespace follow {
struct FollowState;
}
namespace approach {
struct Approach;
}
using approach::Approach;

// The collision height of a model entity, stamped by the entity layer.
using entities::collision_height::CollisionHeight;

// The identity last seen by `maintain_embodiment`.
struct EmbodimentMemo {
    bool seen = false;
    bool possessed = false;
    uint64_t guid = 0;
};

void maintain_embodiment(engine::Commands commands, engine::Local<EmbodimentMemo> memo, engine::ResMut<Player> player,
                         engine::ResMut<follow::FollowState> follow, engine::ResMut<Approach> approach,
                         engine::Res<net::SelfGuid> self, engine::Res<net::GuidIndex> index,
                         engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self_players,
                         engine::Query<engine::Entity, engine::With<net::Embodied>> embodied,
                         engine::Query<engine::Entity, engine::With<net::ActiveMover>> movers);

void mirror_mover_collision_height(engine::ResMut<Player> player,
                                   engine::Query<const CollisionHeight&, engine::With<net::Embodied>> heights);

// ---- the frame's flags -------------------------------------------------------------------------

struct MoveInput {
    int forward = 0;  // sign: forward (+) or backward (−)
    int strafe = 0;   // sign: right (+) or left (−)
    bool turn_blocked = false;
    bool turn_left = false;
    bool turn_right = false;
};
struct SwimInput {
    float forward = 0;
    float strafe = 0;
};
struct FrameFlags {
    uint32_t mover = 0;
    uint32_t network = 0;
    uint32_t fall_ms = 0;
    bool landed = false;
    bool operator==(const FrameFlags&) const = default;
};
struct FrameContext {
    bool airborne = false;
    bool jump_started = false;
    bool suppressed = false;
    bool recapture_directions = false;
    bool directions_allowed = true;
    bool turns_allowed = true;
    double now = 0;
    float height = 0;
};

FrameFlags this_frame(Player& player, const MoveInput& input, const std::optional<SwimInput>& swim,
                      const FrameContext& frame);

}  // namespace quarnel_app::player
