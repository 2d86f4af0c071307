// Visibility: what an entity asks for (Visibility), what it gets from its ancestors
// (InheritedVisibility, computed in PostUpdate's VisibilityPropagate) and whether some view sees it
// this frame (ViewVisibility, written by the visibility check). RenderLayers say which cameras may
// draw it; Name is a readable label.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/plugin.hpp"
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
// whatever its parent, Inherited follows the parent (a root counts as visible).
void propagate_visibility(World& w);

// Adds InheritedVisibility and ViewVisibility to entities given a Visibility, and the propagation.
struct VisibilityPlugin final : Plugin {
    std::string name() const override { return "engine::VisibilityPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
