// What the tutorial feature keeps of the game's moments that may start a tutorial: the items pushed
// into the player's bags, which its item-received tutorials look at. The tutorial feature inserts the
// resource and takes the triggers; writers leave it alone while it is absent.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_app::tutorial {

struct ItemReceived {
    uint32_t item = 0;
    uint8_t bag_slot = 0;    // 255: the server named no bag
    uint32_t item_slot = 0;  // all bits set: the item joined a stack
    bool operator==(const ItemReceived&) const = default;
};

struct Tutorials {
    std::vector<ItemReceived> item_received;
};

}  // namespace quarnel_app::tutorial
