// What the layout step keeps between frames so that a frame solves only what changed: per node, the
// values its layout read (its Node, the strings, font and wrapping of its text, the source size of
// an automatic image, its node children, its parent, its stacking and clipping markers), the sizes
// it was measured at and the box it was placed in, and the stack index and clip it was given.
//
// A write that leaves those values as they were (a text written with the string it shows, a node
// set to itself) changes nothing here, so it costs no layout. A node whose values differ marks
// itself and its ancestors: only they are measured and placed again; a child of theirs placed with
// the box it had before keeps its subtree's boxes. Anything that changes the set of nodes or their
// links (a node added or removed, a new parent, new children, a clipping marker) and a new
// viewport, scale or text backend solve the whole interface again.
//
// Only layout.cpp includes this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"

namespace engine {
template <class A>
class Assets;
}

namespace engine::ui_layout_detail {

using Len = std::optional<float>;

// One node's box as the flow placed it, before rounding, in physical pixels.
struct Placed {
    glm::vec2 pos{0.0f}, size{0.0f};
    BorderRect border, padding;
    bool displayed = true;
};

// The arguments a node was measured with (see Solver::measure) and what came out.
struct MeasureKey {
    Len bw, bh, avail, fw, fh;
    bool operator==(const MeasureKey&) const = default;
};

// The box a node was placed in (see Solver::place).
struct PlaceKey {
    glm::vec2 pos{0.0f}, size{0.0f};
    float basis_w = 0;
    bool operator==(const PlaceKey&) const = default;
};

// The values of one node that its size, its place and the stack read.
struct NodeInputs {
    Node node;
    bool has_text = false;
    std::vector<std::string> text;  // the spans' strings (their colours size nothing)
    std::optional<TextFont> font;
    std::optional<TextLayout> text_layout;
    std::optional<glm::vec2> image;  // texels of an automatic image's source or rectangle
    std::vector<Entity> kids;        // node children in child order
    Entity parent = Entity::PLACEHOLDER;  // the ChildOf parent, node or not
    int32_t z = 0;
    std::optional<int32_t> global_z;
    bool clips = false;  // ClipChildren
};

struct NodeMemo {
    Entity e = Entity::PLACEHOLDER;  // PLACEHOLDER: no node at this index
    NodeInputs in;
    // Valid for the current values: cleared when the node or a descendant changes.
    std::vector<std::pair<MeasureKey, glm::vec2>> measures;
    enum class Laid : uint8_t { No, Placed, Hidden };
    Laid laid = Laid::No;
    PlaceKey placed_by;
    Placed placed;
    uint32_t stack_index = 0;
    std::optional<URect> clip;
    uint32_t seen = 0;         // the pass that last looked at its values
    uint32_t invalidated = 0;  // the pass that last cleared its memos
};

struct LayoutMemo {
    static constexpr uint32_t kNone = ~0u;
    bool valid = false;  // false: the next step solves everything
    UiViewport viewport;
    std::vector<NodeMemo> nodes;   // one per node, in the node store's order
    std::vector<uint32_t> slot_of;  // by entity index: the node's place in `nodes`, or kNone
    std::vector<Entity> all;       // every node, in the same order
    std::vector<Entity> roots;     // nodes whose parent is not a node, in the same order
    uint32_t pass = 0;

    NodeMemo* find(Entity e) {
        if (e.index >= slot_of.size() || slot_of[e.index] == kNone) return nullptr;
        NodeMemo& m = nodes[slot_of[e.index]];
        return m.e == e ? &m : nullptr;
    }
    NodeMemo& at(Entity e) { return nodes[slot_of[e.index]]; }
    const NodeMemo& at(Entity e) const { return nodes[slot_of[e.index]]; }
};

// The texels an automatic image node sizes itself by; none for any other image or without a size.
std::optional<glm::vec2> image_texels(const ImageNode* img, const Assets<Image>* images);

// The current values of a node.
NodeInputs read_inputs(const World& w, Entity e, const Assets<Image>* images);

}  // namespace engine::ui_layout_detail
