// Cinematic sequences, camera rows, model paths and camera paths sampled over a shot.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_formats/cinematics.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2CameraSpec;
using quarnel_fixtures::M2TrackSpec;
using namespace quarnel_formats::cinematics;

// Builds one-camera models and cinematic tables in memory, loads them through a chain and checks
// which shots a sequence yields and where the camera stands at a given time. The first test
// follows the full route from sequence to camera row to model file, so the row's origin and facing
// shape the pose. The second hands model bytes straight to from_m2_bytes with a default row, which
// leaves timing as the thing under test. Both share this builder, whose flag decides whether the
// model carries a sequence record.
std::vector<uint8_t> camera_model(bool with_sequence, uint32_t start = 100, uint32_t end = 600) {
    M2Builder b;
    M2CameraSpec cam;
    cam.fov = 0.9f;
    cam.position_base = {1, 0, 0};
    // Position keys end at 1000 and target keys at 2000, so a duration taken from the keys shows
    // which track decided it.
    cam.positions = M2TrackSpec::spline_vec3({{0, {{{0, 0, 0}, {}, {}}}}, {1000, {{{0, 0, 10}, {}, {}}}}});
    cam.targets = M2TrackSpec::spline_vec3({{0, {{{5, 0, 0}, {}, {}}}}, {2000, {{{5, 0, 0}, {}, {}}}}});
    cam.roll = M2TrackSpec::spline_f32({{0, {0.25f, 0, 0}}});
    b.cameras({cam});
    if (with_sequence) {
        quarnel_fixtures::M2SequenceSpec s;
        s.start = start;
        s.end = end;
        b.sequences({s});
    }
    return b.build();
}

TEST(Cinematics, LoadsSequencesAndShots) {
    DbcWriter seqs(10);
    // After the id and the sound id come the camera ids, and a zero ends the list: 5, 0, 7 gives
    // only camera 5, and row 2, which starts with zero, has no shots.
    seqs.row({1, 9, 5, 0, 7});
    seqs.row({2, 0, 0, 5});
    seqs.row({3, 0, 5, 6, 7});
    DbcWriter cams(7);
    // The row says .mdx while the chain holds .m2, so loading depends on the extension being
    // rewritten first.
    cams.row({5, "Cameras\\Intro.mdx", 3, 1.0f, 2.0f, 3.0f, static_cast<float>(M_PI / 2)});
    cams.row({7, "Cameras\\Other.mdx", 0, 0.0f, 0.0f, 0.0f, 0.0f});
    M2Builder none;
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\CinematicSequences.dbc", seqs.bytes()},
                                {"DBFilesClient\\CinematicCamera.dbc", cams.bytes()},
                                {"Cameras\\Intro.m2", camera_model(false)},
                                {"Cameras\\Other.m2", none.build()}});
    auto cat = load_cinematics(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->sequence(1)->cameras, (std::vector<uint32_t>{5}));
    EXPECT_EQ(cat->sequence(1)->sound_id, 9u);
    EXPECT_TRUE(cat->shots(2).empty());
    auto shots = cat->shots(3);
    ASSERT_EQ(shots.size(), 2u);  // camera 6 has no row
    EXPECT_EQ(shots[1]->id, 7u);
    EXPECT_TRUE(cat->shots(9).empty());

    auto path = CinematicPath::load(data.chain(), *cat->camera(5));
    ASSERT_TRUE(path) << path.error().to_string();
    EXPECT_EQ(path->start_ms, 0u);
    EXPECT_EQ(path->duration_ms, 2000u);  // the later of the position and target keys
    EXPECT_FLOAT_EQ(path->fov, 0.9f);
    const CinematicPose pose = path->sample(0);
    // local (1, 0, 0) turned a quarter about z lands at origin + (0, 1, 0)
    EXPECT_NEAR(pose.position[0], 1.0f, 1e-5);
    EXPECT_NEAR(pose.position[1], 3.0f, 1e-5);
    EXPECT_NEAR(pose.position[2], 3.0f, 1e-5);
    // The target (5, 0, 0) turns to (0, 5, 0), and the origin's y of 2 brings it to 7.
    EXPECT_NEAR(pose.target[1], 7.0f, 1e-5);
    EXPECT_FLOAT_EQ(pose.roll, 0.25f);
    EXPECT_NEAR(path->sample(5000).position[2], 13.0f, 1e-4);  // past the keys: the last value

    auto bare = CinematicPath::load(data.chain(), *cat->camera(7));
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error().to_string(), "parsing Cameras\\Other.m2: model carries no camera record");
    CinematicCameraRow missing;
    missing.model = "Nowhere";
    EXPECT_EQ(CinematicPath::load(data.chain(), missing).error().message(),
              "reading cinematic camera model Nowhere.m2");
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(load_cinematics(empty.chain()).error().message(), "reading DBFilesClient\\CinematicSequences.dbc");
}

TEST(Cinematics, TimingFromTheFirstSequenceAndModelPaths) {
    CinematicCameraRow row;
    // With a sequence present its range sets the timing, 600 - 100 = 500, and the later track keys
    // are ignored.
    auto timed = CinematicPath::from_m2_bytes(camera_model(true, 100, 600), row);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->start_ms, 100u);
    EXPECT_EQ(timed->duration_ms, 500u);
    // An end before the start gives a duration of zero, not the huge number an unsigned 100 - 600
    // would wrap to.
    auto backwards = CinematicPath::from_m2_bytes(camera_model(true, 600, 100), row);
    ASSERT_TRUE(backwards);
    EXPECT_EQ(backwards->duration_ms, 0u);
    // 600 + 0xFFFFFFFF does not fit in 32 bits; the roll track has a single key, whose value is
    // expected here.
    EXPECT_EQ(backwards->sample(0xFFFFFFFFu).roll, 0.25f);  // saturating model time

    EXPECT_EQ(camera_model_path("A\\B.mdx"), "A\\B.m2");
    EXPECT_EQ(camera_model_path("A\\B.MDL"), "A\\B.m2");
    EXPECT_EQ(camera_model_path("A\\B.m2"), "A\\B.m2");
    EXPECT_EQ(camera_model_path("A\\B"), "A\\B.m2");
    // Only a final .mdx or .mdl is replaced, in either case; other endings get .m2 appended, hence
    // the double dot below.
    EXPECT_EQ(camera_model_path("A\\B.mdx.bak"), "A\\B.mdx.bak.m2");
    EXPECT_EQ(camera_model_path("A\\B."), "A\\B..m2");
}

}  // namespace
