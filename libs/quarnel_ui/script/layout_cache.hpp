// What the layout pass keeps from one resolve to the next that the ledger consults: the dependency
// graph of the last resolve, by script id. A change to an id the graph holds can be named cheaply
// and re-derived alone; an id the graph does not hold can only be placed by a full resolve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_ui/script/ids.hpp"

namespace quarnel_ui::script::layout_cache {

using ids::ScriptId;

class LayoutScope {
public:
    // Drops the whole graph (a full resolve rebuilds it).
    void clear() noexcept;

    // Gives the id a node that depends on the given anchor targets and returns the node's index;
    // an id that already has a node keeps it and has its targets replaced.
    uint32_t add_node(ScriptId id, std::span<const ScriptId> targets);

    // The node of the id, or none.
    [[nodiscard]] std::optional<uint32_t> node_of(ScriptId id) const noexcept;
    // One past the highest id the node table has room for.
    [[nodiscard]] size_t node_table_size() const noexcept { return node_of_id_.size(); }
    [[nodiscard]] size_t node_count() const noexcept { return targets_.size(); }
    // The anchor targets the id's node depends on (empty without a node), in the order added.
    [[nodiscard]] std::span<const ScriptId> targets_of(ScriptId id) const noexcept;

    // Rewires the id's node from the old targets to the new ones: drops its dependency on each old
    // target and adds one on each new target. False, and nothing changes, when the id has no node
    // or a new target has none (the graph cannot place it without a full resolve).
    bool retarget(ScriptId id, std::span<const ScriptId> old_targets, std::span<const ScriptId> new_targets);

private:
    std::vector<std::optional<uint32_t>> node_of_id_;
    std::vector<std::vector<ScriptId>> targets_;
};

}  // namespace quarnel_ui::script::layout_cache
