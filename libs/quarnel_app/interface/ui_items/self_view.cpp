/*
 * Gathers from one world the player's own field store and a GUID-keyed reader over the replicated
 * objects, leaving either part empty when its source is absent.
 */
#include "quarnel_app/interface/ui_items/self_view.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/countdowns.hpp"

namespace quarnel_app::ui_items {

namespace qnet = ::quarnel_app::net;

SelfView SelfView::of(engine::World& world) {
    SelfView view;
    // The first match wins. Its address points into the world's storage, so a view must not
    // outlive a change that moves or removes the component.
    for (auto [store] : world.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) {
        view.player = &store;
        break;
    }
    if (const auto* index = world.res<qnet::GuidIndex>())
        view.objects.emplace(*index, world.query<const qnet::ObjectStore&>(),
                             world.query<engine::Entity, engine::With<qnet::SelfPlayer>>(),
                             world.query<const items::Countdowns&>());
    return view;
}

}  // namespace quarnel_app::ui_items
