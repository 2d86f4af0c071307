// The small confirmation dialogs of NPC services and of the world: the instance removal countdown,
// the area spirit healer's resurrection queue, battleground port offers, the meeting stone queue
// and the pet trainer's offer to unlearn the pet's skills. The readers answer what the game side
// stored; the verbs count or queue the player's answers for it.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::dialog_verbs {

// The aura of waiting in the area spirit healer's queue, cancelled when the player leaves it.
inline constexpr uint32_t kSpiritHealerWaitAura = 2584;

// Sets GetInstanceBootTimeRemaining, AcceptAreaSpiritHeal, CancelAreaSpiritHeal,
// GetAreaSpiritHealerTime, AcceptBattlefieldPort, CancelMeetingStoneRequest, IsInMeetingStoneQueue,
// GetMeetingStoneStatusText, CheckPetUntrainerDist and ConfirmPetUnlearn in that order; the first
// failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::dialog_verbs
