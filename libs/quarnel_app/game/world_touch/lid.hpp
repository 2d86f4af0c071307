// A spell aimed at a game object (a chest, a door) asks the object's lid to open: the message the
// spell-go handler writes; the object animation (go_anim's open_go_lid) opens the lid when the
// spell opens a lock.
#pragma once

#include <cstdint>

namespace quarnel_app::world_touch {

struct GoLidOpen {
    uint64_t object = 0;
    uint32_t spell = 0;
    bool operator==(const GoLidOpen&) const = default;
};

}  // namespace quarnel_app::world_touch
