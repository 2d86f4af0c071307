#include "quarnel_ui/script/layout_cache.hpp"

#include <algorithm>

namespace quarnel_ui::script::layout_cache {

void LayoutScope::begin_full(size_t n) {
    previous_hashes.resize(n, 0);
    current_hashes.assign(n, 0);
    node_rows.assign(n, no_row);
    dependant_heads.assign(n, no_edge_head);
    in_scope.assign(n, 0);
    edge_targets.clear();
    edge_next.clear();
    free_edges.clear();
    worklist.clear();
    frame_rows.clear();
    region_rows.clear();
    changed.clear();
    if (targets_.size() > n) targets_.resize(n);
    for (auto& targets : targets_) targets.clear();
    targets_.resize(n);
}

void LayoutScope::begin_incremental() {
    in_scope.assign(node_rows.size(), 0);
    worklist.clear();
    changed.clear();
}

void LayoutScope::mark(uint32_t node) {
    if (node >= in_scope.size() || in_scope[node]) return;
    in_scope[node] = 1;
    worklist.push_back(node);
}

void LayoutScope::close() {
    while (!worklist.empty()) {
        const uint32_t node = worklist.back();
        worklist.pop_back();
        if (node >= dependant_heads.size()) continue;
        for (int32_t edge = dependant_heads[node]; edge != no_edge_head;) {
            mark(edge_targets[size_t(edge)]);
            const uint32_t next = edge_next[size_t(edge)];
            edge = next == end_of_list ? no_edge_head : int32_t(next);
        }
    }
}

void LayoutScope::dirty_all() {
    for (size_t node = 0; node < node_rows.size() && node < in_scope.size(); ++node)
        if (node_rows[node] != no_row) in_scope[node] = 1;
}

bool LayoutScope::has_dependant_in_scope(uint32_t node) const noexcept {
    if (node >= dependant_heads.size()) return false;
    for (int32_t edge = dependant_heads[node]; edge != no_edge_head;) {
        const uint32_t dependant = edge_targets[size_t(edge)];
        if (dependant < in_scope.size() && in_scope[dependant]) return true;
        const uint32_t next = edge_next[size_t(edge)];
        edge = next == end_of_list ? no_edge_head : int32_t(next);
    }
    return false;
}

void LayoutScope::add_edge(uint32_t target, uint32_t node) {
    if (target >= dependant_heads.size()) return;
    const int32_t head = dependant_heads[target];
    const uint32_t next = head == no_edge_head ? end_of_list : uint32_t(head);
    uint32_t slot;
    if (!free_edges.empty()) {
        slot = free_edges.back();
        free_edges.pop_back();
        edge_targets[slot] = node;
        edge_next[slot] = next;
    } else {
        slot = uint32_t(edge_targets.size());
        edge_targets.push_back(node);
        edge_next.push_back(next);
    }
    dependant_heads[target] = int32_t(slot);
    if (node < targets_.size()) targets_[node].push_back(target);
}

void LayoutScope::unlink_edge(uint32_t target, uint32_t node) {
    if (target >= dependant_heads.size()) return;
    uint32_t previous = end_of_list;
    for (int32_t edge = dependant_heads[target]; edge != no_edge_head;) {
        const uint32_t slot = uint32_t(edge);
        const uint32_t next = edge_next[slot];
        if (edge_targets[slot] == node) {
            if (previous == end_of_list)
                dependant_heads[target] = next == end_of_list ? no_edge_head : int32_t(next);
            else
                edge_next[previous] = next;
            free_edges.push_back(slot);
            if (node < targets_.size()) {
                auto& targets = targets_[node];
                if (const auto it = std::find(targets.begin(), targets.end(), target); it != targets.end())
                    targets.erase(it);
            }
            return;
        }
        previous = slot;
        edge = next == end_of_list ? no_edge_head : int32_t(next);
    }
}

bool LayoutScope::retarget(ScriptId node, std::span<const ScriptId> old_targets,
                           std::span<const ScriptId> new_targets) {
    const int32_t row = row_of(node);
    if (row == no_row) return false;
    if ((uint32_t(row) & region_row_bit) == 0 && size_t(row) < frame_rows.size() && frame_rows[size_t(row)].scroll_anchor)
        return false;
    for (const ScriptId target : new_targets)
        if (target >= dependant_heads.size()) return false;
    for (const ScriptId target : old_targets) unlink_edge(target, node);
    for (const ScriptId target : new_targets) add_edge(target, node);
    return true;
}

void LayoutScope::reset() noexcept {
    previous_hashes.clear();
    current_hashes.clear();
    node_rows.clear();
    dependant_heads.clear();
    edge_targets.clear();
    edge_next.clear();
    free_edges.clear();
    in_scope.clear();
    worklist.clear();
    frame_rows.clear();
    region_rows.clear();
    changed.clear();
    for (auto& targets : targets_) targets.clear();
    live_node_count = 0;
    last_screen.reset();
}

void LayoutScope::grow_to(size_t n) {
    if (n <= node_rows.size()) return;
    previous_hashes.resize(std::max(previous_hashes.size(), n), 0);
    current_hashes.resize(std::max(current_hashes.size(), n), 0);
    node_rows.resize(n, no_row);
    dependant_heads.resize(n, no_edge_head);
    in_scope.resize(n, 0);
    if (targets_.size() < n) targets_.resize(n);
}

uint32_t LayoutScope::add_node(ScriptId id, std::span<const ScriptId> targets) {
    size_t n = size_t(id) + 1;
    for (const ScriptId target : targets) n = std::max(n, size_t(target) + 1);
    grow_to(n);
    if (node_rows[id] == no_row) {
        node_rows[id] = int32_t(frame_rows.size());
        frame_rows.push_back(FrameRow{{}, id, std::nullopt});
    }
    while (!targets_[id].empty()) unlink_edge(targets_[id].front(), id);
    for (const ScriptId target : targets) add_edge(target, id);
    return id;
}

std::optional<uint32_t> LayoutScope::node_of(ScriptId id) const noexcept {
    if (row_of(id) == no_row) return std::nullopt;
    return id;
}

size_t LayoutScope::node_count() const noexcept {
    return size_t(std::count_if(node_rows.begin(), node_rows.end(), [](int32_t row) { return row != no_row; }));
}

std::span<const ScriptId> LayoutScope::targets_of(ScriptId id) const noexcept {
    if (row_of(id) == no_row || id >= targets_.size()) return {};
    return targets_[id];
}

}  // namespace quarnel_ui::script::layout_cache
