#include "quarnel_app/net/item_changes.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/item_timers.hpp"
#include "quarnel_app/net/types.hpp"

namespace quarnel_app::net {

bool ItemChanges::moved(engine::World& w) {
    bool moved = false;
    // Read to the end even after the first hit, so the same removal is not reported again.
    if (const auto* removals = w.removals(engine::type_index<objects::ItemObject>()))
        while (removals->next(removed_)) moved = true;
    if (moved) return true;
    for ([[maybe_unused]] auto [e] :
         w.query<engine::Entity, engine::With<objects::ItemObject>,
                 engine::Or<engine::Changed<ObjectStore>, engine::Changed<objects::ItemCountdowns>>>())
        return true;
    return false;
}

}  // namespace quarnel_app::net
