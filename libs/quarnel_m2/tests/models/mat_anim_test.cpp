/*
 * Checks how texture coordinate and alpha animation are baked for each sequence and how the result
 * is sampled. Models and curves are filled in directly as structs, so no M2 bytes are parsed.
 * Baking yields nothing when a lookup misses or a track never leaves its neutral value, and
 * sampling must then act as if there were no animation.
 */
#include "quarnel_m2/models/mat_anim.hpp"

#include <gtest/gtest.h>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/tex_anim.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models;
using key_anim::KeyAnim;
using key_anim::SeqSlot;

TEST(TexAnim, LookupMissesAndIdentityTracksGiveNothing) {
    M2Model m;
    M2TextureTransform t;
    t.translation.keys = {{0, {0, 0, 5}}, {100, {0, 0, 7}}};  // z is dropped: stays (0, 0)
    t.scaling.keys = {{0, {1, 1, 3}}};
    t.rotation.keys = {{0, {0, 0, 0, 1}}, {100, {0, 0, 0, 1}}};
    m.texture_transforms = {t};
    m.texture_transform_lookup = {0, 4};
    const std::vector<SeqSlot> slots{{0, 0, 100, true}, {1, 100, 200, true}};
    // Three ways to get nothing: index 2 is past the lookup, entry 1 names transform 4, which does
    // not exist, and entry 0 finds a transform that changes nothing.
    EXPECT_FALSE(tex_anim::bake_uv_anim(m, 2, slots[0]));
    EXPECT_FALSE(tex_anim::bake_uv_seqs(m, 1, slots));
    EXPECT_FALSE(tex_anim::bake_uv_seqs(m, 0, slots));
    EXPECT_FALSE(tex_anim::bake_uv_scale_seqs(m, 0, slots));
    EXPECT_FALSE(tex_anim::bake_uv_rot_seqs(m, 0, slots));
    m.texture_transforms[0].translation.keys = {{0, {0, 0, 0}}, {100, {1, 0, 0}}};
    m.texture_transforms[0].translation.interpolation = 1;
    auto seqs = tex_anim::bake_uv_seqs(m, 0, slots);
    ASSERT_TRUE(seqs);
    // 0.05 s is 50 ms, halfway between the linear keys at 0 and 100.
    EXPECT_EQ(seqs->loops[0]->sample(0.05f), (Vec2{0.5f, 0}));
}

TEST(AlphaAnim, SamplesProductAndGlobalClock) {
    mat_anim::AlphaSeq s;
    s.color_alpha = KeyAnim<float>{{{0, 0.5f}}, 0, false, true, false};
    s.transparency = KeyAnim<float>{{{0, 0}, {1, 1}}, 1, false, true, false};
    EXPECT_FLOAT_EQ(s.sample(0.5f, 0), 0.25f);
    // A global curve ignores the sequence time, the first argument, and follows the clock in the
    // second.
    s.transparency->global = true;
    s.transparency->loop_len = 2;
    s.transparency->keys = {{0, 0}, {2, 1}};
    EXPECT_FLOAT_EQ(s.sample(0.0f, 5.5), 0.5f * 0.75f);  // clock 5.5 in a 2 s loop: 1.5 s

    EXPECT_FALSE(mat_anim::AlphaAnim::create({mat_anim::AlphaSeq{}, mat_anim::AlphaSeq{}}));
    mat_anim::AlphaSeq later;
    later.transparency = KeyAnim<float>{{{0, 1}, {1, 0}}, 1, false, true, false};
    auto anim = mat_anim::AlphaAnim::create({mat_anim::AlphaSeq{}, later});
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->ever_hides());
    // An index past the end, or none at all, falls back to the first sequence.
    EXPECT_EQ(&anim->seq(9), &anim->seqs[0]);
    EXPECT_EQ(&anim->seq(std::nullopt), &anim->seqs[0]);
    EXPECT_EQ(anim->sample(1, 0.5f, 0), 0.5f);
    EXPECT_EQ(mat_anim::AlphaAnim{}.sample(0, 0, 0), 1.0f);
    // A NaN key does not count as reaching 0, so the curve is not reported as hiding.
    later.transparency->keys = {{0, 1}, {1, NAN}};
    EXPECT_FALSE(mat_anim::AlphaAnim::create({later})->ever_hides());
}

}  // namespace
