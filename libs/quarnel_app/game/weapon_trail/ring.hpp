// The trail ring's arithmetic: arming, sampling the two tips, and the per-frame step that shortens
// the trail to about the last 0.3 s of motion and fades it from half its duration on.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::weapon_trail {

// One band of the trail: P at the second tip, Q at the first, and its blend weight.
struct TrailSegment {
    glm::vec3 p{0.0f}, q{0.0f};
    float weight = 0;
};

// The frame clock in milliseconds, truncated to 32 bits.
uint32_t frame_ms(uint64_t elapsed_ns);

// Starts the trail anew: samples discarded, colour and strength from the colour word.
void arm_trail(world_touch::TrailState& ring, const quarnel_formats::spell_visual::TrailProc& trail, uint32_t now);

// The strength step k for a frame of dt milliseconds (at least 1; a gap of about 0.3 s or more at
// full strength gives k ≥ 256, which ends the trail).
uint32_t strength_step(uint8_t strength, uint32_t dt);

// One frame of a live trail: samples the tips (world positions) while the duration lasts, trims,
// fades and returns the segments oldest first. Clears `live` when the trail ended.
std::vector<TrailSegment> advance_trail(world_touch::TrailState& ring, glm::vec3 first, glm::vec3 second, uint32_t now);

}  // namespace quarnel_app::weapon_trail
