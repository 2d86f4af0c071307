// Ground shade of lit models: one shade value per root (0.75 lit, 1.0 over the terrain's baked
// shadow, pinned at 0.75 indoors), ramped toward what the ground asks for and stamped as a byte
// into the mesh tags of the root's drawn parts, where the model shader turns it into the intensity
// of its outdoor lobe (2.5 − 2 × shade).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/billboard.hpp"

namespace engine {
class World;
}

namespace quarnel_world::lighting::entity_shade {

inline constexpr float LIT_T = 0.75f;

struct GroundShade {
    float shade = LIT_T;
    float ground_target = LIT_T;
    glm::vec3 sample_position{0.0f};
    glm::vec3 colour{0.0f};
    glm::vec3 target_colour{0.0f};
    float logged_target = -1.0f;
    std::optional<uint8_t> applied;
    bool sampled = false;
    bool indoor = false;
    bool on_wmo = false;

    float effective_target() const { return indoor || on_wmo ? LIT_T : ground_target; }
};

// Parts of placed doodads keep their own doodad shading.
struct DoodadDefLit {};

// Roots whose parts' tags someone changed since the last run.
struct ShadeDirtyRoots {
    std::set<engine::Entity> roots;
};

enum class GroundLight : uint8_t { Lit = 0, Shadowed = 1, Unknown = 2 };
// The terrain's answer for a world position (the baked shadow bit of its chunk); without this
// resource (no terrain streamer) the ground shade does nothing.
struct GroundShadowQuery {
    std::function<GroundLight(glm::vec3 world)> at;
};

// What update_ground_shade keeps across frames: the last byte per root, and the time of the last
// self line.
struct ShadeMemory {
    std::unordered_map<uint64_t, std::pair<engine::Entity, uint8_t>> bytes;  // by entity bits
    double last_self_log = 0;
};

// Bits 6-13 take the byte, alpha kept (63 for 0), bits 14-31 kept.
uint32_t shade_tag(uint32_t word, uint8_t byte);
uint8_t shade_byte(float shade);

void detect_shade_reclaims(
    engine::Query<engine::Entity, engine::Changed<engine::MeshTag>, engine::Without<billboard::BillboardCard>> changed,
    engine::Query<const engine::ChildOf&> parents, engine::Query<engine::Entity, engine::With<GroundShade>> roots,
    engine::ResMut<ShadeDirtyRoots> dirty);
void update_ground_shade(engine::World& world, ShadeMemory& memory);

}  // namespace quarnel_world::lighting::entity_shade
