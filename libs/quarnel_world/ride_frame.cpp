/*
 * Finds the transport an entity rides and converts between world space and that transport's
 * heading frame. RideFrames::source picks the entity, ride_matrix makes its matrix, and a
 * StoredFrame holding both converts points; without a source its conversions leave values as they
 * are.
 */
#include "quarnel_world/ride_frame.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::ride_frame {

// The switch is read on the first call and kept for the rest of the process.
bool disabled() {
    static const bool off = quarnel_world::switches::no_ride_frame.present();
    return off;
}

std::optional<engine::Entity> RideFrames::source(engine::Entity e) const {
    if (disabled() || !world) return std::nullopt;
    engine::Entity at = e;
    // The bound also ends the walk on a parent cycle. A RideFrame on the seventh ancestor is still
    // found, one on the eighth is not.
    for (int i = 0; i < 8; ++i) {
        if (!world->alive(at)) return std::nullopt;
        if (const auto* f = world->get<RideFrame>(at)) return f->frame;
        const auto* up = world->get<engine::ChildOf>(at);
        if (!up) return std::nullopt;
        at = up->parent;
    }
    return std::nullopt;
}

glm::mat4 ride_matrix(const engine::GlobalTransform& g) {
    const glm::quat r = g.compute_transform().rotation;
    // Yaw of the Y-X-Z decomposition: the rotated z axis projected on the ground plane.
    const glm::vec3 z = r * glm::vec3(0, 0, 1);
    // A z axis turned to (1, 0, 0) gives 90 degrees, and the third column below becomes (1, 0, 0)
    // again.
    const float yaw = std::atan2(z.x, z.z);
    const float c = std::cos(yaw), s = std::sin(yaw);
    glm::mat4 m(glm::vec4(c, 0, -s, 0), glm::vec4(0, 1, 0, 0), glm::vec4(s, 0, c, 0), glm::vec4(g.translation(), 1));
    return m;
}

glm::vec3 StoredFrame::to_world(glm::vec3 p) const { return source ? glm::vec3(matrix * glm::vec4(p, 1)) : p; }
glm::vec3 StoredFrame::dir_to_world(glm::vec3 d) const { return source ? glm::mat3(matrix) * d : d; }
glm::vec3 StoredFrame::to_stored(glm::vec3 p) const {
    if (!source) return p;
    return glm::inverse(glm::mat3(matrix)) * (p - glm::vec3(matrix[3]));
}
glm::quat StoredFrame::rotation() const {
    return source ? glm::normalize(glm::quat_cast(glm::mat3(matrix))) : glm::quat(1, 0, 0, 0);
}

// The delta must be taken before the assignment, as it needs the old matrix. From a frame at x =
// 10 to one at x = 4, both unturned, a stored 1 is world 11 and becomes 7. With the same source
// there is no delta: stored points simply travel with the updated matrix.
std::optional<glm::mat4> StoredFrame::retarget(const StoredFrame& next) {
    std::optional<glm::mat4> d;
    if (!source && next.source)
        d = glm::inverse(next.matrix);
    else if (source && !next.source)
        d = matrix;
    else if (source && next.source && *source != *next.source)
        d = glm::inverse(next.matrix) * matrix;
    *this = next;
    return d;
}

}  // namespace quarnel_world::ride_frame
