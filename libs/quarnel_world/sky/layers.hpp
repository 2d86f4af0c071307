// What every sky layer (dome, bodies, stars, clouds, skybox parts) shares when it follows the world
// camera: the first world camera's eye, forward axis and far clip, and writes that touch a
// component only when its value really changes, so extraction and change-driven readers stay idle.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"

namespace quarnel_world::sky {

struct SkyCamera {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    std::optional<float> perspective_far;  // none for any other projection
};

// The first entity marked view::WorldCamera, from its world transform; none without one.
std::optional<SkyCamera> first_world_camera(engine::World& w);

// Inserts or replaces `value` only when it differs from what the entity holds.
template <class C>
bool set_if_changed(engine::World& w, engine::Entity e, const C& value) {
    if (const C* cur = w.get<C>(e); cur && *cur == value) return false;
    if (C* cur = w.get_mut<C>(e)) {
        *cur = value;
        return true;
    }
    return w.insert(e, value);
}

// The transform and, at once, the world transform of a parentless layer (written every frame).
void place(engine::World& w, engine::Entity e, const engine::Transform& t);

// The entities carrying C; the sky systems act on "exactly one" of several of them.
template <class C>
std::vector<engine::Entity> entities_with(engine::World& w) {
    std::vector<engine::Entity> out;
    for (auto [e, c] : w.query<engine::Entity, const C&>()) {
        (void)c;
        out.push_back(e);
    }
    return out;
}

}  // namespace quarnel_world::sky
