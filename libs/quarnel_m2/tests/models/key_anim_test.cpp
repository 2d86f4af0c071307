/*
 * Checks the step from millisecond tracks to curves in seconds, the sampling of those curves and
 * the model path renaming. bake_track takes its keys either from a sequence slot or from a global
 * sequence and yields a KeyAnim; SeqLoops then holds one optional curve per sequence. The bake
 * helper passes values through unchanged and drops nothing, so comparing it with bake_scalar_anim
 * shows which curves the alpha variant leaves out.
 */
#include "quarnel_m2/models/key_anim.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_m2/models/mat_anim.hpp"
#include "quarnel_m2/models/model_path.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::key_anim;
using quarnel_m2::models::mat_anim::bake_scalar_anim;

// The defaults describe a blended track on the sequence timeline: interpolation 0 would make it
// stepped, and 0xFFFF means no global sequence. With no ranges a slot uses the whole key list.
M2Track<float> track(std::vector<std::pair<uint32_t, float>> keys, uint16_t interp = 1, uint16_t global = 0xFFFF,
                     std::vector<std::pair<uint32_t, uint32_t>> ranges = {}) {
    M2Track<float> t;
    t.keys = std::move(keys);
    t.interpolation = interp;
    t.global_sequence = global;
    t.ranges = std::move(ranges);
    return t;
}

// The emitter variant: nothing is ever dropped.
std::optional<KeyAnim<float>> bake(const M2Track<float>& t, std::vector<uint32_t> gs, std::optional<SeqSlot> slot) {
    const auto never = [](float) { return false; };
    return bake_track<float>(t, gs, slot, [](float v) { return v; }, never, never);
}

TEST(ModelPath, LowersAndRenamesOldEndings) {
    // The last ending alone decides, so A.MDX.BLP is lowered but keeps .blp. Lowering touches
    // ASCII letters and must leave the bytes of a UTF-8 character as they are.
    struct Case { const char* in; const char* out; } cases[] = {
        {"Creature\\Bear\\Bear.MDX", "creature\\bear\\bear.m2"}, {"World\\Tree.MDL", "world\\tree.m2"},
        {"Spells\\Halo.M2", "spells\\halo.m2"}, {"A.MDX.BLP", "a.mdx.blp"}, {".mdx", ".m2"},
        {"\xC3\x84.MDX", "\xC3\x84.m2"},
    };
    for (const auto& c : cases) EXPECT_EQ(models::model_path(c.in), c.out);
}

TEST(BakeTrack, ConstantAndGlobalTracks) {
    const SeqSlot slot{0, 0, 1000, true};
    // One key is a constant, so its global sequence does not matter, even with an empty length
    // list: the key moves from 300 to time 0 and the loop length is 0.
    auto one = bake(track({{300, 4}}, 1, 0), {}, slot);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->keys, (std::vector<std::pair<float, float>>{{0, 4}}));
    EXPECT_EQ(one->loop_len, 0);
    EXPECT_FALSE(one->global);
    EXPECT_FALSE(bake_scalar_anim(track({{0, 1}, {5, 1}}), {}, slot));   // constant 1: no curve
    EXPECT_FALSE(bake_scalar_anim(track({{0, -1}}), {}, slot));          // constant <= 0: no curve
    EXPECT_TRUE(bake_scalar_anim(track({{0, 0.5f}}), {}, slot));

    // Global sequence 1 is 2000 ms long, which gives a loop of 2 seconds without needing a slot.
    auto g = bake(track({{0, 0}, {500, 1}}, 0, 1), {7, 2000}, std::nullopt);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->global && g->looping && g->step);
    EXPECT_EQ(g->loop_len, 2.0f);
    EXPECT_EQ(g->keys[1], (std::pair<float, float>{0.5f, 1}));
    // Without a listed length the time of the last key is used, here 500 ms. The next case finds 0
    // there too and is raised to 0.001 s, so the loop length stays above zero.
    EXPECT_EQ(bake(track({{0, 0}, {500, 1}}, 1, 5), {7}, std::nullopt)->loop_len, 0.5f);  // index outside
    EXPECT_EQ(bake(track({{0, 0}, {0, 1}}, 1, 0), {0}, std::nullopt)->loop_len, 0.001f);  // last key at 0
    EXPECT_FALSE(bake(track({{0, 0}, {500, 1}}), {}, std::nullopt));                       // no slot
}

TEST(BakeTrack, CutsSlotWindow) {
    // Keys on the model timeline; the slot runs 1000..2000 with range (2, 4).
    auto t = track({{0, 9}, {500, 9}, {1000, 0}, {1500, 10}, {2500, 20}}, 1, 0xFFFF, {{0, 1}, {2, 4}});
    auto c = bake(t, {}, SeqSlot{1, 1000, 2000, false});
    ASSERT_TRUE(c);
    // Range (2, 4) leaves out both keys of value 9. Times move back by 1000 and become seconds;
    // the window end at 2000 is halfway between 10 at 1500 and 20 at 2500, so a closing key of 15
    // is added.
    EXPECT_EQ(c->keys, (std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 10}, {1.0f, 15}}));
    EXPECT_EQ(c->loop_len, 1.0f);
    EXPECT_FALSE(c->looping);
    // A slot index outside the ranges uses the whole list; a one-millisecond slot gets 0.001 s.
    auto whole = bake(track({{0, 0}, {1, 1}}, 1, 0xFFFF, {{0, 0}}), {}, SeqSlot{9, 0, 1, true});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->loop_len, 0.001f);
    // start == end: the constant curve of the start value (or none for the alpha variant at 1).
    auto flat = bake(t, {}, SeqSlot{1, 1500, 1500, true});
    EXPECT_EQ(flat->keys, (std::vector<std::pair<float, float>>{{0, 10}}));
    // The track as a whole is not constant, but this slot sees just the 1 at time 0, which the
    // alpha variant drops. The window rule is narrower than the one for constant tracks: a window
    // of zeros is kept, as the next check shows.
    EXPECT_FALSE(bake_scalar_anim(track({{0, 1}, {5000, 0}}), {}, SeqSlot{0, 0, 0, true}));
    // A window of one value, under the alpha variant, only drops a value of 1.
    EXPECT_TRUE(bake_scalar_anim(track({{0, 0}, {100, 0}, {5000, 1}}, 0), {}, SeqSlot{0, 0, 100, true}));
}

TEST(SampleWindow, ClampsAndInterpolatesIntoTheNextKey) {
    const std::vector<std::pair<uint32_t, float>> keys{{0, 0}, {100, 10}, {200, 20}};
    EXPECT_EQ(sample_window<float>(keys, false, 1, 1, 150), 10.0f);  // first >= last: key first, no blend
    EXPECT_EQ(sample_window<float>(keys, false, 5, 9, 0), 20.0f);    // clamped to the last key
    // At 150 the value lies between key 1 and key 2, although the window ends at key 1: 10 + 0.5 *
    // 10 = 15.
    EXPECT_EQ(sample_window<float>(keys, false, 0, 1, 150), 15.0f);  // key after `last` still blends
    EXPECT_EQ(sample_window<float>(keys, true, 0, 2, 150), 10.0f);
    EXPECT_EQ(sample_window<float>(keys, false, 1, 2, 50), 10.0f);   // before key lo: x clamps to 0
    EXPECT_FALSE(sample_window<float>(std::span<const std::pair<uint32_t, float>>(), false, 0, 0, 0));
}

TEST(KeyAnimSample, WrapsOrClamps) {
    KeyAnim<float> c{{{0, 0}, {0.5f, 10}, {1, 20}}, 1.0f, false, true, false};
    // A looping curve wraps negative times too: -0.25 becomes 0.75, halfway between 10 and 20.
    EXPECT_EQ(c.sample(-0.25f), 15.0f);
    EXPECT_EQ(c.sample(0.25f), 5.0f);
    c.looping = false;
    EXPECT_EQ(c.sample(-3), 0.0f);
    EXPECT_EQ(c.sample(7), 20.0f);
    c.step = true;
    // A stepped curve holds the key at 0.5 until the next one is reached.
    EXPECT_EQ(c.sample(0.75f), 10.0f);
    // A curve without keys gives a neutral value that depends on the type: 1 for a float, zeros
    // for Vec2, ones for Vec3 and the identity rotation for Vec4.
    EXPECT_EQ(KeyAnim<float>{}.sample(1), 1.0f);
    EXPECT_EQ(KeyAnim<Vec2>{}.sample(1), (Vec2{0, 0}));
    EXPECT_EQ(KeyAnim<Vec3>{}.sample(1), (Vec3{1, 1, 1}));
    EXPECT_EQ(KeyAnim<Vec4>{}.sample(1), (Vec4{0, 0, 0, 1}));
}

TEST(SeqLoops, UniformAndSeq) {
    const KeyAnim<float> a{{{0, 1}, {1, 2}}, 1, false, true, false};
    auto b = a;
    b.keys[1].second = 3;
    // With no curve in any sequence there is nothing to hold, so create gives none.
    EXPECT_FALSE(SeqLoops<float>::create({std::nullopt, std::nullopt}));
    auto same = SeqLoops<float>::create({a, a});
    EXPECT_TRUE(same->uniform());
    EXPECT_FALSE(SeqLoops<float>::create({a, b})->uniform());
    auto gap = SeqLoops<float>::create({a, std::nullopt, a});
    EXPECT_FALSE(gap->uniform());
    EXPECT_EQ(gap->seq(1), nullptr);  // no fall-through
    // An index past the end and a missing index both give the first loop, unlike the gap at 1,
    // which stays null.
    EXPECT_EQ(gap->seq(7), &*gap->loops[0]);
    EXPECT_EQ(gap->seq(std::nullopt), &*gap->loops[0]);
    auto nan = a;
    // NaN is not equal to itself, so two copies of the same curve do not count as uniform.
    nan.keys[0].second = NAN;
    EXPECT_FALSE(SeqLoops<float>::create({nan, nan})->uniform());
}

}  // namespace
