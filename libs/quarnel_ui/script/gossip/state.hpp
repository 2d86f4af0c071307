// The open gossip menu as the game side stores it: the NPC's text, its quests (available and
// active mixed, in the server's order) and its options with their type words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel_ui::script::gossip {

// One quest of the menu.
struct GossipQuestRow {
    std::string title{};
    uint32_t level = 0;   // as the server sent it
    bool active = false;  // the player already has the quest
    bool operator==(const GossipQuestRow&) const = default;
};

// One option of the menu.
struct GossipOptionView {
    std::string text{};
    // The type word scripts see unchanged ("gossip", "vendor", "taxi", "trainer", ...).
    std::string kind{};
    bool operator==(const GossipOptionView&) const = default;
};

struct GossipMenu {
    std::string text{};  // may be empty
    std::vector<GossipQuestRow> quests{};
    std::vector<GossipOptionView> options{};
    bool operator==(const GossipMenu&) const = default;
};

}  // namespace quarnel_ui::script::gossip
