// The anchor layout solver: turns the anchors, sizes and scales of a set of frames into resolved
// rectangles. It is a plain calculator over solver indices (the caller's script ids, 0 being the
// screen); it knows nothing of Lua, frame names or the widget arena.
//
// Coordinates are interface units with the origin at the bottom-left of the screen: x grows to the
// right, y grows upwards, so a rectangle's top is greater than its bottom.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::layout {

// A resolved rectangle.
struct Rect {
    float bottom = 0;
    float left = 0;
    float top = 0;
    float right = 0;
    bool operator==(const Rect&) const = default;
};

// The nine anchor points, as the interface files number them.
namespace point {
enum : uint8_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};
inline constexpr uint8_t kCount = 9;
}  // namespace point

// Per point: which horizontal edge it sits on (0 left, 1 centre, 2 right) and which vertical one
// (0 top, 1 centre, 2 bottom).
inline constexpr std::array<uint8_t, 9> kPointHorizontal{0, 1, 2, 0, 1, 2, 0, 1, 2};
inline constexpr std::array<uint8_t, 9> kPointVertical{0, 0, 0, 1, 1, 1, 2, 2, 2};

// One anchor of a frame or region. The offsets are in the anchored frame's own units and are
// multiplied by its scale.
struct Anchor {
    uint32_t target = 0;         // solver index of the frame or fixed rectangle; 0 is the screen
    float x = 0;
    float y = 0;
    uint8_t point = 0;           // the anchored frame's own point, 0-8
    uint8_t relative_point = 0;  // the target's point; 9 or more makes the anchor unusable
    bool operator==(const Anchor&) const = default;
};

// What the solver is told about one frame.
struct LayoutInput {
    std::vector<Anchor> anchors{};  // in the order they were set
    float width = 0;                // 0: no size on this axis
    float height = 0;
    float scale = 1.0f;             // the effective scale; sizes and offsets are multiplied by it
    float clamp_width = 0.8f;       // right limit when clamped
    float clamp_height = 0.6f;      // top limit when clamped
    bool clamped = false;

    static LayoutInput sized(std::vector<Anchor> anchors, float width, float height);
    bool operator==(const LayoutInput&) const = default;
};

// A region's edges as far as they could be derived, in this order.
struct RectEdges {
    std::optional<float> bottom{};
    std::optional<float> left{};
    std::optional<float> top{};
    std::optional<float> right{};
    bool operator==(const RectEdges&) const = default;
};

// The rectangle of an anchor target, or none when it has none.
using TargetLookup = std::function<std::optional<Rect>(uint32_t)>;

// Reused from round to round so that its tables keep their capacity. A round is begin, then
// ensure / set_external for the screen and the fixed rectangles, then set_frame or
// set_frame_anchored once per frame to place, then solve; the rects stay readable until the next
// begin.
class LayoutSolver {
public:
    // Clears what the last round touched (and only that), keeping every table's storage.
    void begin();
    // Grows the tables to hold the index; new entries hold the default input and no rect.
    void ensure(uint32_t index);
    // A rectangle that stands as it is (the screen, or a target that is not being placed).
    void set_external(uint32_t index, const Rect& rect);
    // A frame to place, with its own anchors.
    void set_frame(uint32_t index, const LayoutInput& input);
    // A frame to place whose anchors are replaced by the one given; size, scale and clamping come
    // from the input.
    void set_frame_anchored(uint32_t index, const LayoutInput& input, const Anchor& anchor);
    // Resolves every frame given an input since begin, in dependency order, then the cyclic rest.
    void solve();

    // The resolved or fixed rectangle of an index; none for an unknown index.
    std::optional<Rect> rect(uint32_t index) const;
    // Whether the index was given an input in this round.
    bool is_input(uint32_t index) const;
    // The number of indices the tables hold.
    size_t size() const { return inputs_.size(); }

    // The frames given an input, in call order (sorted once solve ran).
    const std::vector<uint32_t>& frames() const { return frames_; }
    // The frames resolved in dependency order.
    const std::vector<uint32_t>& order() const { return order_; }
    // The frames resolved after the order because they are part of, or wait on, a cycle.
    const std::vector<uint32_t>& cyclic() const { return cyclic_; }
    // The frames whose rectangle stays unresolved.
    const std::vector<uint32_t>& failed() const { return failed_; }

private:
    void touch(uint32_t index);
    void resolve_frame(uint32_t index);

    std::vector<LayoutInput> inputs_;
    std::vector<std::optional<Rect>> rects_;
    std::vector<uint32_t> in_degree_;
    std::vector<std::vector<uint32_t>> dependents_;
    std::vector<uint8_t> is_input_;
    std::vector<uint8_t> touched_flag_;
    std::vector<uint8_t> done_;

    std::vector<uint32_t> touched_;
    std::vector<uint32_t> frames_;
    std::vector<uint32_t> queue_;  // first in, first out: read from queue_head_
    size_t queue_head_ = 0;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> cyclic_;
    std::vector<uint32_t> failed_;
};

// The rectangle one input resolves to against the given targets, before clamping is applied;
// none when an edge stays undetermined. Clamping follows when the input asks for it.
std::optional<Rect> resolve_rect(const LayoutInput& input, const TargetLookup& targets);

// One region's edges from its input, without a solve and without clamping. The lookup gives the
// rectangles of the anchor targets.
RectEdges resolve_rect_edges(const LayoutInput& input, const TargetLookup& targets);

// The same against a solver's current rects; index 0 (the screen) gives no rectangle.
RectEdges resolve_rect_edges(const LayoutInput& input, const LayoutSolver& solver);

// The rectangles the frame tree held before a round, for comparing the round's results with: one
// (handle, rectangle or none) pair per frame, in the order given.
using RectSnapshot = std::vector<std::pair<widget::FrameHandle, std::optional<Rect>>>;
RectSnapshot snapshot_rects(const std::unordered_map<widget::FrameHandle, Rect>& frame_rects,
                            std::span<const widget::FrameHandle> frames);

}  // namespace quarnel_ui::layout
