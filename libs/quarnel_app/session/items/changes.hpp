// Whether the client's items moved since a reader last asked: an item object went away, or an
// item's update fields or timers changed. Readers that show items (equipment, bags, the character
// sheet) ask once per run and redo their work when it says yes.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/session/items/countdowns.hpp"

namespace quarnel_app::items {

class ItemChanges {
public:
    // Compares against the ticks of the system that calls it; every removal is reported to this
    // reader once.
    bool moved(engine::World& world);
    // Σ over every item's timers of `Countdowns::steps`: feeds compare it with the value they pushed
    // last to notice a countdown stepping or ending.
    static uint64_t countdown_steps(engine::World& world, TimerClock::time_point now);

private:
    engine::MessageCursor removed_;
};

}  // namespace quarnel_app::items
