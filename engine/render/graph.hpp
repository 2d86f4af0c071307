// The render graph: per graph kind (3-D, 2-D) labelled nodes run for each view in an order given by
// edges (ties by the order of adding). A node under an engine label can be replaced by a feature's
// own; edges stay.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/view.hpp"

namespace engine::render {

struct ViewNode {
    virtual ~ViewNode() = default;
    virtual void run(gpu::Encoder& encoder, const ExtractedView& view, ViewTarget& target, World& render_world) = 0;
};

// A node that does nothing: marks a point in the order.
struct EmptyNode final : ViewNode {
    void run(gpu::Encoder&, const ExtractedView&, ViewTarget&, World&) override {}
};

namespace node3d {
inline constexpr Label StartMainPass{"start_main_pass"}, MainOpaque{"main_opaque_pass_3d"},
    MainTransparent{"main_transparent_pass_3d"}, EndMainPass{"end_main_pass"}, StartPost{"start_post"},
    Bloom{"bloom"}, Tonemapping{"tonemapping"}, EndPost{"end_post"}, Upscaling{"upscaling"};
}
namespace node2d {
inline constexpr Label MainOpaque{"main_opaque_pass_2d"}, MainTransparent{"main_transparent_pass_2d"},
    EndMainPass{"end_main_pass_2d"}, Ui{"ui"}, Upscaling{"upscaling"};
}

class RenderGraph {
public:
    void add_node(Graph g, Label label, std::unique_ptr<ViewNode> node);
    // Puts a new node under an existing label (or adds it when the label is new).
    void replace_node(Graph g, Label label, std::unique_ptr<ViewNode> node);
    // Each label runs after the one before it.
    void add_edges(Graph g, std::initializer_list<Label> chain);
    bool has_node(Graph g, Label label) const;
    // Node labels in run order (an edge cycle is broken in adding order).
    std::vector<Label> order(Graph g) const;
    void run(Graph g, gpu::Encoder& encoder, const ExtractedView& view, ViewTarget& target, World& render_world);

private:
    struct Node {
        Label label;
        std::unique_ptr<ViewNode> node;
    };
    struct Sub {
        std::vector<Node> nodes;
        std::vector<std::pair<Label, Label>> edges;
    };
    Sub& sub(Graph g) { return subs_[size_t(g)]; }
    const Sub& sub(Graph g) const { return subs_[size_t(g)]; }
    Sub subs_[2];
};

}  // namespace engine::render
