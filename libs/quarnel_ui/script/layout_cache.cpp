#include "quarnel_ui/script/layout_cache.hpp"

#include <algorithm>

namespace quarnel_ui::script::layout_cache {

void LayoutScope::clear() noexcept {
    node_of_id_.clear();
    targets_.clear();
}

uint32_t LayoutScope::add_node(ScriptId id, std::span<const ScriptId> targets) {
    if (id >= node_of_id_.size()) node_of_id_.resize(size_t(id) + 1);
    auto& node = node_of_id_[id];
    if (!node) {
        node = static_cast<uint32_t>(targets_.size());
        targets_.emplace_back();
    }
    targets_[*node].assign(targets.begin(), targets.end());
    return *node;
}

std::optional<uint32_t> LayoutScope::node_of(ScriptId id) const noexcept {
    if (id >= node_of_id_.size()) return std::nullopt;
    return node_of_id_[id];
}

std::span<const ScriptId> LayoutScope::targets_of(ScriptId id) const noexcept {
    const auto node = node_of(id);
    if (!node) return {};
    return targets_[*node];
}

bool LayoutScope::retarget(ScriptId id, std::span<const ScriptId> old_targets,
                           std::span<const ScriptId> new_targets) {
    const auto node = node_of(id);
    if (!node) return false;
    for (const ScriptId target : new_targets)
        if (!node_of(target)) return false;
    auto& targets = targets_[*node];
    for (const ScriptId target : old_targets) {
        // One dependency per old target: an anchor pair that named the target twice keeps the other.
        if (const auto it = std::find(targets.begin(), targets.end(), target); it != targets.end())
            targets.erase(it);
    }
    targets.insert(targets.end(), new_targets.begin(), new_targets.end());
    return true;
}

}  // namespace quarnel_ui::script::layout_cache
