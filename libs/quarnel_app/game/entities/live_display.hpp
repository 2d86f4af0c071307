// Keeps an attached unit in line with its replicated fields while it is in view: a new display id
// rebuilds its visuals at once, a new scale eases the rendered scale over two seconds, the
// collision height follows both, and units whose rig found no palette room get a second chance a
// few at a time once room is free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::entities::live_display {

// An eased scale change in progress.
struct ScaleEase {
    float from = 1.0f;
    float to = 1.0f;
    float elapsed = 0.0f;
};

// The unit is being rebuilt by the rig heal; the attach step reads it when it attaches again.
struct ShownRebuild {};

inline constexpr float kEaseSeconds = 2.0f;
// The rig heal waits while fewer than 128 of the palette's 2048 rig ids are free.
inline constexpr uint64_t kHealGateLow = 1921, kHealGateHigh = 2048;
inline constexpr size_t kHealsPerFrame = 2;

// The eased weight after `elapsed` seconds: 0 at the start, 1 from two seconds on, zero speed at
// both ends.
float ease_weight(float elapsed);

// Queues what every rebuild of a unit's visuals does: its children go, the components of its
// attached visuals (and its WMO props' bookkeeping, so the new display's props are looked up and
// the old pending ones never spawn) are removed, and the attach step is told it is a re-attach.
void queue_rebuild(engine::Commands& commands, engine::Entity unit, bool starved);

void refresh_live_display(engine::World& world);
void tick_scale_ease(engine::World& world);
void heal_rig_starved(engine::World& world);

}  // namespace quarnel_app::entities::live_display
