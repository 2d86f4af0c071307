/*
 * Checks how an animated model tile turns a play head and a model clock into the values it draws
 * with: track times, four-float rows for texture offset and rotation with scale, and the seek
 * position of the animation player. The functions are called directly on tiles, parts and keys
 * built by hand. An animation id goes through sequence_index, whose result picks the keys that
 * translation_row and affine_row sample, while drive_player takes the id inside a PaneTime and
 * remembers it in the tile as armed. The last two tests cover the text forms of a tile's light and
 * rows.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/player.hpp"
#include "quarnel_app/interface/ui_models/animate.hpp"
#include "quarnel_world/mat_anim_table.hpp"

namespace quarnel_app::ui_models {
namespace {

namespace ka = quarnel_m2::models::key_anim;
using quarnel_m2::Vec2;
using quarnel_m2::Vec4;

// A looping two-key track from (0, 0) to the given value. For track_time only the length and the
// global flag vary between the cases.
ka::KeyAnim<Vec2> ramp(float len, Vec2 to, bool global = false) {
    ka::KeyAnim<Vec2> k;
    k.keys = {{0.0f, Vec2{0, 0}}, {len, to}};
    k.loop_len = len;
    k.looping = true;
    k.global = global;
    return k;
}

TEST(TileTracks, TrackTimeWrapsGlobalSequencesOnTheModelClock) {
    struct Case {
        const char* name;
        bool global;
        float len;
        float seconds;
        double clock;
        float want;
    };
    // A global track ignores the play head and wraps the clock: 5.0 s over a length of 2 s leaves
    // 1.0, and 1000000.5 s leaves 0.5. A length of 0 cannot be wrapped, so that track falls back
    // to the play head, 0.25, just as a track that is not global does.
    const std::vector<Case> cases{
        {"global 2 s at 5000 ms", true, 2.0f, 0.25f, 5.0, 1.0f},
        {"global, long clock keeps precision", true, 2.0f, 0.0f, 1.0e6 + 0.5, 0.5f},
        {"global of length 0 uses the play head", true, 0.0f, 0.25f, 5.0, 0.25f},
        {"sequence track uses the play head", false, 2.0f, 0.25f, 5.0, 0.25f},
    };
    for (const auto& c : cases) {
        const auto k = ramp(c.len, {1, 1}, c.global);
        EXPECT_FLOAT_EQ(track_time(k, c.seconds, c.clock), c.want) << c.name;
    }
}

TEST(TileTracks, TranslationRowIsQuantisedLessTheBase) {
    UvPart part;
    part.trans_slot = 3;
    part.base = {0.25f, 0.5f};
    // No track: (0, 0) less the base.
    EXPECT_EQ(translation_row(part, std::nullopt, 0, 0), glm::vec4(-0.25f, -0.5f, 0, 0));
    ka::KeyAnim<Vec2> tiny;
    // The x offset of 0.00012 is too small to survive the rounding, so x is exactly -0.25, the
    // base alone. In y, 0.75 less 0.5 leaves 0.25.
    tiny.keys = {{0.0f, Vec2{0.00012f, 0.75f}}};
    part.translation = std::make_shared<ka::KeyAnim<Vec2>>(tiny);
    EXPECT_EQ(translation_row(part, std::nullopt, 0, 0), glm::vec4(-0.25f, 0.25f, 0, 0));

    // A per-sequence list: the entry of the sequence index, else the first.
    UvPart seq;
    // The base is left at its default here, so the rows below are the sampled values themselves.
    seq.trans_slot = 1;
    std::vector<std::optional<ka::KeyAnim<Vec2>>> loops(2);
    loops[0] = ka::KeyAnim<Vec2>{{{0.0f, Vec2{0.5f, 0}}}};
    loops[1] = ka::KeyAnim<Vec2>{{{0.0f, Vec2{0, 0.5f}}}};
    seq.translation_seq = std::make_shared<ka::SeqLoops<Vec2>>(ka::SeqLoops<Vec2>{loops});
    EXPECT_EQ(translation_row(seq, 1, 0, 0), glm::vec4(0, 0.5f, 0, 0));
    // Index 7 is past the two entries and falls back to the first, as does a missing index, so a
    // model with too few entries still gets a row.
    EXPECT_EQ(translation_row(seq, 7, 0, 0), glm::vec4(0.5f, 0, 0, 0));
    EXPECT_EQ(translation_row(seq, std::nullopt, 0, 0), glm::vec4(0.5f, 0, 0, 0));
}

TEST(TileTracks, AffineRowFromRotationAndScale) {
    UvPart part;
    part.affine_slot = 2;
    // Without rotation and scale the row is all zeros, because it holds differences from the
    // identity and not the factors themselves.
    EXPECT_EQ(affine_row(part, std::nullopt, 0, 0), glm::vec4(0, 0, 0, 0));
    const float h = std::sqrt(0.5f);
    // A quaternion for a quarter turn about z: its cosine is 0 and its sine 1.
    ka::KeyAnim<Vec4> rot{{{0.0f, Vec4{0, 0, h, h}}}};
    ka::KeyAnim<Vec2> scale{{{0.0f, Vec2{2, 0.5f}}}};
    part.rotation = std::make_shared<ka::SeqLoops<Vec4>>(ka::SeqLoops<Vec4>{{rot}});
    part.scale = std::make_shared<ka::SeqLoops<Vec2>>(ka::SeqLoops<Vec2>{{scale}});
    // The row holds cosine less 1, sine, and both scales less 1: 0 - 1 = -1, 1, 2 - 1 = 1 and 0.5
    // - 1 = -0.5. The first two are compared with a tolerance because the square root of 0.5 is
    // not exact.
    const glm::vec4 r = affine_row(part, 0, 0, 0);
    EXPECT_NEAR(r.x, -1.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r.z, 1.0f);
    EXPECT_FLOAT_EQ(r.w, -0.5f);
    // A cell is an origin and a size, the row two opposite corners: 2 + 250 = 252 and 104 + 100 =
    // 204.
    EXPECT_EQ(clip_row(Cell{{2, 104}, {250, 100}}), glm::vec4(2, 104, 252, 204));
}

TEST(TileTracks, SequenceIndexPrefersTheTilesClip) {
    Tile tile;
    // The key is an animation id; the pair is the player's node and the sequence index.
    tile.seq_nodes[4] = {1, 3};
    std::vector<quarnel_assets::m2::M2SequenceInfo> seqs(3);
    for (size_t i = 0; i < seqs.size(); ++i) seqs[i].sequence = i;
    seqs[1].animation_id = 6;
    seqs[2].animation_id = 6;
    // The tile's own clip answers with 3 although the record list has only three entries, 0 to 2,
    // so the records were not consulted.
    EXPECT_EQ(sequence_index(tile, seqs, 4), std::optional<size_t>(3));
    // No clip exists for 6, so the records are searched. Entries 1 and 2 both match and the first
    // one wins.
    EXPECT_EQ(sequence_index(tile, seqs, 6), std::optional<size_t>(1));
    EXPECT_EQ(sequence_index(tile, seqs, 9), std::nullopt);
    EXPECT_EQ(sequence_index(tile, seqs, std::nullopt), std::nullopt);
}

// A model without a skeleton has no clip nodes: its tracks are found through the sequence records,
// whose list leaves out sequences without duration. The wanted sequence's own keys are sampled,
// not those of the one that took its place in the list.
TEST(TileTracks, ASkippedEmptySequenceDoesNotShiftTheTracksSampled) {
    const Tile tile;  // no clip nodes
    std::vector<quarnel_assets::m2::M2SequenceInfo> seqs(2);
    seqs[0].sequence = 0;
    seqs[0].animation_id = 0;
    seqs[1].sequence = 2;  // sequence 1 had no duration
    seqs[1].animation_id = 4;
    UvPart part;
    part.trans_slot = 1;
    // The key lists keep an entry for the empty sequence, so they have three entries where the
    // record list has two.
    std::vector<std::optional<ka::KeyAnim<Vec2>>> loops(3);
    loops[0] = ka::KeyAnim<Vec2>{{{0.0f, Vec2{0.25f, 0}}}};
    loops[1] = ka::KeyAnim<Vec2>{{{0.0f, Vec2{0.5f, 0}}}};
    loops[2] = ka::KeyAnim<Vec2>{{{0.0f, Vec2{0.75f, 0}}}};
    part.translation_seq = std::make_shared<ka::SeqLoops<Vec2>>(ka::SeqLoops<Vec2>{loops});
    const auto seq = sequence_index(tile, seqs, 4);
    // The matching record is at position 1 but names sequence 2. Using the position would sample
    // 0.5 instead of 0.75.
    EXPECT_EQ(seq, std::optional<size_t>(2));
    EXPECT_EQ(translation_row(part, seq, 0, 0), glm::vec4(0.75f, 0, 0, 0));
}

TEST(TileTracks, PlayerRestartsOnlyOnASequenceChange) {
    Tile tile;
    tile.seq_nodes[0] = {1, 0};
    tile.seq_nodes[4] = {2, 1};
    engine::AnimationPlayer player;
    // The player's animation stays paused and is moved by seeking, so the pane's time alone
    // decides the pose and the player does not advance it.
    drive_player(tile, player, PaneTime{0, 0.1f, 0});
    ASSERT_TRUE(player.animation(1));
    EXPECT_TRUE(player.animation(1)->paused);
    EXPECT_FLOAT_EQ(player.animation(1)->seek_time, 0.1f);

    drive_player(tile, player, PaneTime{4, 0.2f, 0});
    EXPECT_EQ(tile.armed, std::optional<uint16_t>(4));
    // Changing the sequence removes the old node instead of leaving two animations to blend.
    EXPECT_FALSE(player.animation(1));
    ASSERT_TRUE(player.animation(2));
    EXPECT_TRUE(player.animation(2)->paused);
    EXPECT_FLOAT_EQ(player.animation(2)->seek_time, 0.2f);

    // Same sequence: only a seek, the previous time becoming the last seek time.
    player.animation_mut(2)->elapsed = 5;
    // The elapsed value of 5 set just before is a marker: a restart would reset it, so finding it
    // unchanged below proves that this call only moved the seek time from 0.2 to 0.3.
    drive_player(tile, player, PaneTime{4, 0.3f, 0});
    EXPECT_FLOAT_EQ(player.animation(2)->seek_time, 0.3f);
    EXPECT_EQ(player.animation(2)->last_seek_time, std::optional<float>(0.2f));
    EXPECT_FLOAT_EQ(player.animation(2)->elapsed, 5.0f);

    // The play head is gone: stopped, nothing armed.
    drive_player(tile, player, PaneTime{std::nullopt, 0, 0});
    EXPECT_FALSE(tile.armed);
    EXPECT_TRUE(player.playing_animations().empty());

    // A sequence without a clip: stopped, but armed, and not retried.
    drive_player(tile, player, PaneTime{8, 0.1f, 0});
    EXPECT_EQ(tile.armed, std::optional<uint16_t>(8));
    EXPECT_TRUE(player.playing_animations().empty());
    // With the wanted id already armed the step is a seek, so a missing clip is looked up once and
    // not on each call.
    EXPECT_EQ(player_step(8, 8), PlayerStep::Seek);
}

TEST(TileTrace, TheLightTextWritesEveryFieldOfTheFog) {
    TileRig rig;
    // Each call appends one light, so the order of the calls decides the slot numbers in the
    // cases.
    const auto light_with = [&](std::optional<ModelFog> fog) {
        TileLight light;
        light.key.fog = fog;
        light.key.light.enabled = true;
        rig.lights.push_back(std::move(light));
    };
    light_with(std::nullopt);
    light_with(ModelFog{.color = 0xFF102030, .near = 1.5f, .far = 20.0f, .enabled = true});
    light_with(ModelFog{.color = 0xFFFFFFFF, .near = 1.5f, .far = 20.0f, .enabled = true});
    // The colour is written as an unsigned decimal: 0xFF102030 is 4279246896. Slot 3 is one past
    // the three lights and gives question marks and no fog, the same as having no rig at all.
    const std::pair<size_t, const char*> cases[] = {
        {0, "slot0 enabled=true omni=true fog=None"},
        {1, "slot1 enabled=true omni=true fog=Some(ModelFog { color: 4279246896, near: 1.5, far: 20.0 })"},
        {2, "slot2 enabled=true omni=true fog=Some(ModelFog { color: 4294967295, near: 1.5, far: 20.0 })"},
        {3, "slot3 enabled=? omni=? fog=None"},
    };
    for (const auto& [slot, want] : cases) {
        Tile tile;
        tile.light_slot = slot;
        EXPECT_EQ(light_text(tile, &rig), want);
    }
    Tile tile;
    EXPECT_EQ(light_text(tile, nullptr), "slot0 enabled=? omni=? fog=None");
}

// Each part's rows as optional four-float arrays in their debug form: none without a slot, the
// table's row (zeros past the table) with whole values keeping their ".0".
TEST(TileTrace, TheRowsTextWritesEachPartsRowsInTheirDebugForm) {
    quarnel_world::mat_anim_table::MatAnimTable table;
    table.set(3, {1.0f, 0.5f, 0.0f, -2.0f});
    Tile tile;
    // The first part has only an offset slot, 3, the one filled above. The second has only an
    // affine slot, kSlots, which is the first index past the table and must read as zeros, not as
    // None.
    for (auto [trans, affine] : {std::pair<std::optional<uint16_t>, std::optional<uint16_t>>{3, std::nullopt},
                                 {std::nullopt, uint16_t(quarnel_world::mat_anim_table::kSlots)}}) {
        auto part = std::make_shared<UvPart>();
        part->trans_slot = trans;
        part->affine_slot = affine;
        tile.uv_parts.push_back(part);
    }
    EXPECT_EQ(rows_text(tile, table), "t=Some([1.0, 0.5, 0.0, -2.0]) a=None, t=None a=Some([0.0, 0.0, 0.0, 0.0])");
}

}  // namespace
}  // namespace quarnel_app::ui_models
