// The draw and hit order of the frame tree: one sorted list of the visible frames and regions with
// packed 64-bit keys, drawn first to last; read from the top down it says which frame the pointer
// is over. The extraction of draw quads, the pointer and mouse-wheel hit tests and the edit-box
// click routing all read the same list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::widget {
struct WidgetArena;
}

namespace quarnel_ui::order {

// One entry of the draw order: a frame or a region.
using ZTarget = std::variant<widget::FrameHandle, widget::RegionHandle>;

// The packed sort key. A frame's: strata in bits 60-63, level in 44-59, creation sequence in
// 21-38. A region's starts from its frame's and adds its layer (41-43), a font-string bit (39),
// bit 20 (so it sorts after its frame), sublevel + 128 (12-19) and its creation order's low 16
// bits ORed into 0-15. Exact while sequences stay below 2^18, which the arena keeps by
// renumbering.
using ZKey = uint64_t;

ZKey frame_key(uint8_t strata, uint16_t level, uint32_t sequence);
ZKey region_key(ZKey frame, uint8_t layer, bool font_string, int8_t sublevel, uint32_t order);

struct ZEntry {
    ZTarget target{};
    ZKey key = 0;
    bool operator==(const ZEntry&) const = default;
};

// The sorted list, shared and read-only; callers may keep it while they work.
using DrawOrder = std::shared_ptr<const std::vector<ZEntry>>;

// What the arena keeps of the last traversal: its unsorted list and the sorted list made from it.
struct OrderCache {
    std::vector<ZEntry> unsorted{};
    DrawOrder sorted{};
    std::vector<ZEntry> scratch{};  // the list being built, kept for its storage
};

// The draw order of the arena's visible frames and their attached regions, in ascending key order
// (ties keep traversal order). When nothing feeding the keys changed since the last call, the
// same shared list comes back without sorting. Borrows the arena's cache for the call.
DrawOrder traversal(widget::WidgetArena& arena);

// Answers whether a frame is hit.
using HitFilter = std::function<bool(widget::FrameHandle)>;

// The frame the filter accepts first, visiting strata and level groups from the top down and, in
// one group, frames in ascending key order (lowest creation sequence first); none when no frame is
// accepted.
std::optional<widget::FrameHandle> hit_test(const std::vector<ZEntry>& order, const HitFilter& filter);

// The hit-rectangle test of the pointer and wheel filters: the frame's rectangle shrunk by its
// insets (left, right, top, bottom), borders included. An over-inset rectangle shrinks to the line
// x = left + left inset (y = top - top inset) instead of turning inside out.
bool hit_rect_contains(const layout::Rect& rect, const std::array<float, 4>& insets, float x, float y);

}  // namespace quarnel_ui::order
