// The frame tree of the interface: every frame and region that the layout files and scripts
// create, the small generation handles that name them, and the indexes the rest of the interface
// walks (frames by name, frames that tick, tooltips, minimaps, edit boxes). Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/widget/propagation.hpp"

namespace quarnel_ui::widget {

// Frame kinds, numbered as the interface numbers them everywhere.
enum class FrameKind : uint8_t {
    Frame = 0,
    WorldFrame = 1,
    Button = 2,
    LootButton = 3,
    CheckButton = 4,
    EditBox = 5,
    StatusBar = 6,
    Slider = 7,
    ScrollFrame = 8,
    Model = 9,
    PlayerModel = 10,
    DressUpModel = 11,
    TabardModel = 12,
    MessageFrame = 13,
    ScrollingMessageFrame = 14,
    ColorSelect = 15,
    SimpleHTML = 16,
    MovieFrame = 17,
    GameTooltip = 18,
    Minimap = 19,
};

// Frame strata, lowest first; 0 has no word and belongs to the world frame.
namespace strata {
inline constexpr uint8_t world = 0, background = 1, low = 2, medium = 3, high = 4, dialog = 5,
                         fullscreen = 6, fullscreen_dialog = 7, tooltip = 8;
}  // namespace strata

// Draw layers of regions, lowest first.
namespace draw_layer {
inline constexpr uint8_t background = 0, border = 1, artwork = 2, overlay = 3, highlight = 4;
}  // namespace draw_layer

// Region kinds.
namespace region_kind {
inline constexpr uint8_t texture = 0, font_string = 1;
}  // namespace region_kind

// Slots of one record type with their generations, and a last-in first-out list of the vacant
// ones. A handle resolves only while its slot is occupied at the handle's generation.
template <class T, class Handle>
class Arena {
public:
    struct Slot {
        std::optional<T> record{};
        uint32_t generation = 0;

        Slot() = default;
        Slot(std::optional<T> r, uint32_t g) : record(std::move(r)), generation(g) {}
        Slot(const Slot&) = default;
        Slot& operator=(const Slot&) = default;
        // Moving only fails when memory runs out, which stops the program anyway; saying so lets a
        // growing slot list move its records instead of copying every one.
        Slot(Slot&&) noexcept = default;
        Slot& operator=(Slot&&) noexcept = default;
    };

    std::vector<Slot> slots{};
    std::vector<uint32_t> free{};

    bool contains(Handle h) const {
        return h.index < slots.size() && slots[h.index].record && slots[h.index].generation == h.generation;
    }
    T* get(Handle h) { return contains(h) ? &*slots[h.index].record : nullptr; }
    const T* get(Handle h) const { return contains(h) ? &*slots[h.index].record : nullptr; }

    // Stores the record in the most recently freed slot (keeping its generation), else in a new
    // slot at generation 0.
    Handle insert(T record) {
        if (!free.empty()) {
            uint32_t index = free.back();
            free.pop_back();
            slots[index].record.emplace(std::move(record));
            return Handle{index, slots[index].generation};
        }
        slots.push_back(Slot{std::move(record), 0});
        return Handle{uint32_t(slots.size() - 1), 0};
    }

    // Vacates the slot and advances its generation; false when the handle does not resolve.
    bool remove(Handle h) {
        if (!contains(h)) return false;
        Slot& slot = slots[h.index];
        slot.record.reset();
        ++slot.generation;
        free.push_back(h.index);
        return true;
    }

    size_t live_count() const { return slots.size() - free.size(); }

    // Walks the occupied slots in index order, yielding (handle, record).
    template <bool Const>
    class Iter {
        using Owner = std::conditional_t<Const, const Arena, Arena>;
        using Ref = std::conditional_t<Const, const T&, T&>;

    public:
        using value_type = std::pair<Handle, Ref>;
        using difference_type = std::ptrdiff_t;
        Iter() = default;
        Iter(Owner* owner, size_t index) : owner_(owner), index_(index) { skip(); }
        value_type operator*() const {
            auto& slot = owner_->slots[index_];
            return {Handle{uint32_t(index_), slot.generation}, *slot.record};
        }
        Iter& operator++() {
            ++index_;
            skip();
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iter& o) const { return index_ == o.index_; }

    private:
        void skip() {
            while (index_ < owner_->slots.size() && !owner_->slots[index_].record) ++index_;
        }
        Owner* owner_ = nullptr;
        size_t index_ = 0;
    };

    template <bool Const>
    struct Range {
        std::conditional_t<Const, const Arena, Arena>* owner;
        Iter<Const> begin() const { return Iter<Const>(owner, 0); }
        Iter<Const> end() const { return Iter<Const>(owner, owner->slots.size()); }
    };

    Range<true> iter() const { return {this}; }
    Range<false> iter_mut() { return {this}; }
};

struct Frame {
    KindState state{};
    std::vector<FrameHandle> children{};  // attach order
    std::vector<RegionHandle> regions{};  // attach order
    std::optional<std::string> name{};
    std::array<float, 4> hit_rect_insets{0, 0, 0, 0};  // left, right, top, bottom
    std::array<float, 2> min_resize{0, 0};             // width, height; 0 sets no bound
    std::array<float, 2> max_resize{0, 0};
    int64_t id = 0;
    std::optional<FrameHandle> parent{};
    std::optional<RegionHandle> title_region{};
    float alpha = 1.0f;
    float effective_alpha = 1.0f;
    float scale = 1.0f;
    float effective_scale = 1.0f;
    uint32_t sequence = 0;  // order among frames of equal strata and level; larger draws later
    uint32_t region_counter = 0;
    uint16_t level = 0;
    bool shown = true;
    bool visible = true;  // shown and every ancestor shown
    bool mouse_enabled = false;
    bool mouse_wheel_enabled = false;
    bool keyboard_enabled = false;
    bool clamped_to_screen = false;
    bool movable = false;
    bool resizable = false;
    bool user_placed = false;
    bool toplevel = false;
    uint8_t strata = strata::medium;
    FrameKind kind = FrameKind::Frame;
    uint8_t disabled_layers = 0;  // bit n: regions of draw layer n are not drawn
};

struct Region {
    FrameHandle owner{};
    uint32_t order = 0;  // the owner's region counter when attached
    int8_t sublevel = 0;
    uint8_t layer = draw_layer::artwork;
    uint8_t kind = region_kind::texture;
    bool detached = false;  // kept in its owner's list but neither drawn nor hit
};

// Name hashing seeded per arena from the process's random keys, so that names chosen by addons
// cannot be lined up on one bucket.
struct SeededNameHash {
    using is_transparent = void;
    uint64_t seed = 0;
    size_t operator()(std::string_view name) const noexcept;
};

// The draw order's cached traversal, kept beside the slots. The arena only holds it; the draw
// order owns its contents and its borrow.
struct DrawCacheSlot {
    std::shared_ptr<void> cache{};
    bool borrowed = false;
};

struct WidgetArena {
    // Past this, raising a frame first renumbers every live frame's sequence compactly.
    static constexpr uint32_t sequence_limit = 262'143;

    Arena<Frame, FrameHandle> frames{};
    Arena<Region, RegionHandle> regions{};
    std::vector<FrameHandle> ticking{};  // model and message frames, creation order
    std::vector<FrameHandle> tooltips{};
    std::vector<FrameHandle> minimaps{};
    std::vector<FrameHandle> edit_boxes{};
    std::unordered_map<std::string, FrameHandle, SeededNameHash, std::equal_to<>> names;
    DrawCacheSlot draw_cache{};
    uint64_t minimaps_created = 0;
    uint32_t next_sequence = 0;

    WidgetArena();

    FrameHandle create(FrameKind kind, std::optional<std::string_view> name, std::optional<FrameHandle> parent);
    // Removes the frame, its whole subtree and all their regions.
    void destroy(FrameHandle frame);

    const Frame* frame(FrameHandle h) const { return frames.get(h); }
    Frame* frame_mut(FrameHandle h) { return frames.get(h); }
    const Region* region(RegionHandle h) const { return regions.get(h); }
    Region* region_mut(RegionHandle h) { return regions.get(h); }
    bool is_live(FrameHandle h) const { return frames.contains(h); }
    bool is_live(RegionHandle h) const { return regions.contains(h); }

    // The handle stored under the exact name, also when it no longer resolves.
    std::optional<FrameHandle> lookup(std::string_view name) const;

    std::optional<RegionHandle> create_region(FrameHandle owner, uint8_t kind, uint8_t layer, int8_t sublevel);
    bool destroy_region(RegionHandle region);

    // Gives the frame the newest sequence number, renumbering all first when the counter ran out.
    void resequence_to_tail(FrameHandle frame);

    auto iter_frames() const { return frames.iter(); }
    auto iter_frames_mut() { return frames.iter_mut(); }

    // Tree propagation (propagation.cpp).
    ChangeList set_shown(FrameHandle frame, bool shown);
    void propagate_visible(FrameHandle frame, bool parent_visible, ChangeList& changes);
    ChangeList set_parent(FrameHandle frame, std::optional<FrameHandle> parent);
    std::optional<ChangeList> reparent_begin(FrameHandle frame, std::optional<FrameHandle> parent);
    ChangeList reparent_finish(FrameHandle frame, std::optional<FrameHandle> parent, bool reshow);
    bool is_ancestor(FrameHandle candidate, FrameHandle frame) const;
    void set_frame_strata(FrameHandle frame, uint8_t strata);
    void set_frame_level(FrameHandle frame, uint16_t level, bool move_children);
    uint32_t compact_levels(uint8_t strata);
    void set_scale(FrameHandle frame, float scale);
    void propagate_scale(FrameHandle frame, float parent_effective_scale);
    void set_alpha(FrameHandle frame, float alpha);
    bool set_region_owner(RegionHandle region, std::optional<FrameHandle> owner);

    bool is_toplevel(FrameHandle frame) const;
    void set_toplevel(FrameHandle frame, bool value);
    bool is_mouse_enabled(FrameHandle frame) const;
    void set_mouse_enabled(FrameHandle frame, bool value);
    bool is_mouse_wheel_enabled(FrameHandle frame) const;
    void set_mouse_wheel_enabled(FrameHandle frame, bool value);
    bool is_keyboard_enabled(FrameHandle frame) const;
    void set_keyboard_enabled(FrameHandle frame, bool value);
    bool is_clamped_to_screen(FrameHandle frame) const;
    void set_clamped_to_screen(FrameHandle frame, bool value);
    std::array<float, 4> hit_rect_insets(FrameHandle frame) const;
    void set_hit_rect_insets(FrameHandle frame, float left, float right, float top, float bottom);
};

}  // namespace quarnel_ui::widget
