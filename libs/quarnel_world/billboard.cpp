/*
 * Does the matrix and quaternion work for camera-facing parts, without any state of its own.
 * CameraBasis::from supplies the view axes, billboard_basis makes a rotation from them, and
 * face_camera puts that rotation into an existing matrix. parent_arm_matrix separately rebuilds a
 * parent's matrix for joints that inherit only part of it.
 */
#include "quarnel_world/billboard.hpp"

#include <cmath>

#include "engine/scene/transform.hpp"

namespace quarnel_world::billboard {

CameraBasis CameraBasis::from(const glm::mat4& g) {
    const glm::vec3 x(g[0]), y(g[1]), z(g[2]);
    return {-z / glm::length(z), x / glm::length(x), y / glm::length(y)};
}

namespace {

glm::quat from_columns(glm::vec3 x, glm::vec3 y, glm::vec3 z) { return glm::normalize(glm::quat_cast(glm::mat3(x, y, z))); }

// The unit vector, or none when it has no usable length.
std::optional<glm::vec3> unit(glm::vec3 v) {
    const float l = glm::length(v);
    // Written as a negated "greater than" so that a NaN length is refused as well.
    if (!(l > 1e-12f) || !std::isfinite(l)) return std::nullopt;
    return v / l;
}

}  // namespace

glm::quat billboard_basis(BillboardKind kind, glm::quat base, glm::vec3 f, glm::vec3 r, glm::vec3 u) {
    switch (kind) {
        case BillboardKind::Spherical: return from_columns(-r, u, f);
        // The lock axis is the part's own z here, x for LockY and y for LockZ. The other two
        // columns come from cross products, ordered so that the three form a right-handed basis,
        // which quat_cast needs.
        case BillboardKind::LockX: {
            const glm::vec3 a = glm::normalize(base * glm::vec3(0, 0, 1));
            const glm::vec3 t = unit(glm::cross(a, f)).value_or(u);
            return from_columns(glm::cross(t, a), t, a);
        }
        case BillboardKind::LockY: {
            const glm::vec3 a = glm::normalize(base * glm::vec3(1, 0, 0));
            // Looking along the lock axis leaves no turn to choose; the camera's up stands in.
            const glm::vec3 t = unit(glm::cross(a, f)).value_or(u);
            const glm::vec3 y = glm::cross(a, t);
            return from_columns(a, y, glm::cross(a, y));
        }
        case BillboardKind::LockZ: {
            const glm::vec3 a = glm::normalize(base * glm::vec3(0, 1, 0));
            // When view and lock axis are parallel, the camera's right is perpendicular to both
            // and can stand in.
            const glm::vec3 t = unit(glm::cross(a, f)).value_or(-r);
            const glm::vec3 z = glm::cross(t, a);
            return from_columns(glm::cross(a, z), a, z);
        }
    }
    return base;
}

glm::mat4 parent_arm_matrix(bool drop_translation, uint8_t mode, const glm::mat4& P, const glm::mat4& R, glm::vec3 p) {
    glm::mat4 out = P;
    for (int c = 0; c < 3; ++c) {
        const glm::vec3 pc(P[c]), rc(R[c]);
        glm::vec3 col = pc;
        switch (mode) {
            case 1: {
                const float l = glm::length(pc);
                if (l > 2.3841858e-7f) col = pc / l;
                break;
            }
            case 2: {
                const float r2 = glm::dot(rc, rc);
                // Takes the root's direction with the parent's length; a nearly zero root column
                // is used as it is, to avoid the division.
                col = r2 <= 1e-5f ? rc : rc * (glm::length(pc) / std::sqrt(r2));
                break;
            }
            case 3: col = rc; break;
            default: break;
        }
        out[c] = glm::vec4(col, 0.0f);
    }
    // Needs the finished basis. The second form solves for out * p = P * p: with P scaling by 2 at
    // the origin, p = (1, 0, 0) and mode 1, the translation becomes 2 - 1 = 1, and p still lands
    // at 2.
    if (drop_translation)
        out[3] = glm::vec4(glm::vec3(R[3]), 1.0f);
    else
        out[3] = glm::vec4(glm::vec3(P[3]) + glm::mat3(P) * p - glm::mat3(out) * p, 1.0f);
    return out;
}

glm::mat4 face_camera(const glm::mat4& m, BillboardKind kind, const CameraBasis& cam) {
    engine::Transform t = engine::GlobalTransform{m}.compute_transform();
    t.rotation = billboard_basis(kind, t.rotation, cam.forward, cam.right, cam.up);
    return t.matrix();
}

}  // namespace quarnel_world::billboard
