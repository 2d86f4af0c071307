/*
 * Keeps a trail as pairs of tip samples in a ring, where head and tail count samples without
 * wrapping and are reduced modulo the slot count only on access. Arming restarts the counts and
 * the clock; each later step samples, trims, builds the bands and fades, so it must run once per
 * frame with the same clock that armed the trail.
 */
#include "quarnel_app/game/weapon_trail/ring.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::weapon_trail {

uint32_t frame_ms(uint64_t elapsed_ns) { return uint32_t(elapsed_ns / 1'000'000u); }

void arm_trail(world_touch::TrailState& ring, const quarnel_formats::spell_visual::TrailProc& trail, uint32_t now) {
    if (!ring.live) ring.samples.fill(glm::vec3(0.0f));
    ring.live = true;
    ring.head = 0;
    ring.tail = 0;
    const uint32_t c = trail.colour;
    // The word 0x80FF4000 gives strength 128 and the colour (1, 0.25, 0).
    ring.colour = glm::vec3(float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)) / 255.0f;
    ring.strength = uint8_t(c >> 24);
    ring.duration = uint32_t(trail.duration);
    ring.armed = now;
    ring.last = now;
}

uint32_t strength_step(uint8_t strength, uint32_t dt) {
    const double k = std::floor(double(strength) * double(dt) * double(0.0033333334f));
    // Saturate: a frame gap long enough to overflow simply ends the trail.
    const uint32_t step = k >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(k);
    // At least 1, because advance_trail divides by it; a frame with dt 0 would otherwise divide by
    // zero.
    return step == 0 ? 1 : step;
}

std::vector<TrailSegment> advance_trail(world_touch::TrailState& ring, glm::vec3 first, glm::vec3 second, uint32_t now) {
    constexpr uint32_t slots = world_touch::TrailState::kSlots;
    std::vector<TrailSegment> segments;
    if (!ring.live) return segments;
    // Unsigned subtraction keeps the age right when the millisecond clock wraps.
    if (now - ring.armed < ring.duration) {
        ring.samples[ring.head % slots] = second;
        ring.samples[(ring.head + 1) % slots] = first;
        ring.head += 2;
        // Samples older than one full ring have been overwritten, so the tail skips them.
        if (ring.head > slots) ring.tail = std::max(ring.tail, ring.head - slots);
    }
    const uint32_t dt = now - ring.last;
    ring.last = now;
    const uint32_t strength = ring.strength;
    const uint32_t k = strength_step(ring.strength, dt);
    const uint32_t m = strength / k;
    // At strength 255 and 16 ms, k is 13 and m is 19, so up to 19 pairs stay; at 151 ms, k is 128
    // and m is 1, which ends the trail.
    if (m < 2) {
        ring.live = false;
        return segments;
    }
    if (ring.head > 2 * m) ring.tail = std::max(ring.tail, ring.head - 2 * m);
    // Nothing was ever sampled, as with a duration of 0.
    if (ring.head == ring.tail) {
        ring.live = false;
        return segments;
    }
    uint32_t j = 0;
    for (uint32_t i = ring.tail; i + 1 < ring.head; i += 2, ++j) {
        const int64_t left = int64_t(strength) - int64_t(j + 1) * int64_t(k);
        segments.push_back(TrailSegment{ring.samples[i % slots], ring.samples[(i + 1) % slots],
                                        float(std::max<int64_t>(left, 0)) / 255.0f});
    }
    if (now - ring.armed > ring.duration / 2) ring.strength = uint8_t(strength - std::min({k, 255u, strength}));
    return segments;
}

}  // namespace quarnel_app::weapon_trail
