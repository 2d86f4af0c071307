/*
 * Counts every entity marked as a world camera, whether active or not.
 */
#include "quarnel_app/world_touch/view.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::world_touch {

std::optional<engine::Entity> single_world_camera(engine::World& w) {
    std::optional<engine::Entity> camera;
    size_t count = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) {
        camera = e;
        ++count;
    }
    // The loop leaves the last camera seen, so only the count shows that it is unique.
    return count == 1 ? camera : std::nullopt;
}

}  // namespace quarnel_app::world_touch
