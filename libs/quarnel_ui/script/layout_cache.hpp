// What the layout pass keeps from one resolve to the next: the dependency graph of the last full
// derivation by script id (node 0 being the screen), the per-node hashes of the layout inputs, the
// frame and region rows the pass resolves, and the in-scope marks of the running pass. Between full
// derivations the ledger consults it (an id without a row can only be placed by a full resolve)
// and anchor-target changes are wired into it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::layout_cache {

using ids::ScriptId;

// One frame the pass resolves: its handle, its node and, for a scroll child, the anchor that puts
// it at its scroll frame's offsets in place of its own anchors.
struct FrameRow {
    widget::FrameHandle frame{};
    uint32_t node = 0;
    std::optional<layout::Anchor> scroll_anchor{};
    bool operator==(const FrameRow&) const = default;
};

// One anchored region the pass resolves.
struct RegionRow {
    widget::RegionHandle region{};
    uint32_t node = 0;
    widget::FrameHandle owner{};
    bool font_string = false;
    bool operator==(const RegionRow&) const = default;
};

class LayoutScope {
public:
    static constexpr int32_t no_row = -1;
    static constexpr int32_t no_edge_head = -1;
    static constexpr uint32_t end_of_list = 0xFFFF'FFFFu;
    static constexpr uint32_t region_row_bit = 0x8000'0000u;

    // ---- the pass's operations -----------------------------------------------------------------
    // Prepares a full derivation of n nodes: the previous hashes are kept (extended with zeros or
    // cut to n), everything else starts over at n nodes without rows, edges or marks.
    void begin_full(size_t n);
    // Clears the marks over the node rows and empties the worklist and the changed list.
    void begin_incremental();
    // Marks every dependant, transitively, of the nodes on the worklist.
    void close();
    // Marks and pushes the node when it lies within the marks and is not marked yet.
    void mark(uint32_t node);
    // Marks every node that has a row.
    void dirty_all();
    // Adds the edge "node depends on target" when the target lies within the dependant heads.
    void add_edge(uint32_t target, uint32_t node);
    // Re-points the node's incoming edges from the old anchor targets to the new ones. False, and
    // nothing changes, when the node has no row, is a scroll child's frame row, or a new target is
    // newer than the graph (only a full derivation can place that).
    bool retarget(ScriptId node, std::span<const ScriptId> old_targets, std::span<const ScriptId> new_targets);
    // Forgets the graph and the hashes, so that the next pass derives everything with every node
    // in scope (after a pass that did not converge, and before a checking re-derivation).
    void reset() noexcept;

    // The node's row (-1 none) when the node lies within the rows.
    [[nodiscard]] int32_t row_of(uint32_t node) const noexcept {
        return node < node_rows.size() ? node_rows[node] : no_row;
    }
    [[nodiscard]] bool has_dependant_in_scope(uint32_t node) const noexcept;

    // ---- the ledger's view -----------------------------------------------------------------------
    // Same as reset.
    void clear() noexcept { reset(); }
    // Gives the id a row that depends on the given anchor targets (growing the tables as needed)
    // and returns the id; an id with a row keeps it and has its targets replaced. For building a
    // graph by hand; the pass builds its own.
    uint32_t add_node(ScriptId id, std::span<const ScriptId> targets);
    // The id when it has a row, or none.
    [[nodiscard]] std::optional<uint32_t> node_of(ScriptId id) const noexcept;
    // One past the highest node the tables have room for.
    [[nodiscard]] size_t node_table_size() const noexcept { return node_rows.size(); }
    // The number of nodes with a row.
    [[nodiscard]] size_t node_count() const noexcept;
    // The anchor targets the id's node depends on (empty without a row), in the order added.
    [[nodiscard]] std::span<const ScriptId> targets_of(ScriptId id) const noexcept;

    // ---- state ---------------------------------------------------------------------------------
    std::vector<uint64_t> previous_hashes;  // per node, as of the last resolve; 0 never hashed
    std::vector<uint64_t> current_hashes;   // per node, computed by the running full pass
    std::vector<int32_t> node_rows;         // -1 none; frame row index; region_row_bit | region row
    std::vector<int32_t> dependant_heads;   // per node, first edge of its dependants; -1 none
    std::vector<uint32_t> edge_targets;     // per edge, the dependant node
    std::vector<uint32_t> edge_next;        // per edge, the next edge of the list; end_of_list ends
    std::vector<uint32_t> free_edges;       // slots released by retarget, taken first
    std::vector<uint8_t> in_scope;          // per node, 1 when resolved by the running pass
    std::vector<uint32_t> worklist;
    std::vector<FrameRow> frame_rows;
    std::vector<RegionRow> region_rows;
    std::vector<std::pair<uint32_t, uint64_t>> changed;  // (node, new hash) of an incremental pass
    uint64_t live_node_count = 0;
    std::optional<layout::Rect> last_screen;
    // Set by an incremental pass while the checking switch is on: the caller re-derives the frame
    // from scratch and compares.
    bool rederive_requested = false;

private:
    void unlink_edge(uint32_t target, uint32_t node);
    void grow_to(size_t n);
    // Per node, its anchor targets in the order added (the forward view of the edges).
    std::vector<std::vector<ScriptId>> targets_;
};

}  // namespace quarnel_ui::script::layout_cache
