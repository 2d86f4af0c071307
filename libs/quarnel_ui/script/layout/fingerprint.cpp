/*
 * Turns layout inputs into hashes so that a pass can tell which nodes changed without keeping old
 * copies. Values are fed one by one into two lanes, which are folded into a hash per node or read
 * as a pair for the whole input. Feeding order is part of the result, so the same fields must go
 * in the same order each time.
 */
#include "quarnel_ui/script/layout/fingerprint.hpp"

#include <bit>
#include <string>

namespace quarnel_ui::script::layout_cache {

void InputFingerprint::feed(uint64_t value) noexcept {
    // Both multipliers are odd, so each step is reversible: two sequences that differ in a single
    // fed value end with different lanes.
    lane1 = (lane1 ^ value) * 0x0000'0100'0000'01b3ull;
    lane2 = (lane2 ^ std::rotl(value, 29)) * 0xff51'afd7'ed55'8ccdull;
}

// Positive and negative zero have different bits and so count as a change.
void InputFingerprint::feed_f32(float value) noexcept { feed(std::bit_cast<uint32_t>(value)); }

void InputFingerprint::anchor(const layout::Anchor& anchor) noexcept {
    feed(anchor.point);
    feed(anchor.target);
    feed(anchor.relative_point);
    feed_f32(anchor.x);
    feed_f32(anchor.y);
}

void InputFingerprint::input(const layout::LayoutInput& input) noexcept {
    // The count goes first, so an anchor list cannot run into the values after it.
    feed(input.anchors.size());
    for (const layout::Anchor& anchor : input.anchors) this->anchor(anchor);
    feed_f32(input.width);
    feed_f32(input.height);
    feed_f32(input.scale);
    feed(input.clamped ? 1 : 0);
    feed_f32(input.clamp_width);
    feed_f32(input.clamp_height);
}

uint64_t InputFingerprint::node_hash() const noexcept {
    const uint64_t hash = std::rotl(lane2, 32) ^ lane1;
    return hash == 0 ? 1 : hash;
}

void feed_scroll_anchor(InputFingerprint& fingerprint, const std::optional<layout::Anchor>& scroll_anchor) noexcept {
    if (scroll_anchor) {
        fingerprint.feed(1);
        fingerprint.anchor(*scroll_anchor);
    } else {
        fingerprint.feed_absent();
    }
}

uint64_t frame_node_hash(const layout::LayoutInput& input, const std::optional<layout::Anchor>& scroll_anchor) noexcept {
    InputFingerprint fingerprint;
    fingerprint.input(input);
    feed_scroll_anchor(fingerprint, scroll_anchor);
    return fingerprint.node_hash();
}

const types::TextMeasurement* counted_measurement(const types::RegionData& data) noexcept {
    if (!data.measured || !data.text || data.text->empty()) return nullptr;
    return &*data.measured;
}

void feed_region_fill(InputFingerprint& fingerprint, const types::RegionData& data) noexcept {
    // A region whose fill does not set its size feeds nothing here, so a new texture leaves its
    // hash alone.
    if (!data.fill_sets_size()) return;
    fingerprint.feed(data.solid_color ? 1 : 0);
    if (data.texture) {
        fingerprint.feed(data.texture->size());
        // The cast keeps bytes above 127 from being sign-extended to 64 bits.
        for (const char byte : *data.texture) fingerprint.feed(uint8_t(byte));
    } else {
        fingerprint.feed_absent();
    }
}

uint64_t region_node_hash(const types::RegionData& data) noexcept {
    InputFingerprint fingerprint;
    fingerprint.feed(data.anchors.size());
    for (const layout::Anchor& anchor : data.anchors) fingerprint.anchor(anchor);
    if (data.size) {
        fingerprint.feed_f32((*data.size)[0]);
        fingerprint.feed_f32((*data.size)[1]);
    } else {
        fingerprint.feed_absent();
    }
    // A measurement counts only beside a non-empty text (an emptied text keeps its last one).
    if (const auto* measured = counted_measurement(data)) {
        fingerprint.feed_f32(measured->width);
        fingerprint.feed_f32(measured->height);
    } else {
        fingerprint.feed_absent();
    }
    feed_region_fill(fingerprint, data);
    return fingerprint.node_hash();
}

}  // namespace quarnel_ui::script::layout_cache
