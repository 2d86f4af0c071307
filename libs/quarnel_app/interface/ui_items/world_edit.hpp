// A write to a resource the item systems share with other modules: the resource is marked changed,
// or made when the world lacks it (an absent plug-in must not lose the write).
#pragma once

#include "engine/ecs/world.hpp"

namespace quarnel_app::ui_items {

template <class R>
R& edit_or_init(engine::World& world) {
    if (world.has_resource<R>()) return *world.res_mut<R>();
    return world.init_resource<R>();
}

}  // namespace quarnel_app::ui_items
