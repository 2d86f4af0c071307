// Synthetic model animations for the animation driver's tests: clips of known durations, repeat
// ranges and markers, each with its own graph node and, where asked, an upper-body node, played
// on the engine's animation player directly (a stage) or in an app; and a lone idle clip with a
// given box, for the tests that only read a model's bounds.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace anim_rig {

using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ClipEvent;
using quarnel_assets::model::anims::ModelAnimations;

struct ClipSpec {
    uint16_t id = 0;
    float duration = 1.0f;
    bool upper = false;
    bool loops = false;
    std::array<uint32_t, 2> replay{1, 1};
    float blend = 0;
    float move_speed = 0;
    uint16_t frequency = 0;
    std::vector<ClipEvent> events{};
};

inline ClipEvent marker(const char (&tag)[5], float time, glm::vec3 at = glm::vec3(0.0f)) {
    ClipEvent e;
    e.time = time;
    e.identifier = {uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), uint8_t(tag[3])};
    e.position = at;
    return e;
}

// One idle clip (animation 0) whose bounds are lo..hi.
inline ModelAnimations idle_box(glm::vec3 lo, glm::vec3 hi) {
    ModelAnimations anims;
    AnimClip idle;
    idle.animation_id = 0;
    idle.box_min = lo;
    idle.box_max = hi;
    anims.clips.push_back(idle);
    return anims;
}

struct Rig {
    engine::Assets<engine::AnimationClip>& store;
    engine::AnimationGraph graph;
    ModelAnimations anims;
    engine::AnimationTargetId bone = engine::AnimationTargetId::from_name("bone");

    explicit Rig(engine::Assets<engine::AnimationClip>& s) : store(s) {}

    engine::AnimationNodeIndex node(float duration) {
        engine::AnimationClip c;
        c.add_curve_to_target(bone, {engine::AnimatedField::Translation,
                                     engine::Vec3Curve{{0, duration}, {glm::vec3(0), glm::vec3(1)}}});
        return graph.add_clip(store.add(std::move(c)), 1.0f, 0);
    }
    // Returns the clip's index in the list.
    size_t add(const ClipSpec& s) {
        AnimClip c;
        c.animation_id = s.id;
        c.duration = s.duration;
        c.frequency = s.frequency;
        c.replay = s.replay;
        c.flag = s.loops ? 1 : 0;
        c.blend_time = s.blend;
        c.move_speed = s.move_speed;
        c.node = node(s.duration);
        if (s.upper) c.upper_node = node(s.duration);
        if (!s.events.empty()) c.events = std::make_shared<const std::vector<ClipEvent>>(s.events);
        anims.clips.push_back(c);
        return anims.clips.size() - 1;
    }
    const AnimClip& clip(uint16_t id) const { return *anims.find(id); }
};

// One unit's animation state played by hand: the player advanced as the engine's Animation set
// advances it (transitions, then seek times, then expired fades).
struct Stage {
    engine::Assets<engine::AnimationClip> clips;
    Rig rig{clips};
    engine::AnimationPlayer player;
    engine::AnimationTransitions tr;
    quarnel_app::creature_anim::AnimDriver d;
    quarnel_assets::anim_rng::AnimRng rng{12345};

    void advance(float dt) {
        tr.advance(player, dt);
        engine::advance_player(player, rig.graph, clips, dt);
        tr.expire(player);
    }
    std::optional<uint16_t> main_id() const {
        if (!tr.main_animation) return std::nullopt;
        for (const auto& c : rig.anims.clips)
            if (c.node == *tr.main_animation) return c.animation_id;
        return std::nullopt;
    }
    const engine::ActiveAnimation* active(uint32_t node) const { return player.animation(node); }
};

}  // namespace anim_rig
