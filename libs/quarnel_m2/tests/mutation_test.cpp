// Deterministic mutation runs: truncations and seeded bit flips of builder-made models through
// every parser. Run under ASan/UBSan by the sanitizer build; they pass when nothing crashes,
// reads out of bounds or allocates without bound.
#include <gtest/gtest.h>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/anim_summary.hpp"
#include "quarnel_m2/models/art_extent.hpp"
#include "quarnel_m2/models/bounds.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/ribbons.hpp"
#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/skin.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;

// Uses a version 256 and a version 260 model because the section stride of embedded skins depends
// on the version. Each mutant goes to parse_m2 and, if that succeeds, the same bytes go to
// parse_embedded_skin.
TEST(Mutation, ContainerTracksCamerasSkin) {
    const auto file = quarnel_fixtures::m2_sample_model(256);
    const auto file260 = quarnel_fixtures::m2_sample_model(260);
    size_t parsed = 0;
    for (const auto* f : {&file, &file260}) {
        quarnel_fixtures::for_each_m2_mutation(*f, 1234, 400, [&](const std::vector<uint8_t>& m) {
            auto model = parse_m2(m);
            if (model) {
                // Without this count the test could pass with parse_m2 refusing every mutant, and
                // the skin calls would then never have run.
                ++parsed;
                (void)model->parse_embedded_skin(m, 0);
                (void)model->parse_embedded_skin(m, 1);
            }
            (void)parse_cameras(m);
            (void)parse_camera_lookup(m);
            (void)models::records::parse_m2_pane_cameras(m);
            (void)models::records::parse_m2_portrait_camera(m);
            // At the start and the middle, whatever bytes lie there are taken as a track header if
            // 28 of them remain. At the other two offsets the header cannot fit and the track
            // comes back empty; 0xFFFFFFF0 + 28 would wrap to 12 in 32-bit arithmetic.
            for (uint64_t at : {uint64_t(0), uint64_t(m.size() / 2), uint64_t(m.size()), uint64_t(0xFFFFFFF0u)})
                (void)track_spline_vec3(m, at);
        });
    }
    EXPECT_GT(parsed, 0u);
}

TEST(Mutation, RenderSubmeshes) {
    const auto file = quarnel_fixtures::m2_sample_model(256);
    size_t built = 0;
    const std::vector<std::optional<std::string>> names{std::string("Skin")};
    quarnel_fixtures::for_each_m2_mutation(file, 99, 400, [&](const std::vector<uint8_t>& m) {
        // Adds submeshes, not successful parses: a mutant that yields an empty list leaves built
        // unchanged, so the final check needs at least one real submesh.
        if (auto r = models::m2_batches::parse_m2_render_submeshes(m, "dir", names)) built += r->size();
        (void)models::m2_batches::non_separable_billboard_bones(m);
    });
    EXPECT_GT(built, 0u);
}

TEST(Mutation, SkeletonAnimationsAndGlobalBones) {
    const auto file = quarnel_fixtures::m2_sample_model(256);
    size_t animations = 0;
    const std::vector<uint16_t> fingers{0, 1, 2, 900};
    quarnel_fixtures::for_each_m2_mutation(file, 7, 400, [&](const std::vector<uint8_t>& m) {
        using namespace models::anim;
        // The loop goes one index past the last bone, so billboard_host also gets a bone that does
        // not exist; a skeleton without bones is still asked for bone 0.
        if (auto s = parse_m2_skeleton(m))
            for (size_t i = 0; i < s->bones.size() + 1; ++i) (void)s->billboard_host(uint16_t(i));
        (void)parse_m2_attachments(m);
        (void)parse_m2_event_markers(m);
        (void)parse_m2_cch_marker(m);
        (void)parse_m2_string_anchors(m);
        // An animation adds 1, or 2 when is_rest_pose holds, so the sum is not the number of
        // animations; it only has to end above zero.
        for (const auto& a : parse_m2_animations(m)) animations += 1 + a.is_rest_pose();
        (void)parse_m2_animation_lookup(m);
        (void)parse_m2_playable_animation_lookup(m);
        (void)parse_m2_global_sequence_bones(m);
        for (const auto& [bone, spin] : m2_bone_spins(m)) (void)spin.sample(1.25f);
        (void)hand_grip_finger_poses(m, fingers);
        (void)models::m2_batches::m2_sequence_visible_textures(m, 0);
    });
    EXPECT_GT(animations, 0u);
}

TEST(Mutation, LightsBoundsEmittersRibbonsSummary) {
    const auto file = quarnel_fixtures::m2_sample_model(256);
    // Counted apart because the sampling calls run only for emitters and ribbons that were parsed;
    // a single sum could stay above zero with one of the two loops never entered.
    size_t emitters = 0, ribbons = 0;
    quarnel_fixtures::for_each_m2_mutation(file, 4242, 400, [&](const std::vector<uint8_t>& m) {
        (void)models::records::parse_m2_lights(m);
        (void)models::records::parse_wmo_lights(m);
        (void)models::bounds::parse_m2_bounds(m);
        for (const auto& e : particles::parse_m2_particle_emitters(m)) {
            ++emitters;
            (void)e.over_life.sample(0.3f);
            (void)e.timing.first_burst(0);
            (void)e.timing.rate(1, 0.2f, 3.0);
            (void)e.params.sample(0, 0.1f, 1.0);
            (void)e.params.peak_lifespan();
            if (e.spline) (void)e.spline->eval(0.4f);
        }
        for (const auto& r : ribbons::parse_m2_ribbon_emitters(m)) {
            ++ribbons;
            (void)r.color.sample_ms(100);
            if (r.visibility) (void)r.visibility->at(0, 0.2f);
        }
        (void)models::anim_summary::parse_m2_animation_summary(m);
    });
    EXPECT_GT(emitters, 0u);
    EXPECT_GT(ribbons, 0u);
}

TEST(Mutation, ArtExtentOnBuiltSubmeshes) {
    const auto file = quarnel_fixtures::m2_sample_model(256);
    models::records::M2CameraPose pose;
    pose.position = {0, -6, 1};
    pose.target = {0, 0, 0.5f};
    pose.near_clip = 0.1f;
    // Dereferenced without a check, so the fixed pose above has to be one that EyeFrame::of
    // accepts.
    const auto frame = *models::art_extent::EyeFrame::of(pose);
    models::art_extent::Grid grid(1);
    const models::art_extent::AlphaMask mask{{0, 255, 255, 0}, 2, 2};
    size_t painted = 0;
    quarnel_fixtures::for_each_m2_mutation(file, 5, 100, [&](const std::vector<uint8_t>& m) {
        auto subs = models::m2_batches::parse_m2_render_submeshes(m, "", {});
        // Leaves only this mutant; the remaining ones still run.
        if (!subs) return;
        for (const auto& s : *subs) {
            (void)models::art_extent::batch_footprint(s, pose);
            // Submeshes of all mutants are painted into the one grid, so half_extent below works
            // on what they left in it together.
            grid.paint_batch(s, frame, 0.1f, &mask);
            ++painted;
        }
    });
    (void)grid.half_extent(0, 0.05f);
    EXPECT_GT(painted, 0u);
}

}  // namespace
