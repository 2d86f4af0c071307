// The sheathing ceremony: on a sheath change each arm plays a short sheathing animation and its
// weapon moves between hand and sheath at the moment the hand reaches the sheath; while it runs the
// hands show their own states (`VisualSheath`), which the equipment resolution follows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"

namespace quarnel_formats::anim_data {
class AnimDataCatalog;
}
namespace quarnel_assets::model::anims {
struct ModelAnimations;
}

namespace quarnel_app::dressing {

inline constexpr uint8_t kPlaying = 0, kSwapped = 1, kEmpty = 2;
inline constexpr uint8_t kPutAway = 0, kDraw = 1;

// One planned piece: which weapon slot moves, in which stage, with which animation.
struct SheathPiece {
    uint8_t slot = 0;  // 0 main hand, 1 off hand, 2 ranged
    uint8_t stage = kPutAway;
    uint16_t anim = 89;
    bool operator==(const SheathPiece&) const = default;
};

// The two arms' pieces for a change (right arm, left arm); none where the arm has nothing to do.
std::array<std::optional<SheathPiece>, 2> plan_ceremony(const creature_anim::Wielded& wielded, uint8_t from, uint8_t to);

// The states the main and the off hand show.
std::array<uint8_t, 2> shown_states(const creature_anim::Ceremony& ceremony, uint8_t new_state);

// False when no piece can play: nothing changes then.
bool start_sheath_ceremony(engine::EntityCommands& unit, creature_anim::AnimDriver& driver,
                           engine::AnimationPlayer& player, const quarnel_assets::model::anims::ModelAnimations& anims,
                           const creature_anim::Wielded* wielded, uint8_t from, uint8_t to,
                           const quarnel_formats::anim_data::AnimDataCatalog* data);

void advance_sheath_ceremony(engine::EntityCommands& unit, creature_anim::AnimDriver& driver,
                             engine::AnimationPlayer& player,
                             const quarnel_assets::model::anims::ModelAnimations& anims,
                             const creature_anim::Wielded* wielded, uint8_t current,
                             const quarnel_formats::anim_data::AnimDataCatalog* data,
                             std::vector<creature_anim::SheathSwapMessage>& swaps);

}  // namespace quarnel_app::dressing
