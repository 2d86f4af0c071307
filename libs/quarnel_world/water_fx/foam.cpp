/*
 * Decides when a unit in water leaves a foam patch, and turns stored patches into vertices.
 * drive_unit measures the depth, gets the patch's numbers from foam_params, collects the water
 * triangles and passes a FoamRecord to its callback. WaterFoam keeps records in two rings until
 * expire clears them, and record_vertices computes fade and growth from a record's age. Each unit
 * carries its own random state, which every draw advances.
 */
#include "quarnel_world/water_fx/foam.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_world/xorshift.hpp"

namespace quarnel_world::water_fx {

namespace {

float draw(uint32_t& x) { return rng::unit(x); }

}  // namespace

uint32_t viewer_seed() { return 0x5EEDF0A5u; }
// Clearing the low bit and then mixing in an odd constant makes the seed odd, hence never 0, a
// state an xorshift generator cannot leave.
uint32_t unit_seed(engine::Entity unit) { return (uint32_t(unit.bits()) & ~1u) ^ 0xA11CE5EDu; }

// The slots form a ring: a 33rd patch replaces the first even if that one is still alive. Unit
// patches use the slots after these, 32 to 127, so neither group can push out the other.
void WaterFoam::put_viewer(FoamRecord r) {
    records[viewer_next] = std::move(r);
    viewer_next = (viewer_next + 1) % kViewerSlots;
}

void WaterFoam::put_unit(FoamRecord r) {
    records[kViewerSlots + unit_next] = std::move(r);
    unit_next = (unit_next + 1) % kUnitSlots;
}

void WaterFoam::expire(float now) {
    for (auto& r : records)
        if (r && r->life <= now - r->born) r.reset();
}

namespace params {

std::optional<FoamParams> foam_params(const FoamMotion& motion, bool crossed, float size_factor, float band,
                                      float depth, uint32_t& rng) {
    // Returning before the draws leaves the random state untouched when no patch is possible.
    if (depth <= 0.0f || depth >= band) return std::nullopt;
    const float u1 = draw(rng), u2 = draw(rng), u3 = draw(rng);
    FoamParams p;
    // The clamp comes before the later factors, so a standing unit's patch can still shrink below
    // the lower bound: 0.333 * 0.6 = 0.2.
    p.size = std::clamp(size_factor / 3.0f * (0.9f + 0.20000005f * u1), 0.33333334f, 1.6666666f);
    p.life = 0.6f + 0.09999996f * u2;
    p.growth = 1.0f + 0.5f * u3;
    float m = 0.16666667f;
    p.splash = true;
    // A crossing skips the motion rules, so even a moving unit gets a full splash instead of a
    // wake.
    if (!crossed) {
        switch (motion.kind) {
            case FoamMotion::Moving:
                // Speed 5 doubles the growth; from speed 20 on the factor stays at 8.
                p.growth *= std::min(motion.speed, 20.0f) / 2.5f;
                p.splash = false;
                break;
            case FoamMotion::Turning: break;
            case FoamMotion::Still:
                p.growth *= 0.25f;
                p.size *= 0.6f;
                m = 0.13333334f;
                break;
        }
    }
    // In the deeper half of the band the patch weakens from factor 1 at the middle towards 0.5 at
    // the edge. With band 2 and depth 1.5, k is 0.5 / 2 + 0.5 = 0.75.
    if (depth > band / 2.0f) {
        const float k = (band - depth) / band + 0.5f;
        p.size *= k;
        p.life *= k;
        m *= k;
    }
    p.alpha = std::min(6.0f * m, 1.0f);
    return p;
}

float wake_cooldown(float speed, uint32_t& rng) {
    // At speed 5 and a middle draw of 0.5 the pause is 0.625 / 5 = 0.125 s. The lower speed bound
    // keeps the division away from zero.
    return (0.9f + 0.2f * draw(rng)) * 0.625f / std::min(std::max(speed, 0.1f), 20.0f);
}

}  // namespace params

void drive_unit(UnitFoam& u, const std::function<void(FoamRecord)>& emit, glm::vec3 p, const FoamMotion& motion,
                float size_factor, float height, const FoamWater& water, float now) {
    u.seen = true;
    // Engine axes to the served ground plane: served x is -z and served y is -x.
    const glm::vec2 g(-p.z, -p.x);
    const auto at = water.surface ? water.surface(g) : std::nullopt;
    if (!at) {
        u.deep = false;
        return;
    }
    const float depth = at->height - p.y;
    const bool now_deep = depth > 0.4f * height;
    const bool crossed = now_deep != u.deep;
    // Stored before the checks that can refuse a patch, so a crossing is used up even if nothing
    // is laid. For height 2 the threshold is 0.8.
    u.deep = now_deep;
    if (!crossed && now < u.next_at) return;
    const auto params = params::foam_params(motion, crossed, size_factor, std::max(2.0f * height, 1.0f), depth, u.rng);
    if (!params) return;
    const float angle =
        motion.kind == FoamMotion::Moving && !params->splash ? motion.heading : draw(u.rng) * 6.2831855f;
    FoamRecord r;
    // The radius at the end of life: cells are collected once, for the patch at its largest.
    const float reach = params->size + params->growth * params->life;
    const auto chunk = water.cells ? water.cells(g, reach, r.cells) : std::nullopt;
    if (chunk && !r.cells.empty()) {
        r.chunk = *chunk;
        r.centre = g;
        r.angle = angle;
        r.size = params->size;
        r.growth = params->growth;
        r.life = params->life;
        r.alpha = params->alpha;
        r.born = now;
        r.splash = params->splash;
        emit(std::move(r));
    }
    if (crossed)
        u.next_at = now;
    else
        u.next_at = now + (params->splash ? 0.4f + 0.05f * draw(u.rng) : params::wake_cooldown(motion.speed, u.rng));
}

void record_vertices(const FoamRecord& r, float now, std::vector<particles::quads::Vertex>& out) {
    const float t = now - r.born;
    const float x = t / r.life;
    // Opacity rises from 0 to its peak at 40% of the life, then falls to 0 at the end: for a life
    // of 0.6 s the peak is at 0.24 s.
    const float e = x <= 0.4f ? x / 0.4f : 1.0f - (x - 0.4f) / 0.6f;
    const float alpha = std::max(e, 0.0f) * r.alpha;
    const float radius = r.size + r.growth * t;
    const float c = std::cos(r.angle), s = std::sin(r.angle);
    for (const glm::vec3& v : r.cells) {
        const float dx = -v.z - r.centre.x, dy = -v.x - r.centre.y;
        // The vertices stay on the water while the texture square turns and grows over them. The
        // centre maps to 0.5, 0.5, and a distance of one radius along the square's axes reaches 0
        // or 1.
        const glm::vec2 uv((c * dy - s * dx) / (2.0f * radius) + 0.5f, (-c * dx - s * dy) / (2.0f * radius) + 0.5f);
        out.push_back({v, uv, glm::vec4(1.0f, 1.0f, 1.0f, alpha)});
    }
}

}  // namespace quarnel_world::water_fx
