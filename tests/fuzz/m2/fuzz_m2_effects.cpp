// Lights, bounds, particle and ribbon emitters and the animation summary over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "quarnel_m2/models/anim_summary.hpp"
#include "quarnel_m2/models/bounds.hpp"
#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/ribbons.hpp"

// Parses lights, bounds, emitters and the animation summary from the same bytes, and samples each
// emitter found so that its curves are evaluated as well as read. Results are discarded, and an
// input that yields no emitters simply skips the loops.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_m2;
    const Bytes bytes(data, size);
    (void)models::records::parse_m2_lights(bytes);
    (void)models::records::parse_wmo_lights(bytes);
    (void)models::bounds::parse_m2_bounds(bytes);
    // The sample points are fixed, so a given input takes the same path on every run.
    for (const auto& e : particles::parse_m2_particle_emitters(bytes)) {
        (void)e.over_life.sample(0.6f);
        (void)e.timing.first_burst(std::nullopt);
        (void)e.params.sample(0, 0.5f, 2.0);
        // Not every emitter has a spline, so it is tested before use, as is a ribbon's visibility
        // below.
        if (e.spline) (void)e.spline->tangent(0.5f);
    }
    for (const auto& r : ribbons::parse_m2_ribbon_emitters(bytes))
        if (r.visibility) (void)r.visibility->at(0, 0.5f);
    (void)models::anim_summary::parse_m2_animation_summary(bytes);
    return 0;
}
