#include "quarnel_app/session/items/changes.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::items {

bool ItemChanges::moved(engine::World& w) {
    bool moved = false;
    // Read to the end even after the first hit, so the same removal is not reported again.
    if (const auto* removals = w.removals(engine::type_index<ItemObject>()))
        while (removals->next(removed_)) moved = true;
    if (moved) return true;
    for ([[maybe_unused]] auto [e] :
         w.query<engine::Entity, engine::With<ItemObject>,
                 engine::Or<engine::Changed<net::ObjectStore>, engine::Changed<Countdowns>>>())
        return true;
    return false;
}

uint64_t ItemChanges::countdown_steps(engine::World& w, TimerClock::time_point now) {
    uint64_t sum = 0;
    for (auto [c] : w.query<const Countdowns&>()) sum += c.steps(now);
    return sum;
}

}  // namespace quarnel_app::items
