// The anchor layout solver: dependency order over the frames of one round, then the edge rules
// (anchored edges first, sizes and centres to fill the rest) for each frame.
#include "quarnel_ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quarnel_ui::layout {

namespace layout_edges {

// The six values a rectangle is derived from, each with its bit in the guard word.
enum Value : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3, HCenter = 4, VCenter = 5 };

// One anchor point's entry: the target's rectangle (or none when it is unresolved), the scaled
// offsets and the target's point.
struct Entry {
    bool present = false;
    std::optional<Rect> target{};
    float x = 0;
    float y = 0;
    uint8_t relative_point = 0;
};

// Sums and differences are taken in double precision and every result is rounded to single
// precision before it is used again.
float round_sum(double value) { return static_cast<float>(value); }

class EdgeDeriver {
public:
    // The lookup gives the rectangle of a target index, or none.
    template <class Lookup>
    EdgeDeriver(const LayoutInput& input, const Lookup& targets)
        : w_(input.width * input.scale), h_(input.height * input.scale) {
        std::array<Entry, 9> entries{};
        for (const Anchor& a : input.anchors) {
            if (a.point >= point::kCount) continue;  // the loader and the object model never give one
            Entry& e = entries[a.point];
            e.present = true;
            e.target = targets(a.target);
            e.x = a.x * input.scale;
            e.y = a.y * input.scale;
            e.relative_point = a.relative_point;
        }
        anchored_[Left] = scan(entries, {point::TopLeft, point::Left, point::BottomLeft}, true);
        anchored_[Right] = scan(entries, {point::TopRight, point::Right, point::BottomRight}, true);
        anchored_[HCenter] = scan(entries, {point::Top, point::Center, point::Bottom}, true);
        anchored_[Top] = scan(entries, {point::TopLeft, point::Top, point::TopRight}, false);
        anchored_[Bottom] = scan(entries, {point::BottomLeft, point::Bottom, point::BottomRight}, false);
        anchored_[VCenter] = scan(entries, {point::Left, point::Center, point::Right}, false);
    }

    // The value anchored or derived; none when it stays undetermined.
    std::optional<float> get(Value v) {
        if (anchored_[v]) return anchored_[v];
        const uint8_t bit = uint8_t(1u << v);
        if (guard_ & bit) return std::nullopt;  // already being derived: never depend on itself
        guard_ |= bit;
        std::optional<float> out;
        switch (v) {
            case Left: out = derive_low(Right, HCenter, w_); break;
            case Right: out = derive_high(Left, HCenter, w_); break;
            case HCenter: out = derive_center(Left, Right, w_); break;
            case Bottom: out = derive_low(Top, VCenter, h_); break;
            case Top: out = derive_high(Bottom, VCenter, h_); break;
            case VCenter: out = derive_center(Bottom, Top, h_); break;
        }
        guard_ &= uint8_t(~bit);
        return out;
    }

private:
    static std::optional<float> value_of(const Entry& e, bool horizontal) {
        if (!e.present || !e.target || e.relative_point >= point::kCount) return std::nullopt;
        const Rect& t = *e.target;
        double base;
        if (horizontal) {
            const uint8_t align = kPointHorizontal[e.relative_point];
            base = align == 0 ? t.left : align == 2 ? t.right : round_sum((double(t.left) + double(t.right)) / 2);
            return round_sum(base + double(e.x));
        }
        const uint8_t align = kPointVertical[e.relative_point];
        base = align == 0 ? t.top : align == 2 ? t.bottom : round_sum((double(t.bottom) + double(t.top)) / 2);
        return round_sum(base + double(e.y));
    }

    static std::optional<float> scan(const std::array<Entry, 9>& entries, std::array<uint8_t, 3> points,
                                     bool horizontal) {
        for (uint8_t p : points) {
            const std::optional<float> v = value_of(entries[p], horizontal);
            if (v && *v < std::numeric_limits<float>::infinity()) return v;
        }
        return std::nullopt;
    }

    // Left from right (or bottom from top): the low edge of an axis.
    std::optional<float> derive_low(Value high, Value center, float size) {
        if (const std::optional<float> hi = get(high)) {
            if (size != 0) return round_sum(double(*hi) - double(size));
            if (const std::optional<float> c = get(center)) return round_sum(2.0 * double(*c) - double(*hi));
            return std::nullopt;
        }
        if (size != 0) {
            if (const std::optional<float> c = get(center)) return round_sum(double(*c) - double(size) / 2);
        }
        return std::nullopt;
    }

    std::optional<float> derive_high(Value low, Value center, float size) {
        if (const std::optional<float> lo = get(low)) {
            if (size != 0) return round_sum(double(*lo) + double(size));
            if (const std::optional<float> c = get(center)) return round_sum(2.0 * double(*c) - double(*lo));
            return std::nullopt;
        }
        if (size != 0) {
            if (const std::optional<float> c = get(center)) return round_sum(double(*c) + double(size) / 2);
        }
        return std::nullopt;
    }

    std::optional<float> derive_center(Value low, Value high, float size) {
        const std::optional<float> lo = get(low);
        const std::optional<float> hi = get(high);
        if (lo && hi) return round_sum((double(*lo) + double(*hi)) / 2);
        if (lo && size != 0) return round_sum(double(*lo) + double(size) / 2);
        if (hi && size != 0) return round_sum(double(*hi) - double(size) / 2);
        return std::nullopt;
    }

    float w_;
    float h_;
    std::array<std::optional<float>, 6> anchored_{};
    uint8_t guard_ = 0;
};

// Moves (never resizes) a rectangle into the area from (0, 0) to the clamp limits; one larger than
// the area ends flush with the right and top limits.
Rect clamp_into(Rect r, float clamp_width, float clamp_height) {
    if (r.left < 0) {
        r.right = round_sum(double(r.right) - double(r.left));
        r.left = 0;
    }
    if (r.bottom < 0) {
        r.top = round_sum(double(r.top) - double(r.bottom));
        r.bottom = 0;
    }
    if (r.right > clamp_width) {
        r.left = round_sum(double(r.left) - (double(r.right) - double(clamp_width)));
        r.right = clamp_width;
    }
    if (r.top > clamp_height) {
        r.bottom = round_sum(double(r.bottom) - (double(r.top) - double(clamp_height)));
        r.top = clamp_height;
    }
    return r;
}

}  // namespace layout_edges

LayoutInput LayoutInput::sized(std::vector<Anchor> anchors, float width, float height) {
    LayoutInput input;
    input.anchors = std::move(anchors);
    input.width = width;
    input.height = height;
    return input;
}

namespace layout_edges {

template <class Lookup>
std::optional<Rect> resolve_with(const LayoutInput& input, const Lookup& targets) {
    EdgeDeriver d(input, targets);
    // One guard word across the four edges, in this order.
    const std::optional<float> left = d.get(Left);
    const std::optional<float> bottom = d.get(Bottom);
    const std::optional<float> right = d.get(Right);
    const std::optional<float> top = d.get(Top);
    if (!left || !bottom || !right || !top) return std::nullopt;
    Rect r{*bottom, *left, *top, *right};
    if (input.clamped) r = clamp_into(r, input.clamp_width, input.clamp_height);
    return r;
}

// An empty lookup function answers none for every target.
auto guarded(const TargetLookup& targets) {
    return [&targets](uint32_t index) -> std::optional<Rect> {
        return targets ? targets(index) : std::nullopt;
    };
}

}  // namespace layout_edges

std::optional<Rect> resolve_rect(const LayoutInput& input, const TargetLookup& targets) {
    return layout_edges::resolve_with(input, layout_edges::guarded(targets));
}

namespace layout_edges {

template <class Lookup>
RectEdges edges_with(const LayoutInput& input, const Lookup& targets) {
    EdgeDeriver d(input, targets);
    RectEdges e;
    e.left = d.get(Left);
    e.bottom = d.get(Bottom);
    e.right = d.get(Right);
    e.top = d.get(Top);
    return e;
}

}  // namespace layout_edges

RectEdges resolve_rect_edges(const LayoutInput& input, const TargetLookup& targets) {
    return layout_edges::edges_with(input, layout_edges::guarded(targets));
}

RectEdges resolve_rect_edges(const LayoutInput& input, const LayoutSolver& solver) {
    return layout_edges::edges_with(input, [&solver](uint32_t index) -> std::optional<Rect> {
        if (index == 0) return std::nullopt;
        return solver.rect(index);
    });
}

void LayoutSolver::begin() {
    for (uint32_t i : touched_) {
        is_input_[i] = 0;
        rects_[i].reset();
        in_degree_[i] = 0;
        dependents_[i].clear();
        touched_flag_[i] = 0;
        done_[i] = 0;
    }
    touched_.clear();
    frames_.clear();
    queue_.clear();
    queue_head_ = 0;
    order_.clear();
    cyclic_.clear();
    failed_.clear();
}

void LayoutSolver::ensure(uint32_t index) {
    const size_t need = size_t(index) + 1;
    if (inputs_.size() >= need) return;
    inputs_.resize(need);
    rects_.resize(need);
    in_degree_.resize(need, 0);
    dependents_.resize(need);
    is_input_.resize(need, 0);
    touched_flag_.resize(need, 0);
    done_.resize(need, 0);
}

void LayoutSolver::touch(uint32_t index) {
    ensure(index);
    if (!touched_flag_[index]) {
        touched_flag_[index] = 1;
        touched_.push_back(index);
    }
}

void LayoutSolver::set_external(uint32_t index, const Rect& rect) {
    touch(index);
    rects_[index] = rect;
}

void LayoutSolver::set_frame(uint32_t index, const LayoutInput& input) {
    touch(index);
    inputs_[index] = input;  // copy-assignment keeps the anchor list's storage
    is_input_[index] = 1;
    frames_.push_back(index);
}

void LayoutSolver::set_frame_anchored(uint32_t index, const LayoutInput& input, const Anchor& anchor) {
    touch(index);
    LayoutInput& stored = inputs_[index];
    stored.anchors.assign(1, anchor);
    stored.width = input.width;
    stored.height = input.height;
    stored.scale = input.scale;
    stored.clamp_width = input.clamp_width;
    stored.clamp_height = input.clamp_height;
    stored.clamped = input.clamped;
    is_input_[index] = 1;
    frames_.push_back(index);
}

std::optional<Rect> LayoutSolver::rect(uint32_t index) const {
    if (index >= rects_.size()) return std::nullopt;
    return rects_[index];
}

bool LayoutSolver::is_input(uint32_t index) const { return index < is_input_.size() && is_input_[index]; }

void LayoutSolver::solve() {
    std::sort(frames_.begin(), frames_.end());
    // A frame set twice in one round is placed once.
    frames_.erase(std::unique(frames_.begin(), frames_.end()), frames_.end());

    for (uint32_t f : frames_) {
        // Up to nine distinct targets are remembered; a further distinct one is counted each time
        // it appears, with as many entries in its dependents, so the counts still meet at zero.
        std::array<uint32_t, 9> seen{};
        size_t seen_count = 0;
        for (const Anchor& a : inputs_[f].anchors) {
            if (!is_input(a.target)) continue;
            if (std::find(seen.begin(), seen.begin() + seen_count, a.target) != seen.begin() + seen_count) continue;
            if (seen_count < seen.size()) seen[seen_count++] = a.target;
            ++in_degree_[f];
            dependents_[a.target].push_back(f);
        }
    }
    for (uint32_t f : frames_) {
        if (in_degree_[f] == 0) queue_.push_back(f);
    }
    while (queue_head_ < queue_.size()) {
        const uint32_t f = queue_[queue_head_++];
        order_.push_back(f);
        done_[f] = 1;
        for (uint32_t d : dependents_[f]) {
            if (--in_degree_[d] == 0) queue_.push_back(d);
        }
    }
    for (uint32_t f : order_) resolve_frame(f);
    for (uint32_t f : frames_) {
        if (done_[f]) continue;
        cyclic_.push_back(f);
        done_[f] = 1;
        resolve_frame(f);
    }
}

void LayoutSolver::resolve_frame(uint32_t index) {
    rects_[index] = layout_edges::resolve_with(inputs_[index], [this](uint32_t target) { return rect(target); });
    if (!rects_[index]) failed_.push_back(index);
}

RectSnapshot snapshot_rects(const std::unordered_map<widget::FrameHandle, Rect>& frame_rects,
                            std::span<const widget::FrameHandle> frames) {
    RectSnapshot out;
    out.reserve(frames.size());
    for (const widget::FrameHandle f : frames) {
        const auto it = frame_rects.find(f);
        out.emplace_back(f, it == frame_rects.end() ? std::nullopt : std::optional<Rect>(it->second));
    }
    return out;
}

}  // namespace quarnel_ui::layout
