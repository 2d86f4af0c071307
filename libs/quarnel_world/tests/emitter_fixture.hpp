// The smallest model emitter the spawner accepts: it emits steadily from its bone.
#pragma once

#include <cstdint>

#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_world/particles/emitter.hpp"

namespace quarnel_world::test_fixtures {

// Builds an emitter whose rate and sample values are constant over time, so a test can count on
// steady output: at the defaults, rate 20 with a lifespan and speed of 1. The bone goes into both
// the definition and the anchor, which keeps the two in agreement.
inline quarnel_assets::m2::ModelEmitter steady_emitter(uint16_t bone = 0, float rate = 20, float lifespan = 1,
                                                       particles::ImageHandle texture = particles::ImageHandle::fixed(9)) {
    quarnel_assets::m2::ModelEmitter m;
    quarnel_m2::emit_timing::EmitSample sample;
    sample.lifespan = lifespan;
    sample.speed = 1;
    m.definition.timing = quarnel_m2::emit_timing::EmitTiming::constant(rate);
    m.definition.params = quarnel_m2::emit_timing::EmitParams::constant(sample);
    m.definition.bone = bone;
    m.anchor_bone = bone;
    m.texture = texture;
    return m;
}

}  // namespace quarnel_world::test_fixtures
