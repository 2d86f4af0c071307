// The open gossip menu: which NPC it belongs to, if one is open.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_gossip {

struct GossipState {
    // The GUID of the NPC whose menu is open.
    std::optional<uint64_t> npc;
};

}  // namespace quarnel_app::ui_gossip
