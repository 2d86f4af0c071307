/*
 * Collects the player's own object and a lookup over all objects from the world; the lookup is
 * made only when a GuidIndex exists.
 */
#include "quarnel_app/ui_items/self_view.hpp"

#include "engine/ecs/world.hpp"

namespace quarnel_app::ui_items {

SelfView SelfView::of(engine::World& world) {
    SelfView view;
    for (auto [store] : world.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>()) {
        // Borrowed from the world, so the view must not outlive the component.
        view.player = &store;
        break;
    }
    if (const auto* index = world.res<net::GuidIndex>())
        view.objects.emplace(*index, world.query<const net::ObjectStore&>(),
                             world.query<engine::Entity, engine::With<net::SelfPlayer>>());
    return view;
}

}  // namespace quarnel_app::ui_items
