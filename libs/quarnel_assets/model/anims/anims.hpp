// What a model entity knows about its model's animations: the clip table in sequence order with
// the facts of every clip, the playable-animation and animation lookups, the global-sequence
// bones, the grip nodes, the graph and the baked pose source; and the lookups every animation
// consumer runs on it. Animation ids are the game's animation numbers (0 is stand).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/assets/handle.hpp"
#include "quarnel_assets/model/pose/pose.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_m2/models/anim/animations.hpp"

namespace quarnel_assets::model::anims {

struct ClipEvent {
    float time = 0;  // seconds from the sequence start
    std::array<uint8_t, 4> identifier{};
    uint32_t data = 0;
    glm::vec3 offset{0.0f};    // position minus its bone's pivot (the position itself off the bones)
    glm::vec3 position{0.0f};  // engine axes
    uint16_t bone = 0;
    bool operator==(const ClipEvent&) const = default;
};

struct AnimClip {
    uint16_t animation_id = 0;
    uint16_t frequency = 0;  // weight among the variations of one id
    size_t sequence = 0;     // index of the sequence in the file
    float duration = 0;      // seconds
    float move_speed = 0;
    float blend_time = 0;  // seconds
    std::array<uint32_t, 2> replay{};
    uint8_t flag = 0;  // 1 for a looping sequence
    bool moves = false;
    glm::vec3 center{0.0f};
    float radius = 0;
    glm::vec3 box_min{0.0f}, box_max{0.0f};
    std::shared_ptr<const std::vector<ClipEvent>> events;
    engine::AnimationNodeIndex node = 0;
    std::optional<std::pair<engine::AnimationNodeIndex, engine::AnimationNodeIndex>> arm_nodes;  // right, left
    std::optional<engine::AnimationNodeIndex> upper_node;
};

using quarnel_m2::models::anim::PlayableAnim;

struct ModelAnimations {
    std::vector<AnimClip> clips;
    std::vector<PlayableAnim> playable;       // indexed by animation id
    std::vector<uint16_t> animation_lookup;   // sequence per animation id
    std::vector<GlobalBone> global_bones;
    std::optional<engine::AnimationNodeIndex> right_grip_node, left_grip_node;
    engine::Handle<engine::AnimationGraph> graph;
    std::shared_ptr<const pose::PoseSource> pose;
    // Position in `clips` of the first stand-id clip that moves some bone away from its rest
    // pose, chosen when the model loads; none when no stand clip does.
    std::optional<size_t> moving_stand;

    const AnimClip* find(uint16_t id) const;
    // Weighted by frequency without normalising: a roll past the total falls back to the first.
    const AnimClip* pick_variation(uint16_t id, uint16_t roll) const;
    const AnimClip* preferred_clip(bool prefer, uint16_t id) const;
    // (id to play, flags): the table's entry for an id inside it, else the catalog's fallback
    // chain to a clip the model has; (0, 0) when the chain ends or loops.
    std::pair<uint16_t, uint16_t> resolve(uint16_t id, const quarnel_formats::anim_data::AnimDataCatalog& catalog) const;
    uint16_t stand_id() const;
    // The first clip of the stand id, else the first clip.
    const AnimClip* idle_clip() const;
    std::optional<size_t> idle_clip_index() const;
    std::optional<size_t> idle_seq() const;
};

}  // namespace quarnel_assets::model::anims
