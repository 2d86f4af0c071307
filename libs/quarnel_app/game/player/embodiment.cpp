/*
 * Keeps two markers in step with the identity the player controls, `Embodied` on its body and
 * `ActiveMover` on that body while control is held, and builds the frame's movement flags from the
 * input. The markers are compared with what the queries report first, so a settled frame changes
 * none of them. The flags come in two sets, one for the local mover and one for the network, and
 * `Player` carries the airborne state between them from one frame to the next.
 */
#include "quarnel_app/game/player/embodiment.hpp"

#include <algorithm>
#include <limits>

#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/stream.hpp"

namespace quarnel_app::player {

namespace mf = move_flags;

void maintain_embodiment(engine::Commands commands, engine::Local<EmbodimentMemo> memo, engine::ResMut<Player> player,
                         engine::ResMut<follow::FollowState> follow, engine::ResMut<Approach> approach,
                         engine::Res<net::SelfGuid> self, engine::Res<net::GuidIndex> index,
                         engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self_players,
                         engine::Query<engine::Entity, engine::With<net::Embodied>> embodied,
                         engine::Query<engine::Entity, engine::With<net::ActiveMover>> movers) {
    const Player& p = player.get();
    const std::optional<uint64_t> identity = p.possessed ? p.possessed : self->guid;
    if (!identity) {
        // The possession state is compared as well as the guid, so the same guid seen first as
        // possessed and then as the own character still counts as a change. Losing the identity
        // clears `seen`, so the next one is a change even when its guid is the old one.
        memo->seen = false;
    } else if (!memo->seen || memo->guid != *identity || memo->possessed != p.possessed.has_value()) {
        *memo = EmbodimentMemo{true, p.possessed.has_value(), *identity};
        // While this is set `not_ours_to_drive` answers true, so the old body's position is not
        // driven onto the new one.
        player->reseat_pending = true;
        follow->end();
        approach->reset();
    }

    // The placeholder stands for "no body"; it never matches a live entity.
    engine::Entity body = engine::Entity::PLACEHOLDER;
    // A possessed unit the index does not know leaves the placeholder and does not fall back to
    // the own character: no entity is the body then, and both markers are stripped below.
    if (p.possessed) {
        body = index->find(*p.possessed).value_or(engine::Entity::PLACEHOLDER);
    } else if (self->guid) {
        for (auto [e] : self_players) {
            body = e;
            break;
        }
    }
    const bool has_body = body != engine::Entity::PLACEHOLDER;
    // Lost control takes the mover away but keeps the body, so the entity stays `Embodied` while
    // another hand moves it.
    const bool has_mover = has_body && !p.control_lost;

    bool mover_has = false;
    for (auto [e] : movers) {
        if (has_mover && e == body) {
            mover_has = true;
            continue;
        }
        commands.entity(e).remove<net::ActiveMover>();
        commands.entity(e).remove<creature_anim::MovementState>();
    }
    if (has_mover && !mover_has)
        commands.entity(body).try_insert(net::ActiveMover{}).try_insert(creature_anim::MovementState{});

    bool body_has = false;
    for (auto [e] : embodied) {
        if (has_body && e == body) {
            body_has = true;
            continue;
        }
        commands.entity(e).remove<net::Embodied>();
    }
    // The remote extrapolation must stop moving the entity the player now drives.
    if (has_body && !body_has)
        commands.entity(body).try_insert(net::Embodied{}).remove<net::motion::remote::RemoteMotion>();
}

// With no embodied height, or more than one, the last known height stays.
void mirror_mover_collision_height(engine::ResMut<Player> player,
                                   engine::Query<const CollisionHeight&, engine::With<net::Embodied>> heights) {
    std::optional<float> only;
    size_t count = 0;
    for (auto [h] : heights) {
        only = h.yards;
        ++count;
    }
    if (count == 1 && player.get().collision_height != *only) player->collision_height = *only;
}

// On entry `p.airborne` is still the previous frame's state and `f.airborne` is the new one.
// Take-off and landing are read from the difference, so a second call in the same frame would miss
// a landing.
FrameFlags this_frame(Player& p, const MoveInput& in, const std::optional<SwimInput>& swim, const FrameContext& f) {
    FrameFlags out;
    const bool was_airborne = p.airborne;
    // Measured before the branches below reset the state, so the frame that lands or enters water
    // still reports the whole fall.
    if (!f.jump_started && was_airborne) {
        const double ms = (f.now - p.fall_start) * 1000.0;
        // The negated test sends NaN to zero too, and the cap is needed because converting a
        // double beyond the range of uint32_t is undefined.
        out.fall_ms = !(ms > 0) ? 0u
                                : (ms >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                                       : uint32_t(ms));
    }
    uint32_t bits = (p.water_walking ? 0x10000000u : 0u) | (p.rooted ? mf::Rooted : 0u) |
                    (p.safe_fall ? 0x20000000u : 0u) | (p.hovering ? 0x40000000u : 0u) | (p.flag_0400 ? 0x400u : 0u);
    if (swim) {
        bits |= mf::Swimming;
        if (swim->forward < 0) bits |= mf::Backward;
        if (swim->forward > 0) bits |= mf::Forward;
        if (swim->strafe < 0) bits |= mf::StrafeLeft;
        if (swim->strafe > 0) bits |= mf::StrafeRight;
        // Water ends a fall without reporting a landing.
        p.airborne = false;
        p.falling_far = false;
    } else {
        if (in.forward > 0) bits |= mf::Forward;
        if (in.forward < 0) bits |= mf::Backward;
        if (in.strafe > 0) bits |= mf::StrafeRight;
        if (in.strafe < 0) bits |= mf::StrafeLeft;
        if (!in.turn_blocked) {
            if (in.turn_left) bits |= mf::TurnLeft;
            if (in.turn_right) bits |= mf::TurnRight;
        }
        if (f.airborne) {
            if (f.jump_started || !was_airborne) {
                p.airborne = true;
                p.fall_start = f.now;
                // A step off an edge records zero here, and that zero later tells a drop from a
                // jump.
                p.jump_start_vspeed = f.jump_started ? p.jump_speed : 0.0f;
                p.jump_start_height = f.height;
                p.falling_far = false;
            }
            const bool jumped = p.jump_start_vspeed != 0.0f;
            // A jump from height 10 falls far at about 9.889 or lower, a drop after half a second
            // whatever its depth. Once set, the flag holds until the fall ends or a new jump
            // starts.
            if (jumped ? f.height <= p.jump_start_height - 0.11111f : f.now - p.fall_start >= 0.5)
                p.falling_far = true;
            if (f.jump_started || !was_airborne || f.recapture_directions) p.jump_dir_bits = bits & 0xfu;
            bits |= mf::Falling;
            if (p.falling_far) bits |= mf::FallingFar;
        } else {
            p.airborne = false;
            p.forced_forward = false;
            p.landing = false;
            out.landed = was_airborne && !p.rooted;
        }
        // This drops the state bits gathered above as well, such as `Rooted`; only `Walk` can
        // still be added below.
        if (f.suppressed) bits = 0;
    }
    if (p.walking) bits |= mf::Walk;
    if (p.forced_forward && (bits & (mf::Forward | mf::Backward))) bits = (bits & ~mf::Backward) | mf::Forward;
    if (!f.directions_allowed) bits &= ~0xfu;
    if (!f.turns_allowed) bits &= ~(mf::TurnLeft | mf::TurnRight);
    if (p.riding() && !f.suppressed) bits |= mf::OnTransport;
    out.mover = bits;
    // In the air the network gets the directions captured at take-off or at the last recapture. If
    // forward is released in mid-jump, the mover loses the bit at once and the network keeps it.
    out.network = p.airborne ? (bits & ~0xfu) | (p.jump_dir_bits & 0xfu) : bits;
    return out;
}

}  // namespace quarnel_app::player
