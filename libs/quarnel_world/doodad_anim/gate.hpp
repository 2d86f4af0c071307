// Animated prop hosts wake while someone can see them and sleep otherwise: a sleeping host stops
// its player, parks its pose and pauses its global sequences; a woken one resumes its loop in the
// phase it would have reached. Hosts that loop a variation reroll it when its repeats run out.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"

namespace quarnel_world::doodad_anim {

// What the gate needs of the camera and the portal and interior state, read from the world each
// frame by `gate_scene_of`. `changed` is set in frames where any of it changed since the gate last ran.
struct GateScene {
    struct Camera {
        glm::vec3 position{0.0f};
        glm::vec3 view_dir{0, 0, -1};         // normalised
        std::array<glm::vec4, 5> planes{};    // frustum sides without the far one: normal·p + d ≥ 0 inside
    };
    std::optional<Camera> camera;
    float far = 1000;
    std::optional<engine::Entity> claim;                                  // the camera's interior
    std::function<bool(glm::vec3 centre, float radius)> admits_sphere;    // the exterior gate; absent: open
    // Whether the placed WMO shows one of these groups (absent WMO instance: false).
    std::function<bool(engine::Entity wmo, const std::vector<uint16_t>& groups)> building_visible;
    bool changed = true;
};

// This frame's scene: the first world camera (its frustum sides and near plane, not the far one),
// the far clip, the exterior gate of the windows, the camera's interior and the buildings' portal
// flags. Call it from inside the gate's system, whose last run tells what changed.
GateScene gate_scene_of(engine::World& w);

// The distance band of small props: (start, span) by radius, none above 7 yards.
std::optional<std::pair<float, float>> distance_band(float radius);

// Whether a host should animate now. `part_visible` tells whether any of its parts is not hidden.
bool host_awake(const DoodadAnimHost& host, bool part_visible, const GateScene& scene);

// The loop phase a woken host resumes at: (now − started) modulo the duration, made positive.
float resume_phase(float now, float started, float duration);

// Records the new state and applies it: wake (unpark, restart the clip in phase, resume global
// sequences) or sleep (park, stop the player, pause global sequences).
void set_awake(engine::World& w, engine::Entity host, bool awake, float now);

// reroll_doodad_variation then gate_doodad_anim, for one frame (exclusive system bodies).
void reroll_doodad_variation(engine::World& w, float now);
void gate_doodad_anim(engine::World& w, engine::Commands& cmds, float now);

}  // namespace quarnel_world::doodad_anim
