// Animated placed props: an invisible host entity per animated placement carries the prop's rig
// pose, player, global sequences and this component; the drawable parts are separate entities
// skinned against the host's palette rows while it is awake.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_world::doodad_anim {

struct DoodadAnimHost {
    std::vector<engine::Entity> parts;
    std::optional<engine::Entity> room;
    std::optional<std::pair<engine::Entity, std::shared_ptr<const std::vector<uint16_t>>>> building;
    float radius = 0;
    glm::vec3 centre{0.0f};
    std::optional<std::pair<engine::AnimationNodeIndex, float>> clip;  // node, duration in seconds
    std::optional<uint16_t> variation;
    float started = 0;
    float next_reroll = -std::numeric_limits<float>::infinity();
    float slept_at = 0;
    bool awake = false;
};

}  // namespace quarnel_world::doodad_anim
