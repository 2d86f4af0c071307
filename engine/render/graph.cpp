/*
 * Stores nodes and ordering edges per graph kind and runs the nodes of one graph for a view. Edges
 * refer to labels, not to nodes, so they can be added before their nodes and survive a node's
 * replacement. The order is worked out afresh on each run, so later additions take effect without
 * any rebuild step.
 */
#include "engine/render/graph.hpp"

#include <algorithm>

namespace engine::render {

void RenderGraph::add_node(Graph g, Label label, std::unique_ptr<ViewNode> node) {
    Sub& s = sub(g);
    for (auto& n : s.nodes)
        if (n.label == label) {
            // Keeps the label's position in the list, so a replacement does not change how ties
            // are broken.
            n.node = std::move(node);
            return;
        }
    s.nodes.push_back({label, std::move(node)});
}

void RenderGraph::replace_node(Graph g, Label label, std::unique_ptr<ViewNode> node) { add_node(g, label, std::move(node)); }

void RenderGraph::add_edges(Graph g, std::initializer_list<Label> chain) {
    const Label* prev = nullptr;
    for (const Label& l : chain) {
        if (prev) sub(g).edges.emplace_back(*prev, l);
        prev = &l;
    }
}

bool RenderGraph::has_node(Graph g, Label label) const {
    const Sub& s = sub(g);
    return std::any_of(s.nodes.begin(), s.nodes.end(), [&](const Node& n) { return n.label == label; });
}

std::vector<Label> RenderGraph::order(Graph g) const {
    const Sub& s = sub(g);
    size_t n = s.nodes.size();
    auto index = [&](Label l) -> size_t {
        for (size_t i = 0; i < n; ++i)
            if (s.nodes[i].label == l) return i;
        // n marks a label without a node; edges that name one are skipped below, as are edges from
        // a label to itself.
        return n;
    };
    std::vector<std::vector<size_t>> before(n);  // before[i]: nodes that must run before i
    for (const auto& [a, b] : s.edges) {
        size_t ia = index(a), ib = index(b);
        if (ia < n && ib < n && ia != ib) before[ib].push_back(ia);
    }
    std::vector<bool> done(n, false);
    std::vector<Label> out;
    while (out.size() < n) {
        bool progressed = false;
        for (size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            bool ready = std::all_of(before[i].begin(), before[i].end(), [&](size_t j) { return done[j]; });
            if (!ready) continue;
            done[i] = true;
            out.push_back(s.nodes[i].label);
            progressed = true;
            // Without the restart, a node freed by this one but added earlier would have to wait
            // for the next sweep.
            break;  // restart: earliest-added ready node first
        }
        if (!progressed) {
            // A cycle: take the earliest node left.
            for (size_t i = 0; i < n; ++i)
                if (!done[i]) {
                    done[i] = true;
                    out.push_back(s.nodes[i].label);
                    break;
                }
        }
    }
    return out;
}

void RenderGraph::run(Graph g, gpu::Encoder& encoder, const ExtractedView& view, ViewTarget& target, World& render_world) {
    Sub& s = sub(g);
    // A label may hold a null node; it keeps its place in the order but runs nothing.
    for (Label l : order(g))
        for (auto& n : s.nodes)
            if (n.label == l && n.node) n.node->run(encoder, view, target, render_world);
}

}  // namespace engine::render
