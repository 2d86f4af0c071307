// Zone hazards: delayed blasts on the ground. An exploding foe leaves a fused bomb where it died;
// the bomb shows as a red ring and, when its fuse runs out, hurts the hero if the hero still
// stands inside the ring. Of several bombs going off on one frame only the strongest counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace quarnel_app::skarrow::hazards {

// One pending blast.
struct Hazard {
    float damage = 0.0f;          // before the hero's armour
    glm::vec3 position{0.0f};     // the centre on the ground, engine space
    float radius = 0.0f;          // yards
    float life = 0.0f;            // seconds the entry may live
    float fuse = 0.0f;            // seconds until the blast

    // The bomb an exploding foe leaves at `at`: twice its weakened damage, a ring of 4 yards, 3 s.
    static Hazard bomb(float foe_damage, float weaken, glm::vec3 at) {
        return Hazard{2.0f * foe_damage * weaken, at, 4.0f, 3.0f, 3.0f};
    }
};

// The live hazards in the order they were added (resource).
struct Hazards {
    std::vector<Hazard> list;
};

inline constexpr std::uint32_t kBlastSpell = 11129;
inline constexpr std::uint32_t kHurtColour = 0xFFFF3030;
inline constexpr float kGrace = 0.4f;
inline constexpr std::size_t kRingSegments = 32;

// What a blast did to the hero: the impact is always shown; `through` is what reached its health
// (0 when the hero was immune, in its grace time, fallen, or the shield took it all).
struct Strike {
    float through = 0.0f;
};

// Burns every fuse and life by `dt` and removes the spent entries; returns the largest damage of
// the bombs that went off this frame with the hero (at `hero`) inside their ring, if any.
std::optional<float> burn(Hazards& hazards, float dt, glm::vec3 hero);

// One blast of `damage` on the hero by the rules foes hurt it by: armour (`block`) first but at
// least 1, then the shield while it lasts, then health, and a grace time after.
Strike blast(Run& run, float block, float damage);

// One frame of the hazards for the hero at `hero`: nothing without time passing, everything gone
// once the hero has fallen; returns the strike to show, if a blast reached the hero.
std::optional<Strike> step(Hazards& hazards, Run& run, float block, float dt, glm::vec3 hero);

// Shows a strike on the hero: the blast's impact, and the red number of what got through.
void show(Fx& fx, engine::Entity hero, const Strike& strike);

// The ring of a hazard: 33 points closing a flat circle raised 0.08 above its centre.
std::array<glm::vec3, kRingSegments + 1> ring(const Hazard& hazard);
// The ring's colour in linear RGBA.
glm::vec4 ring_colour();

// Burns the fuses and applies the blasts to the one hero marked `HeroMarker`; with none or several
// heroes it does nothing.
template <class HeroMarker>
void tick(engine::Res<engine::VirtualTime> time,
          engine::Query<engine::Entity, const engine::Transform&, engine::With<HeroMarker>> heroes,
          engine::ResMut<Hazards> hazards, engine::ResMut<Run> run, Fx fx) {
    const float dt = time->delta_secs();
    std::optional<std::pair<engine::Entity, glm::vec3>> hero;
    std::size_t count = 0;
    for (auto [entity, at] : heroes) {
        hero.emplace(entity, at.translation);
        ++count;
    }
    if (!(dt > 0.0f) || count != 1) return;
    const float block = run->stats().block;
    if (const auto strike = step(*hazards, *run, block, dt, hero->second)) show(fx, hero->first, *strike);
}

// Outlines every live hazard this frame.
void draw(engine::Res<Hazards> hazards, engine::Option<engine::ResMut<engine::Gizmos>> gizmos);

}  // namespace quarnel_app::skarrow::hazards

namespace quarnel_app::skarrow {
using hazards::Hazard;
using hazards::Hazards;
}  // namespace quarnel_app::skarrow
