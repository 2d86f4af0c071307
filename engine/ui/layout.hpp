// The layout step of the node interface (the UiLayout set of PostUpdate): the flex subset the
// program's screens use, over every node tree, into ComputedNode, and the global draw order
// (UiStack).
//
// The subset: display none; relative and absolute positioning; sizes in pixels, percent and
// viewport units; max width; margins, paddings and borders (border-box sizing: width and height
// include padding and border; automatic margins count as 0); row and column direction without
// wrapping, growing or shrinking; justify start, centre, end and space-between; align stretch,
// start, centre and end; row and column gaps. A leaf text node takes its size from the
// TextBackend; a leaf image node in the automatic mode from its source (texels count as logical
// pixels, the aspect kept when one side is given).
//
// Every root (a node without a parent node) is laid out against the default interface camera's
// viewport: its automatic width and height fill the viewport, its percent lengths and insets are of
// the viewport. Scale: physical pixels per logical pixel = the target's scale factor (a zero or
// non-finite one counts as 1) × UiScale. Edges are rounded to whole physical pixels.
//
// Stack order: root trees and nodes with a GlobalZIndex form the global stack, ordered by their
// GlobalZIndex (0 for roots without one), then their ZIndex, then tree order; inside each, a node
// comes before its children, and siblings go by ZIndex, then child order.
//
// The step writes ComputedNode and UiStack only when a value differs. It keeps what each node's
// layout read and solves only what a frame's writes changed: a write that leaves the values as
// they were (a text written with the string it shows) costs nothing, a node whose size or style
// changed is measured and placed again with its ancestors and whatever they move, and a change to
// the set of nodes or their links, the viewport, the scale or the text backend solves everything.
// A partial solve gives exactly what a full one does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ui/node.hpp"

namespace engine {

// Displayed nodes in draw order: the first is drawn first (lowest).
struct UiStack {
    std::vector<Entity> nodes;
    bool operator==(const UiStack&) const = default;
};

// Where the interface was last laid out: the viewport of the default interface camera in physical
// pixels of its target, and the scale. on_window: the target is the primary window, so the pointer
// can reach the nodes.
struct UiViewport {
    glm::vec2 offset{0.0f}, size{0.0f};
    float scale_factor = 1;
    bool on_window = false;
    bool operator==(const UiViewport&) const = default;
};

// What the layout step has done since the world began: the frames in which it solved the flow
// (fully or in part), the full solves among them, and how many nodes it placed and texts it
// measured in them.
struct UiLayoutCounters {
    uint64_t solves = 0, full_solves = 0, nodes_placed = 0, texts_measured = 0;
};

// The viewport the layout uses this frame: the first active camera with IsDefaultUiCamera, else
// the primary window; none when neither exists or its size is 0.
std::optional<UiViewport> ui_viewport(World& w);

// The whole layout, for a viewport; writes ComputedNode and UiStack where they differ.
void layout_ui(World& w, const UiViewport& viewport);

// The step of the UiLayout set, solving what changed since its last run. `removed`: the entities
// that lost a component the layout reads since then; `full`: solve everything.
void ui_layout(World& w, std::span<const Entity> removed, bool full = false);
// The same, knowing only whether anything was removed (which then solves everything).
void ui_layout(World& w, bool removed);

}  // namespace engine
