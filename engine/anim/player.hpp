// The animation player: per graph node an active animation (weight, repeat mode, speed, seek
// time, elapsed time, completions), advanced once a frame in PostUpdate's Animation set; the
// transitions that fade the previous main node out linearly; and the per-target blend that applies
// the playing clips to the transforms of entities carrying an AnimationTarget.
//
// Frame order inside the Animation set (chained): advance_transitions → advance_animations →
// animate_targets → expire_completed_transitions. Other systems that read the players' seek times
// order themselves after "advance_animations".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/app/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

struct RepeatAnimation {
    enum Kind : uint8_t { Never, Count, Forever } kind = Never;
    uint32_t count = 0;  // Count: completions after which the animation is finished

    static RepeatAnimation never() { return {Never, 0}; }
    static RepeatAnimation times(uint32_t n) { return {Count, n}; }
    static RepeatAnimation forever() { return {Forever, 0}; }
    bool operator==(const RepeatAnimation&) const = default;
};

struct ActiveAnimation {
    float weight = 1.0f;
    RepeatAnimation repeat;
    float speed = 1.0f;
    float elapsed = 0.0f;    // seconds advanced while not paused, whatever the speed
    float seek_time = 0.0f;  // seconds into the clip
    std::optional<float> last_seek_time;
    uint32_t completions = 0;
    bool just_completed = false;  // a completion happened in the last advance
    bool paused = false;

    // Never: after one completion; Count(n): after n; Forever: never.
    bool is_finished() const;
    // Back to the start: no completions, elapsed and seek time 0.
    void replay();
    void seek_to(float t) {
        last_seek_time = seek_time;
        seek_time = t;
    }
    // One frame of `delta` seconds on a clip of `duration` seconds. A finished or paused animation
    // does not move. Running past the end (or before the start at a negative speed) counts a
    // completion; unless that finishes the animation, the seek time wraps into the clip.
    void update(float delta, float duration);

    ActiveAnimation& set_weight(float w) { return weight = w, *this; }
    ActiveAnimation& set_speed(float s) { return speed = s, *this; }
    ActiveAnimation& set_repeat(RepeatAnimation r) { return repeat = r, *this; }
    ActiveAnimation& repeat_forever() { return set_repeat(RepeatAnimation::forever()); }
    bool operator==(const ActiveAnimation&) const = default;
};

class AnimationPlayer {
public:
    using Map = std::map<AnimationNodeIndex, ActiveAnimation>;

    // Plays the node from the start, replacing what it was playing.
    ActiveAnimation& start(AnimationNodeIndex node);
    // Plays the node unless it already plays (then it is left as it is).
    ActiveAnimation& play(AnimationNodeIndex node);
    void stop(AnimationNodeIndex node) { active_.erase(node); }
    void stop_all() { active_.clear(); }
    bool is_playing_animation(AnimationNodeIndex node) const { return active_.contains(node); }
    // True when nothing plays or every playing animation is finished.
    bool all_finished() const;
    bool all_paused() const;
    void pause_all();
    void resume_all();
    void seek_all_by(float seconds);
    void adjust_speeds(float factor);

    const ActiveAnimation* animation(AnimationNodeIndex node) const;
    ActiveAnimation* animation_mut(AnimationNodeIndex node);
    const Map& playing_animations() const { return active_; }
    Map& playing_animations_mut() { return active_; }

    bool operator==(const AnimationPlayer&) const = default;

private:
    Map active_;  // ordered by node index
};

// The graph a player plays.
struct AnimationGraphHandle {
    Handle<AnimationGraph> h;
};

// An entity whose transform the named player animates: curves of clips on `id` move it.
struct AnimationTarget {
    AnimationTargetId id;
    Entity player;
};

struct AnimationTransition {
    float current_weight = 0;
    float weight_decline_per_sec = 0;
    AnimationNodeIndex animation = 0;
};

// Cross-fades on one player: playing a new main node fades the previous one out linearly from its
// weight to 0 over the blend time, then stops it.
struct AnimationTransitions {
    std::optional<AnimationNodeIndex> main_animation;
    std::vector<AnimationTransition> transitions;

    // Starts `node` from its beginning as the new main node. The previous main node, while it
    // plays, fades out from its weight over `blend_secs`; a blend time of 0 (or less) cuts it at the
    // next advance. A node that was fading and is played again stops fading.
    ActiveAnimation& play(AnimationPlayer& player, AnimationNodeIndex node, float blend_secs);
    // Lowers the fading weights by `delta` seconds and writes them to the player.
    void advance(AnimationPlayer& player, float delta);
    // Stops the nodes whose fade reached 0 and drops their transitions. Other nodes played on the
    // player directly (overlays) are left alone.
    void expire(AnimationPlayer& player);
};

// Effective weights of the graph's nodes: each node's weight times those of its ancestors.
std::vector<float> computed_node_weights(const AnimationGraph& graph);

// Advances every playing animation whose node has a loaded clip, by that clip's duration.
// Animations of nodes without a clip (or a clip not loaded yet) stay where they are.
void advance_player(AnimationPlayer& player, const AnimationGraph& graph, const Assets<AnimationClip>& clips,
                    float delta);

// The target's transform after the playing clips: for each field, the weighted running mean of
// the values of the clips that have a curve for it, over the playing nodes in index order whose
// mask shares no bit with the target's mask groups and whose effective weight (the animation's
// weight times the node's computed weight) is above 0. Fields no clip animates keep their value.
Transform blend_target(const Transform& current, AnimationTargetId target, const AnimationPlayer& player,
                       const AnimationGraph& graph, std::span<const float> node_weights,
                       const Assets<AnimationClip>& clips);

namespace anim_labels {
inline const Label AdvanceAnimations = declare_set("advance_animations");
inline const Label AnimateTargets = declare_set("animate_targets");
}  // namespace anim_labels

// Registers the clip and graph assets and the four player systems in PostUpdate's Animation set.
struct AnimationPlugin final : Plugin {
    std::string name() const override { return "engine::AnimationPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
