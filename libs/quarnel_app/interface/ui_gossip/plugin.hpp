// The gossip window's game side: the open menu of an NPC with its greeting, the NPC texts kept for
// the whole run, the menu as the interface reads it with its show and close events, and the
// interface's picks and close.
//
// Files:
//   gossip (game floor)  the menu state (GossipState), the greeting draw, option kinds and quest-row icons
//   net     the menu, the NPC text, the conversation's end and the session's end; gossip_complete
//   feed    feed_gossip and drain_gossip
// Systems, in order: the walk-away check (before feed_gossip), feed_gossip (UiFeed), drain_gossip
// (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_gossip {

struct UiGossipPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_gossip::UiGossipPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_gossip
