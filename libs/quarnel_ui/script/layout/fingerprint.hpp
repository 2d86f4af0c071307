// Hashes of layout inputs: a two-lane 64-bit fingerprint over whole values, cheap enough to run
// over every frame and region of a full derivation, giving one hash per layout node and the pair
// of lanes for the whole input.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::layout_cache {

class InputFingerprint {
public:
    static constexpr uint64_t lane1_start = 0xcbf2'9ce4'8422'2325ull;
    static constexpr uint64_t lane2_start = 0x9e37'79b9'7f4a'7c15ull;
    // What an empty optional is fed as.
    static constexpr uint64_t absent = 0xFFFF'FFFF'FFFF'FFFFull;

    // One value, widened to 64 bits.
    void feed(uint64_t value) noexcept;
    // A float as its bit pattern.
    void feed_f32(float value) noexcept;
    void feed_absent() noexcept { feed(absent); }
    // Point, target, relative point, x, y.
    void anchor(const layout::Anchor& anchor) noexcept;
    // The number of anchors and each anchor; width, height, scale, clamped flag, clamp bounds.
    void input(const layout::LayoutInput& input) noexcept;

    // The lanes folded into one node hash, never 0 (0 means never hashed).
    [[nodiscard]] uint64_t node_hash() const noexcept;
    [[nodiscard]] std::pair<uint64_t, uint64_t> lanes() const noexcept { return {lane1, lane2}; }

    uint64_t lane1 = lane1_start;
    uint64_t lane2 = lane2_start;
};

// The node hash of a frame: its layout input, then its scroll anchor (1 and the anchor, or the
// absent value).
[[nodiscard]] uint64_t frame_node_hash(const layout::LayoutInput& input,
                                       const std::optional<layout::Anchor>& scroll_anchor) noexcept;
// Feeds a scroll anchor as the frame node hash does.
void feed_scroll_anchor(InputFingerprint& fingerprint, const std::optional<layout::Anchor>& scroll_anchor) noexcept;

// The region's last text measurement when it counts for its size: beside a non-empty text only.
[[nodiscard]] const types::TextMeasurement* counted_measurement(const types::RegionData& data) noexcept;

// What an anchored region without a full set size takes its natural size from: whether it shows
// a solid colour, then its texture path (byte length and bytes, or the absent value).
void feed_region_fill(InputFingerprint& fingerprint, const types::RegionData& data) noexcept;

// The node hash of a region: its anchors, set size and last measured size, and, when it is anchored
// but lacks a full set size, what its natural size comes from (solid colour, texture path).
[[nodiscard]] uint64_t region_node_hash(const types::RegionData& data) noexcept;

}  // namespace quarnel_ui::script::layout_cache
