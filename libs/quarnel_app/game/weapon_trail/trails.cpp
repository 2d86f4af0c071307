/*
 * Carries a trail from its announcement to the screen. Messages collect in the latch by unit; when
 * the unit's animation starts, the entry leaves the latch and arms the ring state on each held
 * weapon that has one. The drawing pass then moves each live weapon's tips to world space,
 * advances its ring and turns the returned segments into quads. Arming and drawing read the same
 * millisecond clock, which the ring's age and frame gap depend on.
 */
#include "quarnel_app/game/weapon_trail/trails.hpp"

#include <optional>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_app/game/weapon_trail/ring.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::weapon_trail {

namespace detail {

namespace lane = quarnel_world::lane;

uint32_t now_ms(const engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    return time ? frame_ms(uint64_t(time->elapsed().count())) : 0;
}

}  // namespace detail

void init_trail_white(engine::World& w) {
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    w.insert_resource(TrailWhite{images.add(engine::Image::solid(1, 1, {255, 255, 255, 255}))});
}

void fire_weapon_trails(engine::World& w) {
    using dressing::HeldAttached;
    using creature_anim::AnimDriver;
    auto* latch = w.res_mut<TrailLatch>();
    if (!latch) return;
    // The cursor lives in the latch, so reading resumes where the last call stopped. A later
    // message for the same unit replaces the trail still waiting.
    if (const auto* arms = w.res<engine::Messages<TrailArm>>())
        for (const TrailArm* arm : arms->read(latch->arms)) latch->waiting[arm->unit] = arm->trail;
    if (latch->waiting.empty()) return;
    const uint32_t now = detail::now_ms(w);
    for (auto it = latch->waiting.begin(); it != latch->waiting.end();) {
        const engine::Entity unit = it->first;
        const auto* driver = w.alive(unit) ? w.get<AnimDriver>(unit) : nullptr;
        const auto* held = w.alive(unit) ? w.get<HeldAttached>(unit) : nullptr;
        if (!driver || !held) {
            it = latch->waiting.erase(it);  // the unit lost its driver or its held items
            continue;
        }
        if (!driver->played) {
            ++it;  // waits for the unit's next animation start
            continue;
        }
        // Copied before the erase, which destroys the map entry. The entry is used up even if
        // neither hand holds a weapon that can carry a trail.
        const auto trail = it->second;
        it = latch->waiting.erase(it);
        for (size_t hand = 0; hand < 2; ++hand) {
            const auto& root = held->roots[hand];
            if (!root || !w.alive(*root)) continue;
            if (auto* weapon = w.get_mut<world_touch::WeaponTrail>(*root)) arm_trail(weapon->state, trail, now);
        }
    }
}

void draw_weapon_trails(engine::World& w) {
    using namespace detail;
    // Returning here leaves the rings untouched, so the next step sees the whole gap as one long
    // frame, which may end a trail.
    const auto camera = world_touch::single_world_camera(w);
    if (!camera) return;
    const auto* lighting = w.res<quarnel_world::lighting::GameLighting>();
    const glm::vec3 light = lighting ? lighting->ambient : glm::vec3(1.0f);
    const uint32_t now = now_ms(w);
    const auto* white = w.res<TrailWhite>();
    auto* quads = w.res_mut<lane::EffectQuads>();

    // The live weapons are listed first, so the query is finished before the loop below takes
    // mutable access to the same component.
    std::vector<engine::Entity> weapons;
    for (auto [e, trail] : w.query<engine::Entity, const world_touch::WeaponTrail&>())
        if (trail.state.live) weapons.push_back(e);
    for (engine::Entity e : weapons) {
        // The general ambient light applies unless the weapon's parent model is alive and has an
        // ambient colour of its own.
        glm::vec3 ambient = light;
        if (const auto* parent = w.get<quarnel_world::model_mat::ParentModel>(e))
            if (const auto* node = w.alive(parent->e) ? w.get<quarnel_world::lighting::interior::NodeAmbient>(parent->e) : nullptr)
                ambient = node->colour;
        const auto* world = w.get<engine::GlobalTransform>(e);
        auto& trail = *w.get_mut<world_touch::WeaponTrail>(e);
        // Without a global transform the tips are taken as world positions.
        const glm::mat4 m = world ? world->m : glm::mat4(1.0f);
        const glm::vec3 first = glm::vec3(m * glm::vec4(trail.tips[0], 1.0f));
        const glm::vec3 second = glm::vec3(m * glm::vec4(trail.tips[1], 1.0f));
        // Advanced before the checks below, so the trail of a hidden weapon still samples, ages
        // and ends on time.
        const auto segments = advance_trail(trail.state, first, second, now);
        const auto* visible = w.get<engine::InheritedVisibility>(e);
        // A quad spans two neighbouring segments, so a single one draws nothing.
        if (segments.size() < 2 || (visible && !visible->get()) || !quads || !white) continue;
        // Light is clamped to 0..1 per channel, so it can darken the trail's colour but not
        // brighten it.
        const glm::vec3 tint = trail.state.colour * glm::clamp(ambient, glm::vec3(0.0f), glm::vec3(1.0f));
        lane::EffectDrawSpec spec;
        spec.view = *camera;
        spec.owner = e;
        spec.texture = white->texture.id();
        spec.anchor = (segments.back().p + segments.back().q) * 0.5f;
        spec.blend = lane::EffectBlend::Alpha;
        spec.no_depth = true;
        auto batch = quads->batch(std::move(spec));
        std::vector<lane::EffectVertex> corners;
        corners.reserve((segments.size() - 1) * 4);
        // Nineteen segments give 18 quads and 72 corners. The corners go round the quad's edge, p
        // to p and then q to q; another order would make it cross itself. Each corner takes its
        // own segment's weight as alpha, so neighbouring quads match where they meet.
        for (size_t j = 0; j + 1 < segments.size(); ++j) {
            const TrailSegment &a = segments[j], &b = segments[j + 1];
            const auto vertex = [&](glm::vec3 p, float weight) { return lane::EffectVertex{p, glm::vec2(0.0f), glm::vec4(tint, weight)}; };
            corners.push_back(vertex(a.p, a.weight));
            corners.push_back(vertex(b.p, b.weight));
            corners.push_back(vertex(b.q, b.weight));
            corners.push_back(vertex(a.q, a.weight));
        }
        batch.vertices(corners);
        std::move(batch).quads();
    }
}

}  // namespace quarnel_app::weapon_trail
