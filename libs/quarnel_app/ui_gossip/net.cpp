/*
 * Ends a gossip menu by resetting the whole state to its default and, given a quest giver,
 * clearing that too.
 */
#include "quarnel_app/ui_gossip/net.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/ui_gossip/gossip.hpp"
#include "quarnel_app/ui_quest/giver.hpp"

namespace quarnel_app::ui_gossip::net {

void gossip_complete(GossipState& gossip, ui_quest::QuestGiver* giver) {
    engine::log::debug("net: gossip complete");
    gossip = GossipState{};
    if (giver) giver->clear();
}

}  // namespace quarnel_app::ui_gossip::net
