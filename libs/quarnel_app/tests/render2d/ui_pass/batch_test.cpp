// Merging quads into runs, the corner push, the batch key, depth and the complemented tint.
#include "quarnel_app/render2d/ui_pass/batch.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

namespace quarnel_app::ui_pass {
namespace {

using ImageHandle = engine::Handle<engine::Image>;
// Named apart from the test fixture's own Run.
using QuadRun = Run;

// Checks how an ordered list of quads becomes draw runs, and how a run then yields a material key,
// a depth and a packed tint. The helpers make weak handles from bare numbers and call build_runs
// with a fixed 800 by 600 viewport, so no app or loaded image is needed. Most tests are tables in
// which a row changes a shared baseline, and the row's name is printed on failure. Two properties
// matter throughout: draw order must survive merging, and state that selects a material must split
// runs or change the key.
ImageHandle image(uint32_t n) { return ImageHandle::weak(engine::AssetId<engine::Image>{n, 1}); }

// Everything but the texture and rectangle keeps its default, so two quads made with the same
// number belong to one run.
UiQuad textured(uint32_t tex, UiRect rect = {0, 0, 10, 10}) {
    UiQuad q;
    q.texture = image(tex);
    q.rect = rect;
    return q;
}

// The pointers refer into the caller's vector, which has to outlive the call. Nothing is sorted
// here: the order given is the order drawn. Image 99 plays the white texture, a number no quad in
// these tests uses for its own.
std::vector<Run> runs_of(const std::vector<UiQuad>& quads, bool one_texture = false) {
    std::vector<const UiQuad*> sorted;
    for (const UiQuad& q : quads) sorted.push_back(&q);
    return build_runs(sorted, 800, 600, image(99), one_texture);
}

TEST(UiBatchMerge, JoinsOnlyQuadsOfTheSameMaterial) {
    struct Case {
        const char* name;
        std::function<void(UiQuad&)> change;
        bool joins;
        bool one_texture = false;
    };
    // State carried by the vertices may differ within a run; state the material needs may not, and
    // that includes an optional value being present on one side only.
    const Case cases[] = {
        {"identical", [](UiQuad&) {}, true},
        {"other rectangle, colour, z, clip and rotation", [](UiQuad& q) {
             q.rect = {50, 50, 60, 70};
             q.color = {1, 0, 0, 0.5f};
             q.z = 7;
             // The clip contains the whole rectangle (50, 50, 60, 70). A quad cropped away would
             // also leave one run, and the row would then pass without any merge.
             q.clip = UiRect{0, 0, 500, 500};
             q.rotation = 0.3f;
         }, true},
        {"other texture", [](UiQuad& q) { q.texture = image(2); }, false},
        {"other texture, one-texture probe", [](UiQuad& q) { q.texture = image(2); }, true, true},
        {"no texture against a texture", [](UiQuad& q) { q.texture.reset(); }, false},
        {"additive", [](UiQuad& q) { q.additive = true; }, false},
        {"circular", [](UiQuad& q) { q.circular = true; }, false},
        {"desaturate", [](UiQuad& q) { q.desaturate = true; }, false},
        {"premultiplied", [](UiQuad& q) { q.premultiplied = true; }, false},
        {"gamma texel", [](UiQuad& q) { q.gamma_texel = true; }, false},
        {"alpha reference present", [](UiQuad& q) { q.alpha_ref = 0.5f; }, false},
        {"uv window present", [](UiQuad& q) { q.uv_clamp = glm::vec4{0, 0, 1, 1}; }, false},
        {"mask present", [](UiQuad& q) { q.mask = UiQuadMask{image(5), {0, 0, 1, 1}}; }, false},
    };
    for (const Case& c : cases) {
        UiQuad second = textured(1);
        c.change(second);
        // The first quad is always the unchanged baseline, so a split can only come from the row's
        // change to the second.
        const auto runs = runs_of({textured(1), second}, c.one_texture);
        EXPECT_EQ(runs.size(), c.joins ? 1u : 2u) << c.name;
        EXPECT_EQ(runs[0].texture, image(1)) << c.name;  // the one-texture probe keeps the first texture
    }
}

TEST(UiBatchMerge, ComparesOptionalStateByValue) {
    struct Case {
        const char* name;
        std::function<void(UiQuad&)> both;
        std::function<void(UiQuad&)> second;
        bool joins;
    };
    // Optional state joins when both sides hold equal values. Float comparison applies, so a NaN
    // reference splits even two copies of the same quad.
    const Case cases[] = {
        {"equal alpha references", [](UiQuad& q) { q.alpha_ref = 0.5f; }, [](UiQuad&) {}, true},
        {"other alpha reference", [](UiQuad& q) { q.alpha_ref = 0.5f; }, [](UiQuad& q) { q.alpha_ref = 0.25f; }, false},
        {"NaN alpha reference never equals itself", [](UiQuad& q) { q.alpha_ref = NAN; }, [](UiQuad&) {}, false},
        {"same mask", [](UiQuad& q) { q.mask = UiQuadMask{image(5), {0, 0, 8, 8}}; }, [](UiQuad&) {}, true},
        {"same mask image, other rectangle", [](UiQuad& q) { q.mask = UiQuadMask{image(5), {0, 0, 8, 8}}; },
         [](UiQuad& q) { q.mask->rect.max_x = 9; }, false},
        {"other mask image", [](UiQuad& q) { q.mask = UiQuadMask{image(5), {0, 0, 8, 8}}; },
         [](UiQuad& q) { q.mask->texture = image(6); }, false},
        {"equal windows", [](UiQuad& q) { q.uv_clamp = glm::vec4{0.1f, 1, 0.9f, 0}; }, [](UiQuad&) {}, true},
        {"window differing in one value", [](UiQuad& q) { q.uv_clamp = glm::vec4{0.1f, 1, 0.9f, 0}; },
         [](UiQuad& q) { q.uv_clamp->w = 0.5f; }, false},
        // Absent textures stand for the white image, so they merge with each other.
        {"two untextured quads", [](UiQuad& q) { q.texture.reset(); }, [](UiQuad&) {}, true},
    };
    for (const Case& c : cases) {
        UiQuad a = textured(1);
        c.both(a);
        // The copy is taken after the shared change and before the second one, so the two quads
        // differ only by what the row's second function does.
        UiQuad b = a;
        c.second(b);
        EXPECT_EQ(runs_of({a, b}).size(), c.joins ? 1u : 2u) << c.name;
    }
}

TEST(UiBatchMerge, OnlyTheLastRunIsJoined) {
    // A, B, A stays three runs so that B is drawn between the two A quads.
    auto runs = runs_of({textured(1), textured(2), textured(1)});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].texture, image(1));
    // A quad the crop drops starts nothing: the A quads around it stay one run.
    UiQuad dropped = textured(2);
    // This clip lies wholly outside the default rectangle (0, 0, 10, 10), so the quad has no
    // geometry and must not end the open run.
    dropped.clip = UiRect{100, 100, 200, 200};
    runs = runs_of({textured(1), dropped, textured(1)});
    ASSERT_EQ(runs.size(), 1u);
    // Two quads of four vertices each; the dropped one adds none.
    EXPECT_EQ(runs[0].lists.vertex_count(), 8u);
    // Untextured quads sample the white image.
    UiQuad flat;
    flat.rect = {0, 0, 1, 1};
    runs = runs_of({flat});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].texture, image(99));
}

// The viewport's centre becomes the origin and y is flipped: x − 400 and 300 − y. The corner (10,
// 20) therefore lands at (−390, 280), and (800, 600) at (400, −300).
TEST(UiBatchRuns, PushesCornersIntoCentredYUpUnits) {
    UiQuad a = textured(1, {0, 0, 10, 20});
    a.color = {0.5f, 0.25f, 1, 1};
    a.uvs = {glm::vec2{0.1f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}};
    const UiQuad b = textured(1, {400, 300, 800, 600});
    const auto runs = runs_of({a, b});
    ASSERT_EQ(runs.size(), 1u);
    const RunLists& l = runs[0].lists;
    const std::vector<glm::vec3> positions{{-400, 300, 0}, {-390, 300, 0}, {-390, 280, 0}, {-400, 280, 0},
                                           {0, 0, 0},      {400, 0, 0},    {400, -300, 0}, {0, -300, 0}};
    EXPECT_EQ(l.positions, positions);
    // Each quad is two triangles over its four corners. Indices count within the run, so the
    // second quad's start at 4.
    EXPECT_EQ(l.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(std::vector<glm::vec2>(l.uvs.begin(), l.uvs.begin() + 4), std::vector<glm::vec2>(a.uvs.begin(), a.uvs.end()));
    // Vertex 3 is the last of the first quad and vertex 4 the first of the second, which keeps its
    // default white: colours stay per quad inside a shared run.
    EXPECT_EQ(l.colors[3], a.color);
    EXPECT_EQ(l.colors[4], glm::vec4(1));
}

TEST(UiBatchKey, HoldsEveryMaterialSelectingBit) {
    QuadRun plain;
    plain.texture = image(3);
    // The mask rectangle is a separate argument, already scaled to physical pixels, because the
    // run itself holds logical ones.
    const BatchKey k = batch_key(plain, physical_mask_rect(plain, 2));
    EXPECT_EQ(k.texture, image(3).id());
    EXPECT_EQ(k.alpha_ref_bits, 0u);
    EXPECT_FALSE(k.mask);
    // Without a mask the rectangle is (0, 0, −1, −1), with its maximum below its minimum. The
    // scale of 2 does not touch it, otherwise −2 would appear here.
    EXPECT_EQ(k.mask_rect_bits, (std::array<uint32_t, 4>{0, 0, std::bit_cast<uint32_t>(-1.0f), std::bit_cast<uint32_t>(-1.0f)}));
    // Without a window the key holds minimum (1, 1) and maximum (0, 0), again an inverted range on
    // both axes.
    EXPECT_EQ(k.uv_clamp_bits, (std::array<uint32_t, 4>{std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f), 0, 0}));

    // The mask rectangle enters in physical pixels.
    QuadRun masked = plain;
    masked.mask = UiQuadMask{image(7), {1, 2, 3, 4}};
    EXPECT_EQ(physical_mask_rect(masked, 2), glm::vec4(2, 4, 6, 8));

    struct Case {
        const char* name;
        std::function<void(QuadRun&)> change;
    };
    const Case cases[] = {
        {"texture", [](QuadRun& r) { r.texture = image(4); }},
        {"additive", [](QuadRun& r) { r.additive = true; }},
        {"circular", [](QuadRun& r) { r.circular = true; }},
        {"desaturate", [](QuadRun& r) { r.desaturate = true; }},
        {"premultiplied", [](QuadRun& r) { r.premultiplied = true; }},
        {"gamma texel", [](QuadRun& r) { r.gamma_texel = true; }},
        {"alpha reference", [](QuadRun& r) { r.alpha_ref = 0.5f; }},
        // A zero reference is the key of no reference; a negative zero has other bits.
        {"negative zero reference", [](QuadRun& r) { r.alpha_ref = -0.0f; }},
        {"mask image", [](QuadRun& r) { r.mask = UiQuadMask{image(7), {1, 2, 3, 4}}; }},
        {"uv window", [](QuadRun& r) { r.uv_clamp = glm::vec4{0, 0, 1, 1}; }},
    };
    for (const Case& c : cases) {
        QuadRun r = plain;
        c.change(r);
        // The rectangle is computed again from the changed run, so the mask row alters both the
        // image and the rectangle in the key.
        EXPECT_NE(batch_key(r, physical_mask_rect(r, 2)), k) << c.name;
    }
    QuadRun zero_ref = plain;
    zero_ref.alpha_ref = 0.0f;
    EXPECT_EQ(batch_key(zero_ref, physical_mask_rect(zero_ref, 2)), k);
    // A window written out as the inverted range gives the same key as no window at all.
    QuadRun no_window = plain;
    no_window.uv_clamp = glm::vec4{1, 1, 0, 0};
    EXPECT_EQ(batch_key(no_window, physical_mask_rect(no_window, 2)), k);
    // The same mask rectangle at another scale is another material.
    EXPECT_NE(batch_key(masked, physical_mask_rect(masked, 1)), batch_key(masked, physical_mask_rect(masked, 2)));
}

TEST(UiBatchDepth, SpreadsBatchesOverNineHundredUnits) {
    struct Case {
        size_t r, n;
        float want;
    };
    // The depth is −450 + 900 · r / n: batch 1 of 4 gives −225 and batch 2 of 3 gives 150. With r
    // below n the result stays under 450, and a count of zero gives −450 instead of dividing by
    // zero.
    const Case cases[] = {{0, 1, -450}, {0, 4, -450}, {1, 4, -225}, {3, 4, 225}, {2, 3, 150}, {0, 0, -450}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(batch_depth(c.r, c.n), c.want) << c.r << "/" << c.n;
}

TEST(UiBatchTint, RoundsChannelsToBytes) {
    struct Case {
        float c;
        uint8_t want;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128. NaN
    // becomes 0, and infinity clamps to 255.
    const Case cases[] = {{0, 0}, {1, 255}, {1.5f, 255}, {-0.5f, 0}, {NAN, 0}, {0.5f, 128}, {0.2f, 51}, {1.0f / 255, 1}, {INFINITY, 255}};
    for (const Case& c : cases) EXPECT_EQ(tint_byte(c.c), c.want) << c.c;
}

TEST(UiBatchTint, UniformColourMovesIntoTheComplementedTag) {
    RunLists uniform;
    uniform.colors.assign(8, glm::vec4{1, 0, 0.2f, 0.5f});
    // Red sits in the lowest byte and alpha in the highest: bytes 255, 0, 51 and 128 pack to
    // 0x803300FF, whose complement is 0x7FCCFF00.
    EXPECT_EQ(take_tint(uniform), ~uint32_t(0xFF | 0x00 << 8 | 51 << 16 | 128u << 24));
    // The vertices turn white once the colour has moved to the tag, so it is not carried twice.
    EXPECT_EQ(uniform.colors, std::vector<glm::vec4>(8, glm::vec4(1)));

    // Opaque white complements to 0, the value of a batch without the tag.
    RunLists white;
    white.colors.assign(4, glm::vec4(1));
    EXPECT_EQ(take_tint(white), 0u);

    RunLists mixed;
    // Only the last vertex differs, so the comparison has to reach the end of the list before
    // anything is rewritten.
    mixed.colors = {glm::vec4(1), glm::vec4(1), glm::vec4(1), glm::vec4{0, 1, 0, 1}};
    const auto before = mixed.colors;
    EXPECT_EQ(take_tint(mixed), 0u);
    EXPECT_EQ(mixed.colors, before);

    // NaN colours are never equal to each other, so they stay in the vertices.
    RunLists nan;
    nan.colors.assign(4, glm::vec4{NAN, 1, 1, 1});
    EXPECT_EQ(take_tint(nan), 0u);
    // Tested with isnan because an equality check on the untouched colours would fail for NaN.
    EXPECT_TRUE(std::isnan(nan.colors[0].r));
}

}  // namespace
}  // namespace quarnel_app::ui_pass
