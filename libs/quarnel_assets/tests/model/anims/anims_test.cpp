/*
 * Pins the arithmetic of the animation random generator and the rules by which a model's clips are
 * looked up. The lookup tests fill ModelAnimations by hand and recognise the chosen clip by its
 * sequence or id. Rolls are passed in, not drawn, so lookup results do not depend on generator
 * state. An id is resolved through the model's own playable table where that reaches, and
 * otherwise through the catalog's fallback chain.
 */
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace {

using namespace quarnel_assets;
using model::anims::AnimClip;
using model::anims::ModelAnimations;

AnimClip clip(uint16_t id, uint16_t freq, size_t seq) {
    AnimClip c;
    c.animation_id = id;
    c.frequency = freq;
    c.sequence = seq;
    return c;
}

TEST(AnimRng, StepsDrawsAndReplayCounts) {
    anim_rng::AnimRng r;
    // A default generator is deterministic. The draw is the new state shifted down by 16 bits:
    // 2745024 / 65536 is 41.9, so 41.
    EXPECT_EQ(r.draw(), 41);
    EXPECT_EQ(r.state, 2745024u);
    struct Case {
        uint32_t min, max;
        uint32_t lo, hi;
    };
    // The upper bound is exclusive: {1, 3} yields 1 or 2. A maximum at or below the minimum yields
    // the minimum, as {5, 2} gives 5, and a result of 0 is raised to 1, so a clip plays at least
    // once.
    const Case cases[] = {{0, 0, 1, 1}, {5, 2, 5, 5}, {1, 3, 1, 2}, {4, 4, 4, 4}, {0, 0xFFFFFFFFu, 1, 0xFFFFFFFEu}};
    for (const auto& c : cases)
        for (int i = 0; i < 50; ++i) {
            const auto n = r.replay_count(c.min, c.max);
            EXPECT_GE(n, c.lo);
            EXPECT_LE(n, c.hi);
        }
    anim_rng::AnimRng fixed;
    fixed.seed_for_session(true);
    EXPECT_EQ(fixed.state, 1u);
    anim_rng::AnimRng clocked;
    clocked.seed_for_session(false);
    EXPECT_NE(clocked.state, 1u);

    // The override answers for one variable and swallows writes. It outlives this scope, so it
    // must be reset before other tests read the environment; the check between is an EXPECT so
    // that the reset runs even if it fails.
    engine::env::override_source({[](std::string_view n) -> std::optional<std::string> {
                                      if (n == "QUARNEL_CAPTURE") return "1";
                                      return std::nullopt;
                                  },
                                  [](std::string_view, std::string_view) {}});
    EXPECT_TRUE(anim_rng::capture_run());
    engine::env::reset_source();
}

TEST(ClipLookup, VariationsByWeight) {
    ModelAnimations m;
    m.clips = {clip(5, 1, 0), clip(4, 10, 1), clip(4, 20, 2), clip(4, 30, 3)};
    struct Case {
        uint16_t roll;
        size_t seq;
    };
    // Weights 10, 20 and 30 give the rolls 0-9, 10-29 and 30-59, and the clip with id 5 takes no
    // share. A roll past the total of 60 falls back to the first variation and is not wrapped:
    // 65535 modulo 60 is 15, which would have chosen sequence 2.
    const Case cases[] = {{0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 3}, {59, 3}, {60, 1}, {65535, 1}};
    for (const auto& c : cases) EXPECT_EQ(m.pick_variation(4, c.roll)->sequence, c.seq) << c.roll;
    EXPECT_EQ(m.pick_variation(9, 0), nullptr);
    ModelAnimations zero;
    zero.clips = {clip(4, 0, 7), clip(4, 0, 8)};
    EXPECT_EQ(zero.pick_variation(4, 0)->sequence, 7u);
    EXPECT_EQ(zero.find(4)->sequence, 7u);
}

TEST(ClipLookup, PreferredAndIdle) {
    ModelAnimations m;
    m.clips = {clip(3, 0, 0), clip(0, 0, 1)};
    // Without the preference the stand clip, id 0, wins over an earlier clip in the list. A model
    // that has no such clip falls back to its first one.
    EXPECT_EQ(m.preferred_clip(false, 5)->animation_id, 0);
    EXPECT_EQ(m.preferred_clip(true, 3)->sequence, 0u);
    ModelAnimations only3;
    only3.clips = {clip(3, 0, 4)};
    EXPECT_EQ(only3.preferred_clip(false, 5)->sequence, 4u);
    EXPECT_EQ(only3.idle_seq(), 4u);  // no stand clip: the first
    EXPECT_FALSE(ModelAnimations{}.idle_seq());
    EXPECT_EQ(ModelAnimations{}.preferred_clip(true, 0), nullptr);
    // Entry 0 of the playable table redirects standing to id 3, so the idle sequence moves from 1
    // to 0 and returns to 1 once the table is cleared.
    m.playable = {{3, 0}};
    EXPECT_EQ(m.stand_id(), 3);
    EXPECT_EQ(m.idle_seq(), 0u);
    m.playable.clear();
    EXPECT_EQ(m.idle_seq(), 1u);
}

TEST(ClipLookup, ResolveThroughTableAndCatalog) {
    quarnel_formats::anim_data::AnimDataCatalog catalog;
    catalog.entries[300] = {0, 4};
    catalog.entries[10] = {0, 11};
    catalog.entries[11] = {0, 10};  // a cycle
    catalog.entries[20] = {0, 21};
    catalog.entries[21] = {0, 5};
    ModelAnimations m;
    m.clips = {clip(5, 0, 0)};
    EXPECT_EQ(m.resolve(4, catalog), (std::pair<uint16_t, uint16_t>{4, 0}));  // empty table: as asked
    m.playable.resize(200, {0, 0});
    // A table entry is returned as it stands, both values included, although the model has no clip
    // with id 77.
    m.playable[4] = {77, 2};
    EXPECT_EQ(m.resolve(4, catalog), (std::pair<uint16_t, uint16_t>{77, 2}));
    ModelAnimations shortm;
    shortm.clips = {clip(5, 0, 0)};
    shortm.playable = {{0, 0}};
    // These ids lie past the one-entry table, so the catalog is followed until the model has the
    // clip: 20 leads to 21, then to 5. A chain that ends without a match (300 to 4) or runs in a
    // circle (10 and 11) gives 0, so the walk needs a bound.
    EXPECT_EQ(shortm.resolve(300, catalog), (std::pair<uint16_t, uint16_t>{0, 0}));
    EXPECT_EQ(shortm.resolve(10, catalog), (std::pair<uint16_t, uint16_t>{0, 0}));
    EXPECT_EQ(shortm.resolve(20, catalog), (std::pair<uint16_t, uint16_t>{5, 0}));
    EXPECT_EQ(shortm.resolve(5, catalog), (std::pair<uint16_t, uint16_t>{5, 0}));
}

}  // namespace
