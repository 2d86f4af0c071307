// The gossip menu's server events: a menu (which opens or replaces the open one and asks for its NPC
// text once), an NPC text, the end of the conversation (which also ends the quest giver's view
// opened from it) and the end of the world session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

#include <cstdint>

#include "engine/ecs/query.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace engine {
class App;
}

namespace quarnel_app::ui_quest {
struct QuestGiver;
}

namespace quarnel_app::ui_gossip {
struct GossipState;
}

namespace quarnel_app::ui_gossip::net {

// Closes the gossip menu and the quest giver's open view (none when the quest giver's state does not
// exist).
void gossip_complete(GossipState& gossip, ui_quest::QuestGiver* giver);

// The NPC's gender byte from its update fields; 0 when the NPC, its fields or the field is missing.
[[nodiscard]] uint8_t npc_gender(uint64_t npc, const ::quarnel_app::net::GuidIndex* index,
                                 const engine::Query<const ::quarnel_app::net::ObjectStore&>& stores);

// GossipMenu on_gossip_menu, GossipComplete on_gossip_complete, NpcGreeting on_npc_greeting,
// Disconnected on_session_end.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_gossip::net
