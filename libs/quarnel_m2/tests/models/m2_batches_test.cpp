/*
 * Builds small M2 models in memory and checks the submeshes, visible textures and size figures
 * computed from them. Most tests fill a Scene, change the few fields they are about and hand it to
 * the build helper, which serialises it and runs the parser with one fixed folder. Those fields
 * are read when the bytes are made, so changes must come first. The bounding box is different: the
 * constructor writes it straight to the builder, and a test that needs another box writes it
 * again. A few checks use hand-filled submeshes or plain numbers instead.
 */
#include "quarnel_m2/models/m2_batches.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::m2_batches;
using namespace quarnel_fixtures;
namespace h = quarnel_fixtures::m2_header;

// Two quads: vertices 0-3 on bone 0, vertices 4-7 on bone 1 (spherical billboard flag); one
// section per quad and a batch on each unless the test replaces them.
struct Scene {
    M2Builder b{256};
    std::vector<M2VertexSpec> verts;
    // The pivot of bone 1 is not zero, so a test can tell that a card's pivot was taken from its
    // bone.
    std::vector<M2BoneSpec> bones{M2BoneSpec{}, M2BoneSpec{-1, 0x8, -1, {5, 5, 5}}};
    M2ViewSpec view;
    std::vector<M2TextureSpec> textures{{0, 3, "tex.blp"}};
    std::vector<std::pair<uint16_t, uint16_t>> materials{{0, 0}};
    std::vector<std::pair<M2TrackSpec, M2TrackSpec>> colors;
    std::vector<M2TrackSpec> transparencies;
    std::vector<M2SequenceSpec> sequences{M2SequenceSpec{}};
    std::vector<uint16_t> texture_unit_lookup{0};

    Scene() {
        // The two bits of c pick the corner, so c = 2 is (0, 1). q is both the z height and the
        // bone index, which keeps the quads one unit apart with no shared vertex.
        for (int q = 0; q < 2; ++q)
            for (int c = 0; c < 4; ++c) {
                M2VertexSpec v;
                v.position = {float(c & 1), float(c >> 1), float(q)};
                v.bones = {uint8_t(q), 0, 0, 0};
                verts.push_back(v);
            }
        view.vertex_lookup = {0, 1, 2, 3, 4, 5, 6, 7};
        view.triangles = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        // The numbers are id, first vertex, vertex count, first index, index count. The second
        // quad starts at vertex 4 and index 6; one section over both quads is {10, 0, 8, 0, 12}.
        view.sections = {{10, 0, 4, 0, 6}, {20, 4, 4, 6, 6}};
        view.batches = {{0, 0, 0, 0}, {0, 0, 0, 1}};
        b.bbox({0, 0, 0}, {1, 1, 1}, 1);
    }
    // Writes the fields as they stand at this moment. The texture and transparency lookups are
    // fixed to a single entry, 0, so tests vary texture 0 or transparency 0 rather than add more.
    std::vector<uint8_t> build() {
        b.vertices(verts);
        b.bones(bones);
        b.views({view});
        b.textures(textures);
        b.u16_array(h::texture_lookup, {0});
        b.materials(materials);
        b.colors(colors);
        b.transparencies(transparencies);
        b.u16_array(h::transparency_lookup, {0});
        b.u16_array(h::texture_unit_lookup, texture_unit_lookup);
        b.sequences(sequences);
        return b.build();
    }
};

// Returns an empty list after a parse error, with the failure already recorded, so a test should
// assert the size before it indexes the result. gtest evaluates the streamed part only when the
// expectation fails, which is why r.error() can be called there.
std::vector<RenderSubmesh> build(Scene& s, std::vector<std::optional<std::string>> names = {}) {
    auto bytes = s.build();
    auto r = parse_m2_render_submeshes(bytes, "creature\\bear", names);
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? *r : std::vector<RenderSubmesh>{};
}

// The first model has no view either, yet the version is what gets reported, so that check must
// stay ahead of reading the skin.
TEST(RenderSubmeshes, ErrorsCarryContext) {
    M2Builder bad(300);
    EXPECT_EQ(parse_m2_render_submeshes(bad.build(), "", {}).error().to_string(),
              "parsing M2: unsupported M2 version 300 (expected 256..=263)");
    M2Builder no_view;
    EXPECT_EQ(parse_m2_render_submeshes(no_view.build(), "", {}).error().to_string(), "embedded skin: truncated M2");
}

// One section comes out as two submeshes because each quad hangs on a single bone: the plain part
// first, then the card with its bone and pivot. Without tracks on the bone, the card carries no
// curves.
TEST(RenderSubmeshes, SplitsSeparableBillboardCards) {
    Scene s;
    s.view.sections = {{10, 0, 8, 0, 12}};
    s.view.batches = {{0, 0, 0, 0}};
    auto out = build(s);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].billboard);
    ASSERT_TRUE(out[1].billboard);
    EXPECT_EQ(out[1].billboard->kind, models::types::BillboardKind::Spherical);
    EXPECT_EQ(out[1].billboard->bone, 1);
    EXPECT_EQ(out[1].billboard->pivot, (Vec3{5, 5, 5}));
    EXPECT_EQ(out[0].section_id, 10);
    EXPECT_EQ(out[0].section_index, 0);
    EXPECT_EQ(out[1].positions.size(), 4u);
    EXPECT_EQ(out[1].joints[0], (std::array<uint16_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(out[1].weights[0], (Vec4{1, 0, 0, 0}));
    EXPECT_FALSE(out[0].non_separable_billboard);
    EXPECT_FALSE(out[1].billboard->global_scale);
    EXPECT_TRUE(out[1].billboard->sequence_translations.empty());

    // Billboard curves: a global scale track and a translation cut to each sequence window.
    Scene c;
    c.view.sections = {{10, 0, 8, 0, 12}};
    c.view.batches = {{0, 0, 0, 0}};
    // Global sequence 0 lasts 1000 ms. The scale track is bound to it by global(0), so its period
    // comes from here and not from an animation's window.
    c.b.u32_array(h::global_sequences, {1000});
    c.bones[1].scale = M2TrackSpec::vec3({{0, {1, 1, 1}}, {500, {2, 2, 2}}}).global(0);
    c.bones[1].translation = M2TrackSpec::vec3({{100, {0, 0, 1}}, {900, {0, 0, 2}}, {1500, {0, 0, 3}}, {1900, {0, 0, 4}}});
    c.sequences = {{3, 0, 1000}, {4, 1000, 2000}, {5, 3000, 3000}};
    auto cards = build(c);
    ASSERT_EQ(cards.size(), 2u);
    const auto& bb = *cards[1].billboard;
    ASSERT_TRUE(bb.global_scale);
    EXPECT_EQ(bb.global_scale->period, 1000u);
    // 250 is halfway between the keys at 0 and 500, hence halfway from 1 to 2.
    EXPECT_EQ(bb.global_scale->sample(250), (Vec3{1.5f, 1.5f, 1.5f}));
    // Sequence 5 runs from 3000 to 3000 and holds no keys, so only sequences 4 and 3 have a
    // translation curve.
    ASSERT_EQ(bb.sequence_translations.size(), 2u);
    EXPECT_EQ(bb.sequence_translations[1].first, 4);
    // Key times are made relative to the window: 1500 - 1000 = 500. The pair's first member is the
    // animation id, not the position in the list.
    EXPECT_EQ(bb.sequence_translations[1].second.keys[0], (std::pair<uint32_t, Vec3>{500, {0, 0, 3}}));
    EXPECT_EQ(bb.sequence_translations[1].second.period, 1000u);

    // Split weights make both bones non-separable: one plain submesh flagged as such.
    Scene w;
    w.view.sections = {{10, 0, 8, 0, 12}};
    w.view.batches = {{0, 0, 0, 0}};
    // Vertex 5 gives 128 of 255 to bone 1 and 127 to bone 0, so the second quad no longer belongs
    // to one bone and cannot be cut out as a card.
    w.verts[5].weights = {128, 127, 0, 0};
    w.verts[5].bones = {1, 0, 0, 0};
    auto split = build(w);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_TRUE(split[0].non_separable_billboard);
    // The builder still holds the arrays written by build(w), so its bytes can be made again
    // directly. Bone 0 is not listed because it has no billboard flag.
    EXPECT_EQ(non_separable_billboard_bones(w.b.build()), (std::vector<uint16_t>{1}));
}

// A batch that cannot be resolved is dropped by itself: the parse still succeeds and the other
// batch is kept.
TEST(RenderSubmeshes, SkipsUnusableBatches) {
    Scene s;
    s.view.batches = {{0, 0, 0, 7}, {0, 0, 0, 1}};  // section 7 does not exist
    EXPECT_EQ(build(s).size(), 1u);
    Scene o;
    o.view.vertex_lookup = {0, 1, 2, 3, 40, 41, 42, 43};  // second quad maps outside the vertices
    EXPECT_EQ(build(o).size(), 1u);
}

TEST(RenderSubmeshes, VisibilityFromAlphaAndTransparency) {
    // Each row describes batch 0 only. Batch 1 stays visible throughout, so want is 1 when batch 0
    // is dropped and 2 when it is kept. An alpha that is 0 at first but rises later must keep its
    // batch.
    struct Case {
        const char* what;
        M2TrackSpec alpha, weight;
        uint16_t texture_count;
        size_t want;
    } cases[] = {
        {"constant alpha 0, no textures", M2TrackSpec::fix16({{0, 0}}), M2TrackSpec::fix16({{0, 1}}), 0, 1},
        {"alpha 0 times weight 1", M2TrackSpec::fix16({{0, 0}}), M2TrackSpec::fix16({{0, 1}}), 1, 1},
        {"animated alpha", M2TrackSpec::fix16({{0, 0}, {500, 1}}), M2TrackSpec::fix16({{0, 1}}), 1, 2},
        {"weight 0 ignored without textures", M2TrackSpec::fix16({{0, 1}}), M2TrackSpec::fix16({{0, 0}}), 0, 2},
    };
    for (auto& c : cases) {
        Scene s;
        s.colors = {{M2TrackSpec::vec3({{0, {1, 1, 1}}}), c.alpha}};
        s.transparencies = {c.weight};
        // Batch 1 takes no part in the fading: colour index 0xFFFF means no colour, and 5 lies
        // past the end of the one-entry transparency lookup.
        s.view.batches = {{0, 0, 0, 0, 0, 0, c.texture_count}, {0, 0, 0, 1, 0xFFFF, 0, 1, 0, 0, 5}};
        EXPECT_EQ(build(s).size(), c.want) << c.what;
    }
    Scene a;
    a.colors = {{M2TrackSpec::vec3({{0, {1, 1, 1}}}), M2TrackSpec::fix16({{0, 0}, {500, 1}})}};
    a.transparencies = {M2TrackSpec::fix16({{0, 1}})};
    a.view.batches = {{0, 0, 0, 0, 0}};
    auto out = build(a);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(out[0].alpha_seqs);
    // Sampling takes seconds while the keys are in milliseconds: 0.25 s is halfway from 0 at key 0
    // to 1 at key 500. The tolerance covers the rounding of 16-bit fixed point values.
    EXPECT_NEAR(out[0].alpha_seqs->sample(0, 0.25f, 0), 0.5f, 1e-3);
}

TEST(RenderSubmeshes, MaterialTextureAndEnvMapping) {
    Scene s;
    // Each pair is flags and stored blend. 0x01 gives unlit, 0x10 no depth write and 0x04
    // two-sided. Blend values are renumbered: 4 becomes blend_mode 2 plus additive, and 6 becomes
    // 4.
    s.materials = {{0x11, 4}, {0x02 | 0x04, 6}};
    // Type 11 is the first creature skin slot, so it takes the first replaceable name, joined to
    // the model folder and given the .blp ending.
    s.textures = {{11, 0, ""}};
    // An entry of 0xFFFF stands for environment mapping. The second batch selects it with its
    // ninth number, 1.
    s.texture_unit_lookup = {0, 0xFFFF};
    s.view.batches = {{0, 0, 0, 0, 0xFFFF, 0}, {0, 0, 0, 1, 0xFFFF, 1, 1, 0, 1}};
    auto out = build(s, {std::string("Skin01")});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].blend_mode, 2);
    EXPECT_TRUE(out[0].additive && out[0].unlit && out[0].no_depth_write);
    EXPECT_EQ(out[0].fog_policy, 1);
    EXPECT_EQ(out[0].texture, "creature\\bear\\Skin01.blp");
    EXPECT_EQ(out[0].creature_skin, 0);
    EXPECT_FALSE(out[0].env_mapped);
    EXPECT_EQ(out[1].blend_mode, 4);
    EXPECT_EQ(out[1].fog_policy, 4);
    EXPECT_TRUE(out[1].two_sided);
    EXPECT_TRUE(out[1].env_mapped);
    // Without replaceable names the stored (empty) name stays: no texture, slot still known.
    Scene e;
    e.textures = {{11, 0, ""}};
    auto plain = build(e);
    EXPECT_FALSE(plain[0].texture);
    EXPECT_EQ(plain[0].creature_skin, 0);
    Scene c;
    c.textures = {{2, 0, "cape.blp"}};
    EXPECT_EQ(build(c)[0].character_texture_slot, 2);
}

TEST(RenderSubmeshes, StaticColourWithoutSequences) {
    Scene s;
    // With no sequence there is no window to bake a curve for, so the first key and the alpha go
    // into the vertex colours and the key at 100 has no effect.
    s.sequences.clear();
    s.colors = {{M2TrackSpec::vec3({{0, {0.5f, 0.25f, 1}}, {100, {1, 1, 1}}}), M2TrackSpec::fix16({{0, 1}})}};
    s.view.batches = {{0, 0, 0, 0, 0}};
    auto out = build(s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].color_anim);
    EXPECT_FALSE(out[0].color_seqs);
    EXPECT_FALSE(out[0].uv_translation_seqs);
    ASSERT_EQ(out[0].colors.size(), 4u);
    EXPECT_EQ(out[0].colors[0], (Vec4{0.5f, 0.25f, 1, 1}));
    // With a sequence the changing colour becomes a curve and no vertex colours.
    Scene t;
    t.colors = s.colors;
    t.view.batches = {{0, 0, 0, 0, 0}};
    auto anim = build(t);
    EXPECT_TRUE(anim[0].color_anim);
    EXPECT_TRUE(anim[0].colors.empty());
}

TEST(RenderSubmeshes, WhitePlaceholderOnFlatModel) {
    Scene s;
    // Replaces the constructor's box with one of zero height; the white texture is dropped on such
    // a flat model.
    s.b.bbox({0, 0, 0}, {1, 1, 0}, 1);
    s.textures = {{0, 0, "World\\Generic\\White1.BLP"}};
    EXPECT_TRUE(build(s).empty());
    Scene a;
    a.b.bbox({0, 0, 0}, {1, 1, 0}, 1);
    a.textures = {{0, 0, "World\\Generic\\White1.BLP"}};
    // Box and texture are as before, but batch 1 now has blend 3. Both batches survive, the one
    // with blend 0 included, so the choice is made for the model and not batch by batch.
    a.materials = {{0, 0}, {0, 3}};
    a.view.batches = {{0, 0, 0, 0, 0xFFFF, 0}, {0, 0, 0, 1, 0xFFFF, 1}};
    EXPECT_EQ(build(a).size(), 2u);
}

// The bytes add up to 255 here, so 51 gives 0.2 and 153 gives 0.6. Four zeros cannot be divided by
// their sum and fall back to full weight on the first bone.
TEST(NormalizeWeights, Table) {
    EXPECT_EQ(normalize_weights({0, 0, 0, 0}), (Vec4{1, 0, 0, 0}));
    const Vec4 w = normalize_weights({51, 51, 0, 153});
    EXPECT_FLOAT_EQ(w[0], 0.2f);
    EXPECT_FLOAT_EQ(w[3], 0.6f);
}

}  // namespace

namespace {

// Only the start of the sequence counts. At 400 the alpha is still 1 - 400/500 = 0.2, so the batch
// is listed although it reaches 0 by the end at 500; at 600 it is 0. Names repeat once per visible
// batch, and an unknown id gives no list.
TEST(VisibleTextures, HiddenByAlphaAtSequenceStart) {
    auto make = [](uint32_t start) {
        Scene s;
        s.textures = {{0, 0, "a.blp"}};
        s.colors = {{M2TrackSpec::vec3({{0, {1, 1, 1}}}), M2TrackSpec::fix16({{0, 1}, {500, 0}})}};
        s.view.batches = {{0, 0, 0, 0, 0, 0, 1, 0, 0, 5}, {0, 0, 0, 1, 0xFFFF, 0, 1, 0, 0, 5}};
        s.sequences = {{7, start, start + 100}};
        return s.build();
    };
    EXPECT_EQ(models::m2_batches::m2_sequence_visible_textures(make(400), 7),
              (std::vector<std::string>{"a.blp", "a.blp"}));
    EXPECT_EQ(models::m2_batches::m2_sequence_visible_textures(make(600), 7), (std::vector<std::string>{"a.blp"}));
    EXPECT_FALSE(models::m2_batches::m2_sequence_visible_textures(make(600), 8));
}

// The blended box spans x from 2 to 4, so its centre is 3 from the origin. The opaque mesh is much
// farther out but adds nothing.
TEST(OwnerReach, BlendedBoxCentresOnly) {
    RenderSubmesh blended;
    blended.blend_mode = 2;
    blended.positions = {{2, 0, 0}, {4, 0, 0}};
    RenderSubmesh opaque;
    opaque.positions = {{100, 0, 0}};
    EXPECT_EQ(models::m2_batches::m2_owner_reach(std::vector<RenderSubmesh>{blended, opaque}), 3.0f);
    EXPECT_EQ(models::m2_batches::m2_owner_reach(std::vector<RenderSubmesh>{opaque}), 0.0f);
    using models::m2_batches::owner_last_rung_bucket;
    // The bounds 4 and 12 belong to the smaller bucket. NaN compares false with any bound and ends
    // in the largest one, 32.
    EXPECT_EQ(owner_last_rung_bucket(4), 4);
    EXPECT_EQ(owner_last_rung_bucket(-3), 4);
    EXPECT_EQ(owner_last_rung_bucket(4.01f), 12);
    EXPECT_EQ(owner_last_rung_bucket(12), 12);
    EXPECT_EQ(owner_last_rung_bucket(12.5f), 32);
    EXPECT_EQ(owner_last_rung_bucket(NAN), 32);
}

}  // namespace
