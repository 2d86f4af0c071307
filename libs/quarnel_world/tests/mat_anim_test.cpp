// Material alpha tracks: the host's sequence cursor, hostless tracks on their own clock, fixed
// tracks, a host that goes away, and the plug-in's place around per-part visibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/visibility.hpp"

namespace {

using namespace quarnel_world::doodad_anim;
namespace anims_ns = quarnel_assets::model::anims;
using quarnel_m2::models::key_anim::KeyAnim;
using quarnel_m2::models::mat_anim::AlphaSeq;

// Two ten-second sequences that a test can tell apart by value: the ramp gives the time itself, so
// 0.4 means sequence 0 at 4, while the second is 0.5 at whatever time it is read.
std::shared_ptr<const AlphaAnim> ramp_and_half() {
    AlphaAnim a;
    a.seqs.push_back(AlphaSeq{KeyAnim<float>{{{0.0f, 0.0f}, {10.0f, 1.0f}}, 10.0f}, std::nullopt});  // t / 10
    a.seqs.push_back(AlphaSeq{KeyAnim<float>{{{0.0f, 0.5f}, {10.0f, 0.5f}}, 10.0f}, std::nullopt});
    return std::make_shared<const AlphaAnim>(std::move(a));
}

// Node and sequence numbers differ by one on purpose: play(1) means sequence 0 and play(2) means
// sequence 1, so a mix-up of the two indices shows in the result.
anims_ns::ModelAnimations two_clips() {
    anims_ns::ModelAnimations m;
    m.clips.resize(2);
    m.clips[0].sequence = 0;
    m.clips[0].node = 1;
    m.clips[1].sequence = 1;
    m.clips[1].node = 2;
    return m;
}

// The result pairs a sequence with its clip's seek time. At weights 0.4 and 0.6 node 2 wins, which
// gives sequence 1 at 3.
TEST(PlayingSeq, GreatestWeightLaterTiesWinIdleOtherwise) {
    const auto m = two_clips();
    engine::AnimationPlayer p;
    p.play(1).set_weight(0.4f).seek_to(2);
    p.play(2).set_weight(0.6f).seek_to(3);
    EXPECT_EQ(playing_seq(p, m), (std::pair<size_t, float>{1, 3}));
    // Both clips now weigh 0.6. A strict greater-than comparison would keep the first one and
    // return sequence 0 at 2.
    p.animation_mut(1)->weight = 0.6f;
    EXPECT_EQ(playing_seq(p, m), (std::pair<size_t, float>{1, 3}));
    engine::AnimationPlayer none;
    // Node 9 belongs to neither clip, so nothing matches; the result still holds a value as long
    // as the model has clips to fall back on.
    none.play(9);
    EXPECT_EQ(playing_seq(none, m)->second, 0.0f);  // the idle sequence at 0
    EXPECT_FALSE(playing_seq(none, anims_ns::ModelAnimations{}));
}

// The player is never advanced here, so the following part reads the ramp at the seek time 4
// whatever clock is passed in. The hostless one reads it at the clock less its birth: 15 - 12 = 3
// gives 0.3.
TEST(MatAnim, FollowsHostsRunsHostlessFromBirthAndFixedStays) {
    engine::World w;
    engine::AnimationPlayer p;
    p.play(1).seek_to(4);
    const auto track = ramp_and_half();
    auto host = w.spawn(p, two_clips());
    auto following = w.spawn(MatAnim::following(track, host));
    auto born = w.spawn(MatAnim::make(track, 12.0f, false));
    auto fixed = w.spawn(MatAnim::make(track, 0.0f, true));
    // Written by hand: the ramp at its start would give 0, so a fixed track that got sampled would
    // lose the 0.25.
    w.get_mut<MatAnim>(fixed)->value = 0.25f;
    sample_mat_anim(w, 12.0);
    EXPECT_NEAR(w.get<MatAnim>(following)->value, 0.4f, 1e-6f);
    EXPECT_EQ(w.get<MatAnim>(following)->sequence, 0u);
    EXPECT_EQ(w.get<MatAnim>(born)->value, 0.0f);  // born at 12: time 0
    EXPECT_EQ(w.get<MatAnim>(fixed)->value, 0.25f);
    EXPECT_EQ(w.get<MatAnim>(born)->global_origin, 12.0);
    sample_mat_anim(w, 15.0);
    EXPECT_NEAR(w.get<MatAnim>(born)->value, 0.3f, 1e-6f);
    // The host switches to the second clip, then goes: its last sequence at time 0.
    w.get_mut<engine::AnimationPlayer>(host)->stop(1);
    w.get_mut<engine::AnimationPlayer>(host)->play(2);
    sample_mat_anim(w, 16.0);
    EXPECT_EQ(w.get<MatAnim>(following)->sequence, 1u);
    // The part has to remember sequence 1 by itself from here on. Falling back to the ramp at time
    // 0 would give 0 instead of 0.5.
    w.despawn(host);
    sample_mat_anim(w, 17.0);
    EXPECT_EQ(w.get<MatAnim>(following)->sequence, 1u);
    EXPECT_EQ(w.get<MatAnim>(following)->value, 0.5f);
}

// A null track must neither be dereferenced nor change the value, with a live host as well as
// without one.
TEST(MatAnim, WithoutTrackStaysOpaqueUnsampled) {
    engine::World w;
    auto host = w.spawn(engine::AnimationPlayer{}, two_clips());
    const auto a = w.spawn(MatAnim::following(nullptr, host));
    const auto b = w.spawn(MatAnim::make(nullptr, 1.0f, false));
    const auto c = w.spawn(MatAnim::driving_tag(nullptr, 1.0f, 0));
    const auto d = w.spawn(MatAnim::make_resting(nullptr));
    sample_mat_anim(w, 5.0);
    for (auto e : {a, b, c, d}) EXPECT_EQ(w.get<MatAnim>(e)->value, 1.0f);
}

// The frame's alpha sampling runs before per-part visibility and the material tick after it by the
// set itself, even when the visibility pass was registered first.
TEST(MatAnimPlugin, SamplesBeforeModelVisibilityAndTicksAfterIt) {
    engine::App app;
    app.add_systems(engine::Update,
                    engine::system("stand_in_visibility", [] {}).in_set(quarnel_world::model_mat::ModelVisSet));
    plugin(app);
    engine::World& w = app.world();
    // The order is worked out from the schedule's constraints, so the test needs no frame and the
    // systems are not run.
    const std::vector<std::string> order = w.schedules().entry(engine::Update).order(w);
    auto at = [&](std::string_view name) {
        // A missing name is reported but does not stop the test; the index returned is then one
        // past the last system.
        const auto it = std::find(order.begin(), order.end(), name);
        EXPECT_NE(it, order.end()) << name;
        return it - order.begin();
    };
    EXPECT_LT(at("sample_mat_anim"), at("stand_in_visibility"));
    EXPECT_LT(at("stand_in_visibility"), at("tick_anim_materials"));
    EXPECT_LT(at("tick_anim_materials"), at("matanim_probe"));
}

}  // namespace
