// What an exclusive item system reads of the replicated objects: the player's own store and the
// object reads by GUID, item timers included. Either is missing while the world lacks the player or
// the GUID index.
#pragma once

#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_items {

struct SelfView {
    const ::quarnel_app::net::ObjectStore* player = nullptr;
    std::optional<::quarnel_app::net::Objects> objects;

    static SelfView of(engine::World& world);
    [[nodiscard]] const ::quarnel_app::net::ObjectFields* fields() const { return player ? &player->fields : nullptr; }
};

}  // namespace quarnel_app::ui_items
