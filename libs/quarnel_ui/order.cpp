// The draw order: one walk over the arena's slots, a stable sort by packed key (skipped when the
// walk found exactly what it found last time), and the top-down hit test over the sorted list.
#include "quarnel_ui/order.hpp"

#include <algorithm>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::order {

namespace order_detail {

constexpr std::string_view kCacheBorrowedTwice = "draw order cache borrowed twice";

// Holds the arena's cache exclusively for one traversal.
class CacheBorrow {
public:
    explicit CacheBorrow(widget::DrawCacheSlot& slot) : slot_(slot) {
        if (slot_.borrowed) engine::fatal(kCacheBorrowedTwice);
        slot_.borrowed = true;
        if (!slot_.cache) slot_.cache = std::make_shared<OrderCache>();
        cache_ = static_cast<OrderCache*>(slot_.cache.get());
    }
    ~CacheBorrow() { slot_.borrowed = false; }
    CacheBorrow(const CacheBorrow&) = delete;
    CacheBorrow& operator=(const CacheBorrow&) = delete;
    OrderCache& cache() { return *cache_; }

private:
    widget::DrawCacheSlot& slot_;
    OrderCache* cache_ = nullptr;
};

// The strata and level part of a key: entries agreeing here form one hit-test group.
constexpr ZKey group_of(ZKey key) { return key >> 44; }

}  // namespace order_detail

ZKey frame_key(uint8_t strata, uint16_t level, uint32_t sequence) {
    return (ZKey(strata & 0xFu) << 60) | (ZKey(level) << 44) | (ZKey(sequence & 0x3FFFFu) << 21);
}

ZKey region_key(ZKey frame, uint8_t layer, bool font_string, int8_t sublevel, uint32_t order) {
    ZKey key = frame;
    key |= ZKey(layer & 0x7u) << 41;
    if (font_string) key |= ZKey(1) << 39;
    key += 0x100000;  // bit 20: every region sorts after its own frame
    key |= ZKey(uint8_t(int(sublevel) + 128)) << 12;
    key |= ZKey(order & 0xFFFFu);  // stays in bits 0-11 below 4,096 attached regions
    return key;
}

DrawOrder traversal(widget::WidgetArena& arena) {
    order_detail::CacheBorrow borrow(arena.draw_cache);
    OrderCache& cache = borrow.cache();
    std::vector<ZEntry>& list = cache.scratch;
    list.clear();
    for (auto [handle, frame] : arena.iter_frames()) {
        if (!frame.visible) continue;
        const ZKey fkey = frame_key(frame.strata, frame.level, frame.sequence);
        list.push_back(ZEntry{handle, fkey});
        for (const widget::RegionHandle r : frame.regions) {
            const widget::Region* region = arena.region(r);
            if (!region || region->detached) continue;
            list.push_back(ZEntry{
                r, region_key(fkey, region->layer, region->kind == widget::region_kind::font_string,
                              region->sublevel, region->order)});
        }
    }
    if (cache.sorted && list == cache.unsorted) return cache.sorted;

    auto sorted = std::make_shared<std::vector<ZEntry>>(list);
    std::stable_sort(sorted->begin(), sorted->end(),
                     [](const ZEntry& a, const ZEntry& b) { return a.key < b.key; });
    cache.unsorted.swap(list);
    cache.sorted = std::move(sorted);
    return cache.sorted;
}

std::optional<widget::FrameHandle> hit_test(const std::vector<ZEntry>& order, const HitFilter& filter) {
    size_t end = order.size();
    while (end > 0) {
        const ZKey group = order_detail::group_of(order[end - 1].key);
        size_t start = end - 1;
        while (start > 0 && order_detail::group_of(order[start - 1].key) == group) --start;
        for (size_t i = start; i < end; ++i) {
            const auto* frame = std::get_if<widget::FrameHandle>(&order[i].target);
            if (frame && filter(*frame)) return *frame;
        }
        end = start;
    }
    return std::nullopt;
}

bool hit_rect_contains(const layout::Rect& rect, const std::array<float, 4>& insets, float x, float y) {
    const float left = rect.left + insets[0];
    const float right = std::max(rect.right - insets[1], left);
    const float top = rect.top - insets[2];
    const float bottom = std::min(rect.bottom + insets[3], top);
    return left <= x && x <= right && bottom <= y && y <= top;
}

}  // namespace quarnel_ui::order
