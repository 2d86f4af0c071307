// An item the interface dropped from the cursor on a unit, or that a world click let go on the pet.
// Only the pet takes one: the player's Feed Pet spell is cast on the item, when the player created
// that pet. Every other drop is refused and the item stays on the cursor.
#pragma once

#include <string>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::ui_action {

// Where the world clicks were last read up to.
struct DropMemory {
    engine::MessageCursor clicks;
};

// Exclusive (the cast goes through the cast ladder). Without the interface nothing happens and the
// clicks stay unread for a later run.
void drop_item_on_unit(engine::World& world, engine::Local<DropMemory> memory);

}  // namespace quarnel_app::ui_action
