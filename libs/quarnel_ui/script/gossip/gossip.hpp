// The gossip window's functions of the interface: the NPC's text, its options with their type
// words, the quests it offers or awaits, and the verbs that pick an option or a quest and close
// the window.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/gossip/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::gossip {

// Sets GetGossipText, GetGossipOptions, SelectGossipOption, CloseGossip, GetGossipAvailableQuests,
// GetGossipActiveQuests, SelectGossipAvailableQuest and SelectGossipActiveQuest in that order; the
// first failure ends it.
Step install(lua_State* L);

// The 1-based position in the whole quest list of the n-th (1-based) quest whose `active` equals
// `active`; none for n 0 or fewer such quests.
std::optional<uint32_t> quest_position(const GossipMenu& menu, bool active, uint64_t n);

}  // namespace quarnel_ui::script::gossip
