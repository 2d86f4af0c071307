// Visibility: what an entity asks for (Visibility), what it gets from its ancestors
// (InheritedVisibility, computed in PostUpdate's VisibilityPropagate) and whether some view sees it
// this frame (ViewVisibility, written by the visibility check). RenderLayers say which cameras may
// draw it; Aabb bounds it for culling; Name is a readable label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

enum class Visibility : unsigned char { Inherited, Hidden, Visible };

struct InheritedVisibility {
    bool v = false;
    bool get() const { return v; }
    bool operator==(const InheritedVisibility&) const = default;
};

struct ViewVisibility {
    bool v = false;
    bool get() const { return v; }
    void set() { v = true; }
    bool operator==(const ViewVisibility&) const = default;
};

// A local-space bounding box (centre and half extents), tested against view frustums.
struct Aabb {
    glm::vec3 center{0.0f}, half{0.0f};
    static Aabb from_min_max(glm::vec3 lo, glm::vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    glm::vec3 min() const { return center - half; }
    glm::vec3 max() const { return center + half; }
    bool operator==(const Aabb&) const = default;
};
// Markers: never culled by the frustum; keep the Aabb given by hand instead of one from the mesh.
struct NoFrustumCulling {};
struct NoAutoAabb {};

// Layers 0..63; an entity without RenderLayers is on layer 0.
struct RenderLayers {
    uint64_t mask = 1;
    static RenderLayers only(unsigned layer) { return {layer < 64 ? uint64_t(1) << layer : 0}; }
    static RenderLayers none() { return {0}; }
    RenderLayers with(unsigned layer) const { return {mask | only(layer).mask}; }
    RenderLayers without(unsigned layer) const { return {mask & ~only(layer).mask}; }
    bool intersects(RenderLayers o) const { return (mask & o.mask) != 0; }
    bool operator==(const RenderLayers&) const = default;
};

struct Name {
    std::string v;
    bool operator==(const Name&) const = default;
};

// Inherited visibility from the roots down: Hidden hides the subtree, Visible shows the entity
// whatever its parent, Inherited follows the parent (a root counts as visible). As with transforms,
// only subtrees whose root changed (Visibility or ChildOf) after `since`, or lost its parent, are
// recomputed; `since` = 0 recomputes everything.
void propagate_visibility(World& w, Tick since = 0, const std::vector<Entity>& unparented = {});

// Adds InheritedVisibility and ViewVisibility to entities given a Visibility, and the propagation.
struct VisibilityPlugin final : Plugin {
    std::string name() const override { return "engine::VisibilityPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
