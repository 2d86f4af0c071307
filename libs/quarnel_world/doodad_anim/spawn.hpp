// Creating the animation host of a placed prop: an invisible entity with the placement's transform
// carrying the prop's rig pose, its player (for a fixed clip), a copy of its animations (for a
// fixed clip or sound events) and its global-sequence drive.
#pragma once

#include <optional>
#include <variant>

#include "engine/anim/graph.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_world::doodad_anim {

// The model's fixed-clip setting (the model assets do not carry it yet; the placement spawner
// passes it): no setting, a clip index, or "not animated".
struct FixedClip {
    struct None {};
    struct NotAnimated {};
    std::variant<None, size_t, NotAnimated> v;
};

bool wants_rig(const quarnel_assets::m2::M2Model& model, FixedClip fixed);

struct AnimHostSpawn {
    std::optional<size_t> player_sequence;
    rig_anim::RigPose pose;
    engine::Entity host;
    std::optional<std::pair<engine::AnimationNodeIndex, float>> clip;
    std::optional<uint16_t> variation;
    bool sounds = false;

    // Queues the pose onto the host.
    void finish(engine::Commands& cmds);
};

std::optional<AnimHostSpawn> spawn_anim_host(engine::Commands& cmds, const quarnel_assets::m2::M2Model& model,
                                             FixedClip fixed, const engine::Transform& at,
                                             engine::Visibility visibility);

}  // namespace quarnel_world::doodad_anim
