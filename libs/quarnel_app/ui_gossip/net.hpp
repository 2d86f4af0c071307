// The end of a gossip menu, which also ends the quest giver's view opened from it.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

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

}  // namespace quarnel_app::ui_gossip::net
