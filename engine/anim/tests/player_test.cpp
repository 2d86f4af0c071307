// The animation player on synthetic clips: repeat modes and completions, seeking and replays,
// cross-fades, the masked and weighted per-target blend, and the systems in a headless app.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"

namespace {

using namespace engine;

// Three steps of 0.4 s reach 1.2 on a 1 s clip. A repeating animation wraps that to 0.2 and goes
// on, while one that finishes there keeps 1.2 and ignores later steps. Landing on the end counts
// as well: with two repeats, steps four and five go from 0.2 through 0.6 to 1.0, the second
// completion.
TEST(ActiveAnimation, RepeatModesCountCompletionsAndFinish) {
    struct Case {
        const char* what;
        RepeatAnimation repeat;
        float speed;
        int steps;       // advances of 0.4 s on a 1 s clip
        uint32_t completions;
        bool finished;
        // Lies outside the clip when the finishing step overshoots, since that step does not wrap:
        // 1.2 forwards, -0.4 backwards.
        float seek;
    } cases[] = {
        {"never: stops past the end", RepeatAnimation::never(), 1, 3, 1, true, 1.2f},
        {"never: stays finished", RepeatAnimation::never(), 1, 6, 1, true, 1.2f},
        {"never: before the end", RepeatAnimation::never(), 1, 2, 0, false, 0.8f},
        {"count 2: wraps once", RepeatAnimation::times(2), 1, 3, 1, false, 0.2f},
        {"count 2: finished on the second", RepeatAnimation::times(2), 1, 5, 2, true, 1.0f},
        {"count 0: finished from the start", RepeatAnimation::times(0), 1, 3, 0, true, 0.0f},
        {"forever", RepeatAnimation::forever(), 1, 8, 3, false, 0.2f},
        {"forever at double speed", RepeatAnimation::forever(), 2, 4, 3, false, 0.2f},
        {"forever backwards wraps at once", RepeatAnimation::forever(), -1, 1, 1, false, 0.6f},
        {"backwards, never", RepeatAnimation::never(), -1, 1, 1, true, -0.4f},
    };
    for (const auto& c : cases) {
        ActiveAnimation a;
        // With a count of 0 the animation is finished before its first update, so the seek time
        // stays at 0 and no completion is counted.
        a.set_repeat(c.repeat).set_speed(c.speed);
        for (int i = 0; i < c.steps; ++i) a.update(0.4f, 1.0f);
        EXPECT_EQ(a.completions, c.completions) << c.what;
        EXPECT_EQ(a.is_finished(), c.finished) << c.what;
        EXPECT_NEAR(a.seek_time, c.seek, 1e-5f) << c.what;
    }
}

TEST(ActiveAnimation, ElapsedJustCompletedPauseSeekAndReplay) {
    ActiveAnimation a;
    a.repeat_forever().set_speed(0.5f);
    a.update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.elapsed, 1.0f);  // elapsed ignores the speed
    EXPECT_FLOAT_EQ(a.seek_time, 0.5f);
    // The seek time goes from 0.5 to 1.0, exactly the end, which completes the clip and wraps to
    // 0.
    a.update(1.0f, 1.0f);
    EXPECT_TRUE(a.just_completed);
    EXPECT_FLOAT_EQ(a.seek_time, 0.0f);
    a.update(0.2f, 1.0f);
    EXPECT_FALSE(a.just_completed);  // only for the advance that completed

    a.paused = true;
    // A paused update must change neither clock: elapsed stays at 1 + 1 + 0.2 = 2.2 and the seek
    // time at 0.2 * 0.5 = 0.1.
    a.update(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.elapsed, 2.2f);
    EXPECT_FLOAT_EQ(a.seek_time, 0.1f);
    a.paused = false;

    a.seek_to(0.75f);
    EXPECT_FLOAT_EQ(a.seek_time, 0.75f);
    // The position before the jump is kept, so a reader can tell which stretch of the clip was
    // passed over.
    EXPECT_EQ(a.last_seek_time, 0.1f);
    EXPECT_FLOAT_EQ(a.elapsed, 2.2f);  // seeking does not touch elapsed

    a.replay();
    EXPECT_EQ(a.completions, 0u);
    EXPECT_EQ(a.elapsed, 0.0f);
    EXPECT_EQ(a.seek_time, 0.0f);
    EXPECT_EQ(a.repeat, RepeatAnimation::forever());  // settings survive a replay
    EXPECT_EQ(a.speed, 0.5f);
}

// Wrapping by a remainder would divide by the zero duration and turn the seek time into NaN, which
// would then spread into the blended transforms. The expected result is one completion per update
// with the seek time held at 0.
TEST(ActiveAnimation, ClipWithoutLengthCompletesWithoutNaN) {
    ActiveAnimation a;
    a.repeat_forever();
    for (int i = 0; i < 3; ++i) a.update(0.1f, 0.0f);
    EXPECT_EQ(a.seek_time, 0.0f);
    EXPECT_EQ(a.completions, 3u);
    ActiveAnimation once;
    once.update(0.1f, 0.0f);
    EXPECT_TRUE(once.is_finished());
}

TEST(AnimationPlayer, PlayKeepsStartRestartsStopRemoves) {
    AnimationPlayer p;
    // seek_to returns nothing, unlike the setters, so it has to end the chain.
    p.play(3).set_weight(0.5f).seek_to(0.7f);
    p.play(3);  // already playing: unchanged
    EXPECT_EQ(p.animation(3)->weight, 0.5f);
    EXPECT_EQ(p.animation(3)->seek_time, 0.7f);
    // start replaces the whole entry, so the weight returns to its default of 1 along with the
    // seek time; settings made earlier on the node must be applied again.
    p.start(3);  // from scratch
    EXPECT_EQ(p.animation(3)->weight, 1.0f);
    EXPECT_EQ(p.animation(3)->seek_time, 0.0f);
    p.play(1);
    // Node 3 was started first but comes second, because the map is ordered by index. The blend
    // walks the nodes in this order, so its running mean does not depend on when each was started.
    std::vector<AnimationNodeIndex> order;
    for (const auto& [n, a] : p.playing_animations()) order.push_back(n);
    EXPECT_EQ(order, (std::vector<AnimationNodeIndex>{1, 3}));
    EXPECT_FALSE(p.all_finished());
    p.stop(3);
    EXPECT_FALSE(p.is_playing_animation(3));
    EXPECT_TRUE(p.is_playing_animation(1));
    p.stop_all();
    // An empty player counts as finished, so code waiting on all_finished does not hang after
    // stop_all.
    EXPECT_TRUE(p.all_finished());
    EXPECT_EQ(p.animation(1), nullptr);
}

// Builds one-second clips and the graph nodes that play them. The store is held by reference so
// that the same helper can fill either its own store or, through the second constructor, the one
// inside an app.
struct Clips {
    Assets<AnimationClip> own;
    Assets<AnimationClip>& clips;
    AnimationGraph graph;
    AnimationTargetId bone = AnimationTargetId::from_name("bone"), other = AnimationTargetId::from_name("other");
    Clips() : clips(own) {}
    explicit Clips(Assets<AnimationClip>& store) : clips(store) {}

    // The translation runs in a straight line from 0 at 0 s to `at_end` at 1 s, so the expected
    // position is `at_end` times the seek time. A given rotation sits on both keys and is
    // constant. Parent 0 is the root.
    AnimationNodeIndex add(glm::vec3 at_end, float weight = 1, uint64_t mask = 0, AnimationNodeIndex parent = 0,
                           std::optional<glm::quat> rot = {}) {
        AnimationClip c;
        c.add_curve_to_target(bone, {AnimatedField::Translation, Vec3Curve{{0, 1}, {glm::vec3(0), at_end}}});
        if (rot) c.add_curve_to_target(bone, {AnimatedField::Rotation, QuatCurve{{0, 1}, {*rot, *rot}}});
        return graph.add_clip_with_mask(clips.add(std::move(c)), mask, weight, parent);
    }
    Transform blend(const AnimationPlayer& p, const Transform& from = {}, AnimationTargetId t = {}) {
        // The weights are computed again on each call because a test may add nodes between blends,
        // and the span must cover the nodes being played.
        const auto w = computed_node_weights(graph);
        // A default id stands for `bone`.
        return blend_target(from, t == AnimationTargetId{} ? bone : t, p, graph, w, clips);
    }
};

// Weights are relative: the sum is divided by the total weight taking part. For weights 1 and 3, x
// is 4 * 1 / 4 = 1 and y is 4 * 3 / 4 = 3, while a single clip at 0.25 still gives its full value.
TEST(AnimationBlend, WeightedMeanOverUnmaskedClips) {
    Clips c;
    const auto a = c.add({4, 0, 0});
    const auto b = c.add({0, 4, 0});
    const auto masked = c.add({0, 0, 400}, 1, 0b10);
    // The blend node halves what lies below it, so `under` counts 0.5 against 1 for `a`: shares of
    // 1/3 and 2/3.
    const auto blend = c.graph.add_blend(0.5f, 0);
    const auto under = c.add({0, 0, 4}, 1, 0, blend);
    // Group 1 is bit 0b10, the mask given to `masked`, so that clip is shut out for `bone`. Its
    // 400 on z would show up at once if it leaked in.
    c.graph.add_target_to_mask_group(c.bone, 1);
    struct Case {
        const char* what;
        std::vector<std::pair<AnimationNodeIndex, float>> play;  // node, weight
        glm::vec3 want;
    } cases[] = {
        {"one clip at full strength", {{a, 1}}, {4, 0, 0}},
        {"one clip: its weight alone does not scale it", {{a, 0.25f}}, {4, 0, 0}},
        {"equal weights: the mean", {{a, 1}, {b, 1}}, {2, 2, 0}},
        {"weights 1 and 3", {{a, 1}, {b, 3}}, {1, 3, 0}},
        {"a weight of 0 takes no part", {{a, 0}, {b, 1}}, {0, 4, 0}},
        {"a masked clip takes no part", {{a, 1}, {masked, 1}}, {4, 0, 0}},
        {"node weights multiply down the graph", {{a, 1}, {under, 1}}, {4.0f * 2 / 3, 0, 4.0f / 3}},
    };
    for (const auto& cs : cases) {
        AnimationPlayer p;
        // At 1 s each clip sits on its last key and contributes exactly its `at_end`.
        for (auto [n, w] : cs.play) p.play(n).set_weight(w).seek_to(1.0f);
        const auto t = c.blend(p);
        EXPECT_NEAR(glm::distance(t.translation, cs.want), 0, 1e-5f) << cs.what;
    }
    // The mask applies per target: a target outside group 1 takes the masked clip too.
    AnimationClip c2;
    c2.add_curve_to_target(c.other, {AnimatedField::Translation, Vec3Curve{{0, 1}, {glm::vec3(0), glm::vec3(8, 0, 0)}}});
    const auto on_other = c.graph.add_clip_with_mask(c.clips.add(std::move(c2)), 0b10, 1, 0);
    AnimationPlayer p;
    p.play(on_other).seek_to(1.0f);
    EXPECT_EQ(c.blend(p, {}, c.other).translation, glm::vec3(8, 0, 0));
}

TEST(AnimationBlend, FieldsWithoutCurvesKeepTheirValueAndRotationsSlerp) {
    Clips c;
    const glm::quat y90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const auto a = c.add({2, 0, 0}, 1, 0, 0, glm::quat(1, 0, 0, 0));
    const auto b = c.add({0, 0, 0}, 1, 0, 0, y90);
    const auto t_only = c.add({6, 0, 0});
    Transform start;
    // A scale other than the default shows that the field is carried over from the input and not
    // reset.
    start.scale = glm::vec3(3);
    AnimationPlayer p;
    p.play(a).seek_to(1);
    p.play(b).seek_to(1);
    const auto t = c.blend(p, start);
    EXPECT_EQ(t.scale, glm::vec3(3));  // no clip animates scale
    // Equal weights on 0 and 90 degrees meet at 45.
    const glm::quat half = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(t.rotation, half)), 1.0f, 1e-5f);
    // A clip that animates only translation does not dilute the rotation mean.
    AnimationPlayer q;
    q.play(t_only).seek_to(1);
    q.play(b).seek_to(1);
    const auto u = c.blend(q, start);
    EXPECT_NEAR(std::abs(glm::dot(u.rotation, y90)), 1.0f, 1e-5f);
    // Each field has its own total weight. Both clips move the translation, (6 + 0) / 2 = 3, but
    // the rotation is divided by the weight of `b` alone and stays at 90 degrees.
    EXPECT_NEAR(u.translation.x, 3.0f, 1e-5f);
}

TEST(AnimationTransitions, FadeThePreviousMainNodeLinearly) {
    AnimationPlayer p;
    AnimationTransitions tr;
    tr.play(p, 1, 1.0f).repeat_forever();
    EXPECT_TRUE(tr.transitions.empty());  // nothing to fade from
    p.animation_mut(1)->weight = 0.8f;
    tr.play(p, 2, 2.0f);
    ASSERT_EQ(tr.transitions.size(), 1u);
    EXPECT_EQ(tr.main_animation, 2u);
    // Over a blend time of 2 s the expected weight falls by 0.5 per second: 0.8 - 0.25 = 0.55,
    // then 0.05, and the last 0.25 stops at 0 instead of going negative.
    struct Step {
        float dt, weight_1;
        bool plays_1;
    } steps[] = {{0.5f, 0.55f, true}, {1.0f, 0.05f, true}, {0.5f, 0.0f, false}};
    for (const auto& s : steps) {
        tr.advance(p, s.dt);
        if (p.animation(1)) {
            EXPECT_NEAR(p.animation(1)->weight, s.weight_1, 1e-5f);
        }
        // advance only lowers the weight; the node goes on playing at 0 until expire removes it.
        // The calls must therefore come in this order for the node to be gone within the step.
        tr.expire(p);
        EXPECT_EQ(p.is_playing_animation(1), s.plays_1) << s.dt;
        // The new main node is not faded in; it has full weight from its first frame.
        EXPECT_EQ(p.animation(2)->weight, 1.0f);
    }
    EXPECT_TRUE(tr.transitions.empty());

    // Blend time 0 cuts at the next advance; playing a fading node again cancels its fade.
    tr.play(p, 3, 0.0f);
    // The cut must happen even when no time passes, so it cannot come from a rate multiplied by
    // the delta.
    tr.advance(p, 0.0f);
    tr.expire(p);
    EXPECT_FALSE(p.is_playing_animation(2));
    tr.play(p, 4, 1.0f);
    // Node 3 is fading since the line above. Its transition has to go when it becomes the main
    // node again, or a later expire would stop the node now in use. What remains is the fade of
    // node 4.
    tr.play(p, 3, 1.0f);
    ASSERT_EQ(tr.transitions.size(), 1u);
    EXPECT_EQ(tr.transitions[0].animation, 4u);
    EXPECT_EQ(p.animation(3)->weight, 1.0f);

    // A paused main node fades too; nodes played directly beside the transitions stay.
    AnimationPlayer q;
    AnimationTransitions t2;
    t2.play(q, 1, 1.0f).paused = true;
    q.play(7);  // an overlay
    t2.play(q, 2, 1.0f);
    ASSERT_EQ(t2.transitions.size(), 1u);
    t2.advance(q, 0.5f);
    EXPECT_NEAR(q.animation(1)->weight, 0.5f, 1e-6f);
    t2.advance(q, 0.5f);
    t2.expire(q);
    EXPECT_FALSE(q.is_playing_animation(1));
    // The overlay has no transition, so expire has no reason to touch it.
    EXPECT_TRUE(q.is_playing_animation(7));
    EXPECT_TRUE(t2.transitions.empty());
}

TEST(AnimationPlugin, AdvancesBlendsAndCrossFadesInPostUpdate) {
    App app;
    app.add_plugin(TimePlugin{}).add_plugin(TransformPlugin{}).add_plugin(AnimationPlugin{});
    // A fixed step of 0.25 s per update makes the expected positions independent of the real
    // clock.
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
    World& w = app.world();
    Clips c(*w.res_mut_untracked<Assets<AnimationClip>>());
    const auto walk = c.add({4, 0, 0});
    const auto run = c.add({0, 4, 0});
    // The graph goes into its store after both clips were added, so the stored one has their
    // nodes.
    auto graph = w.res_mut_untracked<Assets<AnimationGraph>>()->add(c.graph);
    Entity player = w.spawn(AnimationPlayer{}, AnimationGraphHandle{graph}, AnimationTransitions{});
    Entity bone = w.spawn(Transform{}, AnimationTarget{c.bone, player});
    auto& tr = *w.get_mut<AnimationTransitions>(player);
    tr.play(*w.get_mut<AnimationPlayer>(player), walk, 0.5f).repeat_forever();
    app.update();  // the first update only records the instant: delta 0
    app.update();  // 0.25 s into walk
    EXPECT_NEAR(w.get<Transform>(bone)->translation.x, 1.0f, 1e-5f);
    w.get_mut<AnimationTransitions>(player)->play(*w.get_mut<AnimationPlayer>(player), run, 0.5f);
    app.update();  // walk 0.5 s at weight 0.5, run 0.25 s at weight 1
    const auto* p = w.get<AnimationPlayer>(player);
    EXPECT_NEAR(p->animation(walk)->weight, 0.5f, 1e-5f);
    EXPECT_NEAR(p->animation(walk)->seek_time, 0.5f, 1e-5f);
    // At 0.5 s walk stands at (2, 0, 0), at 0.25 s run stands at (0, 1, 0). With weights 0.5 and 1
    // the mean is (1, 1, 0) / 1.5, about 0.67 on both axes.
    const glm::vec3 want = (glm::vec3(2, 0, 0) * 0.5f + glm::vec3(0, 1, 0)) / 1.5f;
    EXPECT_NEAR(glm::distance(w.get<Transform>(bone)->translation, want), 0, 1e-5f);
    app.update();  // walk faded out and stopped
    p = w.get<AnimationPlayer>(player);
    EXPECT_FALSE(p->is_playing_animation(walk));
    // Transitions advance before the targets are blended, so walk already has weight 0 in the
    // frame its fade ends and the bone follows run alone: 4 * 0.5 = 2.
    EXPECT_NEAR(glm::distance(w.get<Transform>(bone)->translation, glm::vec3(0, 2, 0)), 0, 1e-5f);
}

}  // namespace
