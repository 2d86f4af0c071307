// Whether the client's items moved since a reader last asked: an item object went away, or an
// item's update fields or timers changed. Readers that show items (equipment, bags, the character
// sheet) ask once per run and redo their work when it says yes.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"

namespace quarnel_app::net {

class ItemChanges {
public:
    // Compares against the ticks of the system that calls it; every removal is reported to this
    // reader once.
    bool moved(engine::World& world);

private:
    engine::MessageCursor removed_;
};

}  // namespace quarnel_app::net
