// Local and global transforms. GlobalTransform is the world-from-local matrix, computed in PostUpdate
// (TransformPropagate) as parent global × child local down the hierarchy; it is written only when
// it differs, so Changed<GlobalTransform> means a real move.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

struct Transform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    static Transform from_translation(glm::vec3 t) { return Transform{t}; }
    static Transform from_xyz(float x, float y, float z) { return Transform{{x, y, z}}; }
    // At `eye`, its forward axis (-Z) towards `target`, with `up` as near to its +Y as possible.
    static Transform looking_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up);
    glm::mat4 matrix() const;
    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, -1); }
    // This transform applied after `child` (parent ∘ child).
    Transform mul(const Transform& child) const;
    bool operator==(const Transform&) const = default;
};

struct GlobalTransform {
    glm::mat4 m{1.0f};

    static GlobalTransform from(const Transform& t) { return {t.matrix()}; }
    glm::vec3 translation() const { return glm::vec3(m[3]); }
    // Decomposes into translation, rotation and scale (a negative determinant flips the x scale).
    Transform compute_transform() const;
    GlobalTransform mul(const Transform& child) const { return {m * child.matrix()}; }
    glm::vec3 transform_point(glm::vec3 p) const { return glm::vec3(m * glm::vec4(p, 1.0f)); }
    bool operator==(const GlobalTransform&) const = default;
};

// The global transform from the local transforms up the parent chain, for a pose needed before
// propagation runs (entities without Transform count as identity).
GlobalTransform compute_global(const World& w, Entity e);

// Recomputes GlobalTransform from the roots down. Only subtrees whose root moved since `since` are
// recomputed: an entity whose Transform or ChildOf changed after that tick, or that lost its parent
// (`unparented`), and everything below it. `since` = 0 recomputes everything.
void propagate_transforms(World& w, Tick since = 0, const std::vector<Entity>& unparented = {});

// Adds GlobalTransform to entities given a Transform, and the propagation in PostUpdate.
struct TransformPlugin final : Plugin {
    std::string name() const override { return "engine::TransformPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
