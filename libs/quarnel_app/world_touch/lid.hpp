// A spell aimed at a game object (a chest, a door) asks the object's lid to open. Least form: the
// message the spell-go handler writes; the object animation that answers it is not built yet.
#pragma once

#include <cstdint>

namespace quarnel_app::world_touch {

struct GoLidOpen {
    uint64_t object = 0;
    uint32_t spell = 0;
    bool operator==(const GoLidOpen&) const = default;
};

}  // namespace quarnel_app::world_touch
