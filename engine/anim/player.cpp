/*
 * Plays animation clips on entities: it moves each playing animation's time forward, fades old
 * animations out and blends the sampled curves into target transforms. The systems at the end
 * drive this once per PostUpdate run, and the functions above them do the work on plain data. They
 * meet in the player's active animations, where fading writes the weight, advancing writes the
 * seek time, and blending reads both.
 */
#include "engine/anim/player.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"

namespace engine {

bool ActiveAnimation::is_finished() const {
    switch (repeat.kind) {
        case RepeatAnimation::Never: return completions >= 1;
        // A count of 0 is finished from the start, so update never moves it.
        case RepeatAnimation::Count: return completions >= repeat.count;
        case RepeatAnimation::Forever: return false;
    }
    return false;
}

// Rewinds progress only: speed, weight, repeat mode and pause are not touched here, so a paused
// animation stays paused.
void ActiveAnimation::replay() {
    completions = 0;
    elapsed = 0;
    last_seek_time.reset();
    seek_time = 0;
    just_completed = false;
}

void ActiveAnimation::update(float delta, float duration) {
    just_completed = false;
    if (paused || is_finished()) return;
    elapsed += delta;
    last_seek_time = seek_time;
    seek_time += delta * speed;
    // A clip without length would make every wrap a division by zero: it completes on every
    // advance and stays at its start.
    if (!(duration > 0)) {
        if (delta * speed != 0) {
            just_completed = true;
            ++completions;
        }
        seek_time = 0;
        return;
    }
    // One advance counts at most one completion, however many lengths it spans. With duration 2, a
    // step from 0 to 5 adds one completion and wraps to 1.
    const bool over = speed > 0 && seek_time >= duration;
    const bool under = speed < 0 && seek_time < 0;
    if (over || under) {
        just_completed = true;
        ++completions;
        if (is_finished()) return;  // the seek time stays past the end; sampling holds the last key
    }
    if (seek_time >= duration) seek_time = std::fmod(seek_time, duration);
    // fmod keeps the sign of its first argument, so a negative time needs one more length added:
    // with duration 2, -0.5 stays -0.5 and then becomes 1.5.
    if (seek_time < 0) {
        seek_time = std::fmod(seek_time, duration);
        if (seek_time < 0) seek_time += duration;
    }
}

// Resets the node even if it is already playing, whereas play below leaves a running animation as
// it is and only adds a missing one.
ActiveAnimation& AnimationPlayer::start(AnimationNodeIndex node) {
    auto& a = active_[node];
    a = ActiveAnimation{};
    return a;
}

ActiveAnimation& AnimationPlayer::play(AnimationNodeIndex node) { return active_[node]; }

bool AnimationPlayer::all_finished() const {
    return std::all_of(active_.begin(), active_.end(), [](const auto& kv) { return kv.second.is_finished(); });
}

bool AnimationPlayer::all_paused() const {
    return std::all_of(active_.begin(), active_.end(), [](const auto& kv) { return kv.second.paused; });
}

void AnimationPlayer::pause_all() {
    for (auto& [n, a] : active_) a.paused = true;
}
void AnimationPlayer::resume_all() {
    for (auto& [n, a] : active_) a.paused = false;
}
void AnimationPlayer::seek_all_by(float seconds) {
    for (auto& [n, a] : active_) a.seek_to(a.seek_time + seconds);
}
void AnimationPlayer::adjust_speeds(float factor) {
    for (auto& [n, a] : active_) a.speed *= factor;
}

const ActiveAnimation* AnimationPlayer::animation(AnimationNodeIndex node) const {
    auto it = active_.find(node);
    return it == active_.end() ? nullptr : &it->second;
}
ActiveAnimation* AnimationPlayer::animation_mut(AnimationNodeIndex node) {
    auto it = active_.find(node);
    return it == active_.end() ? nullptr : &it->second;
}

// Makes node the main animation and restarts it, while the previous one fades from its present
// weight. Playing the same node again starts no fade, and neither does an old node the player no
// longer holds.
ActiveAnimation& AnimationTransitions::play(AnimationPlayer& player, AnimationNodeIndex node, float blend_secs) {
    const auto old = main_animation;
    main_animation = node;
    if (old && *old != node) {
        if (const auto* a = player.animation(*old)) {
            // A blend time of 0 (or one that is not a number) must not put an infinity or NaN into
            // the weights: the old node is cut at the next advance instead.
            const float decline = blend_secs > 0 ? 1.0f / blend_secs : std::numeric_limits<float>::infinity();
            // Keeps one fade per node; two entries would both write the same weight in advance.
            // The rate is per second of full weight: from 0.8 with a blend of 0.5 s it is 2 per
            // second, so the fade is over after 0.4 s.
            std::erase_if(transitions, [&](const AnimationTransition& t) { return t.animation == *old; });
            transitions.push_back({a->weight, decline, *old});
        }
    }
    // A node brought back during its own fade must leave the list, or advance would go on lowering
    // its weight.
    std::erase_if(transitions, [&](const AnimationTransition& t) { return t.animation == node; });
    return player.start(node);
}

void AnimationTransitions::advance(AnimationPlayer& player, float delta) {
    for (auto& t : transitions) {
        // Handled apart because infinity times a delta of 0 is NaN, which would get through the
        // max below.
        if (std::isinf(t.weight_decline_per_sec))
            t.current_weight = 0;
        else
            t.current_weight = std::max(t.current_weight - t.weight_decline_per_sec * delta, 0.0f);
        if (auto* a = player.animation_mut(t.animation)) a->weight = t.current_weight;
    }
}

void AnimationTransitions::expire(AnimationPlayer& player) {
    std::erase_if(transitions, [&](const AnimationTransition& t) {
        if (t.current_weight > 0) return false;
        // The current main animation is never stopped here; only its fade entry goes.
        if (main_animation != t.animation) player.stop(t.animation);
        return true;
    });
}

std::vector<float> computed_node_weights(const AnimationGraph& graph) {
    const size_t n = graph.nodes.size();
    std::vector<int64_t> parent(n, -1);
    for (size_t p = 0; p < n; ++p)
        for (auto c : graph.nodes[p].children)
            if (c < n && c > p && parent[c] < 0) parent[c] = int64_t(p);
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = graph.nodes[i].weight * (parent[i] >= 0 ? w[size_t(parent[i])] : 1.0f);
    return w;
}

void advance_player(AnimationPlayer& player, const AnimationGraph& graph, const Assets<AnimationClip>& clips,
                    float delta) {
    for (auto& [node, a] : player.playing_animations_mut()) {
        // Time stands still for nodes without a clip and for clips that are not available, so an
        // animation does not run ahead while its clip is missing.
        if (node >= graph.nodes.size() || !graph.nodes[node].clip) continue;
        const auto* clip = clips.get(*graph.nodes[node].clip);
        if (!clip) continue;
        a.update(delta, clip->duration);
    }
}

namespace {

// Running weight total for one transform field, and whether a value has been written to it yet.
struct FieldMean {
    float sum = 0;
    bool any = false;
};

}  // namespace

Transform blend_target(const Transform& current, AnimationTargetId target, const AnimationPlayer& player,
                       const AnimationGraph& graph, std::span<const float> node_weights,
                       const Assets<AnimationClip>& clips) {
    // Fields that no curve drives keep their current value.
    Transform out = current;
    FieldMean tm, rm, sm;
    const uint64_t target_mask = graph.mask_of(target);
    for (const auto& [node, a] : player.playing_animations()) {
        if (node >= graph.nodes.size()) continue;
        const auto& gn = graph.nodes[node];
        // One shared bit is enough to keep this node off the target.
        if (!gn.clip || (gn.mask & target_mask) != 0) continue;
        const float w = a.weight * (node < node_weights.size() ? node_weights[node] : gn.weight);
        // Weight 0 (a finished fade) or a weight that is not a number takes no part: it would
        // otherwise divide by a zero sum.
        if (!(w > 0) || !std::isfinite(w)) continue;
        const auto* clip = clips.get(*gn.clip);
        if (!clip) continue;
        auto it = clip->curves.find(target);
        if (it == clip->curves.end()) continue;
        for (const auto& curve : it->second) {
            if (const auto* v = std::get_if<Vec3Curve>(&curve.curve)) {
                if (v->values.empty()) continue;
                const glm::vec3 value = v->sample(a.seek_time);
                FieldMean& m = curve.field == AnimatedField::Scale ? sm : tm;
                glm::vec3& dst = curve.field == AnimatedField::Scale ? out.scale : out.translation;
                // Must come before the sum changes: for a Rotation field the two choices above
                // fall through to translation.
                if (curve.field == AnimatedField::Rotation) continue;
                m.sum += w;
                // Weighted mean built step by step: value 0 at weight 1, then 4 at weight 3, gives
                // 0 + 4 * 3/4 = 3. The first value replaces the current one outright, so a lone
                // animation applies fully even at a low weight.
                dst = m.any ? dst + (value - dst) * (w / m.sum) : value;
                m.any = true;
            } else if (const auto* q = std::get_if<QuatCurve>(&curve.curve)) {
                if (q->values.empty() || curve.field != AnimatedField::Rotation) continue;
                const glm::quat value = q->sample(a.seek_time);
                rm.sum += w;
                // The same running mean on rotations. With three or more, the result can depend on
                // the order in which the animations are visited.
                out.rotation = rm.any ? slerp_shortest(out.rotation, value, w / rm.sum) : value;
                rm.any = true;
            }
        }
    }
    return out;
}

void AnimationPlugin::build(App& app) {
    init_asset<AnimationClip>(app);
    init_asset<AnimationGraph>(app);
    init_asset<SkinnedMeshInverseBindposes>(app);

    auto advance_transitions = [](Res<FrameTime> time, Query<Mut<AnimationTransitions>, Mut<AnimationPlayer>> q) {
        const float dt = time->delta_secs();
        for (auto [tr, player] : q) {
            if (tr.get().transitions.empty()) continue;
            tr.edit().advance(player.edit(), dt);
        }
    };
    auto advance_animations = [](Res<FrameTime> time, Res<Assets<AnimationGraph>> graphs,
                                 Res<Assets<AnimationClip>> clips,
                                 Query<Mut<AnimationPlayer>, const AnimationGraphHandle&> q) {
        const float dt = time->delta_secs();
        for (auto [player, gh] : q) {
            const auto* graph = graphs->get(gh.h);
            if (!graph || player.get().playing_animations().empty()) continue;
            advance_player(player.edit(), *graph, *clips, dt);
        }
    };
    auto animate_targets = [](Res<Assets<AnimationGraph>> graphs, Res<Assets<AnimationClip>> clips,
                              Query<const AnimationPlayer&, const AnimationGraphHandle&> players,
                              Query<const AnimationTarget&, Mut<Transform>> targets) {
        // Node weights are worked out once per graph in each run and shared by its targets, so a
        // changed graph weight counts from the next run.
        std::map<AssetId<AnimationGraph>, std::vector<float>> weights;
        for (auto [target, tf] : targets) {
            auto p = players.get(target.player);
            if (!p) continue;
            const auto& [player, gh] = *p;
            const auto* graph = graphs->get(gh.h);
            if (!graph || player.playing_animations().empty()) continue;
            auto [it, fresh] = weights.try_emplace(gh.h.id());
            if (fresh) it->second = computed_node_weights(*graph);
            tf.set_if_neq(blend_target(tf.get(), target.id, player, *graph, it->second, *clips));
        }
    };
    auto expire_completed_transitions = [](Query<Mut<AnimationTransitions>, Mut<AnimationPlayer>> q) {
        for (auto [tr, player] : q) {
            const auto& list = tr.get().transitions;
            // The same test as in expire, NaN included, so a player is edited only when an entry
            // will really be removed.
            if (std::none_of(list.begin(), list.end(), [](const AnimationTransition& t) { return !(t.current_weight > 0); }))
                continue;
            tr.edit().expire(player.edit());
        }
    };
    // The order matters: fades are set before blending reads the weights, and times advance before
    // curves are sampled. Expiry comes last, after blending has already left out the animations
    // whose weight reached 0.
    app.add_systems(PostUpdate, group(system("advance_transitions", advance_transitions),
                                      system(std::string(anim_labels::AdvanceAnimations.name), advance_animations),
                                      system(std::string(anim_labels::AnimateTargets.name), animate_targets),
                                      system("expire_completed_transitions", expire_completed_transitions))
                                    .chain()
                                    .in_set(labels::Animation));
}

}  // namespace engine
