// One-shot animations (attacks, parries, casts, emotes) on the whole body or, blended over the
// base so that the legs keep walking, on the upper body; deferring, speeding up and slowing down
// attacks; ending and fading the upper-body overlays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "quarnel_app/game/creature_anim/playback.hpp"

namespace quarnel_app::creature_anim::driver {

// An overlay at full strength against the base's weight.
inline constexpr float kOverlayWeight = 8.0f;
inline constexpr float kOverlayRetire = 0.15f;

bool in_attack_set(uint16_t id);
bool in_slowdown_set(uint16_t id);

// One unit's frame as the one-shot rules see it.
struct UnitFrame {
    engine::Entity unit;
    AnimDriver& d;
    play::AnimationPlayer& player;
    play::AnimationTransitions& tr;
    const play::Anims& anims;
    const play::Catalog* data = nullptr;
    play::Rng& rng;
    uint32_t flags = 0;
    uint8_t stand_state = 0;
    bool mounted = false;      // a rider
    bool mount_model = false;  // the mount under a rider
    bool airborne = false;
    std::optional<Special> wanted{};
    // What this frame played.
    bool upper_played = false, base_played = false;
    std::optional<uint16_t> last_played{};
};

// (id, armed) in arrival order; a later played request replaces an earlier one.
void play_requests(UnitFrame& u, std::span<const std::pair<uint16_t, bool>> requests);
void play_request(UnitFrame& u, uint16_t id, bool armed);
void replay_deferred(UnitFrame& u);
void slow_down(UnitFrame& u);
void end_overlay(UnitFrame& u);
// Returns whether a cast-hold overlay started.
bool cast_hold_overlay(UnitFrame& u, const CastHold* hold);
void fade_overlays(AnimDriver& d, play::AnimationPlayer& player, float dt);

void retire_overlay(AnimDriver& d, play::AnimationPlayer& player, float blend);
bool oneshot_is_live(const AnimDriver& d, const play::AnimationPlayer& player,
                     const play::AnimationTransitions& transitions, const play::Anims& anims, const play::Catalog* data);

// The live overlay's animation still plays.
bool overlay_plays(const AnimDriver& d, const play::AnimationPlayer& player);

}  // namespace quarnel_app::creature_anim::driver
