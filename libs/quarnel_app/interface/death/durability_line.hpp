// The durability lost on dying: its handler adds a combat-log line to the chat log. The chat log
// lies above the death module's other handlers, so the interface's death plug-in registers this one
// after them.
#pragma once

#include "engine/app/app.hpp"

namespace quarnel_app::death::net {

void register_durability_line(engine::App& app);

}  // namespace quarnel_app::death::net
