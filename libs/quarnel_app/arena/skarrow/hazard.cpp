// Fuses, blasts and rings of the zone hazards.
#include "quarnel_app/arena/skarrow/hazard.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarnel_app::skarrow::hazards {

namespace detail {

// Decodes one sRGB channel in 0 to 1 to linear light: a straight segment near black, a power curve
// above it. An input of 0.2 gives about 0.033.
float linear_of(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Height is left out, so a jump does not lift the hero out of a blast.
float horizontal_distance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace detail

std::optional<float> burn(Hazards& hazards, float dt, glm::vec3 hero) {
    std::optional<float> strongest;
    for (Hazard& h : hazards.list) {
        // Read before the step, so only a fuse that crosses zero in this very call blasts. An
        // entry added with a fuse of 0 is erased below without going off.
        const bool armed = h.fuse > 0.0f;
        h.life -= dt;
        h.fuse -= dt;
        // The test comes before the erase, so a bomb whose life and fuse end together still hits.
        // The ring's edge counts as inside.
        if (armed && h.fuse <= 0.0f && detail::horizontal_distance(hero, h.position) <= h.radius)
            strongest = std::max(strongest.value_or(h.damage), h.damage);
    }
    // A bomb goes away on the frame it blasts, whether or not the hero was inside. An entry whose
    // timers are not numbers could never run out; it goes too.
    std::erase_if(hazards.list, [](const Hazard& h) { return !(h.life > 0.0f) || !(h.fuse > 0.0f); });
    return strongest;
}

Strike blast(Run& run, float block, float damage) {
    if (run.immune_time > 0.0f || run.hurt_time > 0.0f || run.fallen) return {};
    // With damage 10, block 4 and a shield of 5, 6 gets past the armour, the shield takes 5 and
    // health loses 1.
    float d = std::max(damage - block, 1.0f);
    if (run.shield_time > 0.0f && run.shield > 0.0f) {
        const float absorbed = std::min(d, run.shield);
        run.shield -= absorbed;
        d -= absorbed;
    }
    run.health -= d;
    // The grace time starts even when the shield took everything.
    run.hurt_time = kGrace;
    return {d};
}

std::optional<Strike> step(Hazards& hazards, Run& run, float block, float dt, glm::vec3 hero) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0f)) return std::nullopt;
    if (run.fallen) {
        hazards.list.clear();
        return std::nullopt;
    }
    const std::optional<float> damage = burn(hazards, dt, hero);
    if (!damage) return std::nullopt;
    return blast(run, block, *damage);
}

void show(Fx& fx, engine::Entity hero, const Strike& strike) {
    fx.impact(hero, kBlastSpell);
    if (strike.through > 0.0f) fx.number(hero, strike.through, false, kHurtColour);
}

std::array<glm::vec3, kRingSegments + 1> ring(const Hazard& hazard) {
    std::array<glm::vec3, kRingSegments + 1> points{};
    const glm::vec3 centre = hazard.position + glm::vec3(0.0f, 0.08f, 0.0f);
    for (std::size_t i = 0; i <= kRingSegments; ++i) {
        // The modulo sends the last index back to angle 0, so the final point equals the first
        // exactly and the strip closes without a rounding gap.
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % kRingSegments) / float(kRingSegments);
        points[i] = centre + glm::vec3(hazard.radius * std::cos(a), 0.0f, hazard.radius * std::sin(a));
    }
    return points;
}

glm::vec4 ring_colour() { return {detail::linear_of(0.95f), detail::linear_of(0.2f), detail::linear_of(0.1f), 0.85f}; }

void draw(engine::Res<Hazards> hazards, engine::Option<engine::ResMut<engine::Gizmos>> gizmos) {
    // The gizmos are optional, so without them, or with them switched off, the hazards still burn
    // but are not outlined.
    if (!gizmos || !(*gizmos)->enabled || hazards->list.empty()) return;
    const glm::vec4 colour = ring_colour();
    for (const Hazard& h : hazards->list) {
        const auto points = ring(h);
        (*gizmos).edit().line_strip(points, colour);
    }
}

}  // namespace quarnel_app::skarrow::hazards
