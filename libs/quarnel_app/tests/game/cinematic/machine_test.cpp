// The cinematic's state machine on a fake clock: triggers, the start behind a black screen, the
// shots and their notices to the server, the stop, the settle after the end, leaving the world; and
// the letterbox bars and the camera's pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"

namespace quarnel_app::cinematic {
namespace {

namespace qnet = ::quarnel_app::net;
namespace cin = ::quarnel_formats::cinematics;
using CK = qnet::ClientCommandKind;
using Kinds = std::vector<CK>;
using screen_fade::Phase;
using screen_fade::ScreenFade;
using namespace std::chrono_literals;

// A fade of 0.25 s takes exactly four of these frames.
constexpr engine::Duration kFrame = 62500us;

// Sequences by id, each a list of camera ids; camera rows exist for every id named.
cin::CinematicCatalog catalog_of(const std::map<uint32_t, std::vector<uint32_t>>& sequences) {
    cin::CinematicCatalog c;
    for (const auto& [id, cameras] : sequences) {
        c.sequences[id].cameras = cameras;
        for (const uint32_t cam : cameras) {
            cin::CinematicCameraRow row;
            row.id = cam;
            row.model = "Cameras\\Shot" + std::to_string(cam);
            c.cameras[cam] = row;
        }
    }
    return c;
}

// The screen-fade cover's own step, as it follows the writers after each frame.
void cover_step(ScreenFade& f, engine::Duration dt) {
    const float step = f.seconds > 0 ? std::chrono::duration<float>(dt).count() / f.seconds : 1.0f;
    if (f.phase == Phase::Out) {
        f.alpha = std::min(f.alpha + step, 1.0f);
        if (f.alpha >= 1) f.phase = Phase::Black;
    } else if (f.phase == Phase::In) {
        f.alpha = std::max(f.alpha - step, 0.0f);
        if (f.alpha <= 0) f.phase = Phase::Clear;
    }
}

// The machine with a command channel, a fade that follows it, and camera paths of given lengths
// (a length of none: the camera fails to load).
struct Rig {
    cin::CinematicCatalog catalog;
    std::map<uint32_t, std::optional<uint32_t>> lengths;  // camera id -> shot length in ms
    Cinematic c;
    ScreenFade fade;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{channel.first};
    bool presentable = true;
    std::optional<cin::CinematicPose> pose;

    PathLoader loader() const {
        return [this](const cin::CinematicCameraRow& row) -> engine::Result<cin::CinematicPath> {
            const auto it = lengths.find(row.id);
            if (it == lengths.end() || !it->second) return engine::failf("reading {}", row.model);
            cin::CinematicPath p;
            p.id = row.id;
            p.sound_id = row.id * 10;
            p.duration_ms = *it->second;
            return p;
        };
    }
    void trigger(uint32_t id) { take_trigger(c, &catalog, id, &commands); }
    // One frame: the start, the drive, then the cover.
    void frame(engine::Duration dt = kFrame) {
        start_pending(c, fade, catalog, loader(), &commands);
        pose = drive(c, fade, dt, presentable, &commands).pose;
        cover_step(fade, dt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Kinds sent() { return app_test::take_sent_kinds(channel.second); }
};

TEST(CinematicMachine, TriggersGoPendingOrAreAcknowledged) {
    struct Case {
        const char* name;
        std::vector<uint32_t> triggers;
        bool with_catalog;
        std::optional<uint32_t> pending;
        Kinds sent;
    };
    const Case cases[] = {
        {"a sequence with shots waits", {7}, true, 7, {}},
        {"the second of one frame displaces the first", {7, 8}, true, 8, {CK::CompleteCinematic}},
        {"a sequence without camera rows", {9}, true, std::nullopt, {CK::CompleteCinematic}},
        {"a sequence nobody knows", {99}, true, std::nullopt, {CK::CompleteCinematic}},
        {"no tables at all", {7}, false, std::nullopt, {CK::CompleteCinematic}},
        {"an unplayable one leaves the waiting one alone", {7, 9}, true, 7, {CK::CompleteCinematic}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.catalog = catalog_of({{7, {1}}, {8, {2}}, {9, {}}});
        for (const uint32_t id : k.triggers) take_trigger(r.c, k.with_catalog ? &r.catalog : nullptr, id, &r.commands);
        EXPECT_EQ(r.c.pending, k.pending);
        EXPECT_FALSE(r.c.playing);
        EXPECT_EQ(r.sent(), k.sent);
    }
}

// The frames of a run, one entry per frame in which something was sent or the phase changed.
struct Seen {
    int frame;
    Kinds sent;
    bool operator==(const Seen&) const = default;
};

// Whole runs: every sequence darkens before it starts, tells the server each shot it starts
// (several in one frame when the fade-out's time already covers a short shot), goes black
// between shots and after the end, and acknowledges the end once.
TEST(CinematicMachine, ShotsAreAnnouncedAndTheEndAcknowledgedOnce) {
    struct Case {
        const char* name;
        std::vector<uint32_t> lengths;  // ms per shot
        std::vector<Seen> seen;         // frames (from 1) with commands sent
    };
    // Frames 1-4 darken the screen, frame 5 starts the first shot and clears it again.
    const Case cases[] = {
        {"one shot of a second", {1000}, {{5, {CK::NextCinematicCamera}}, {24, {CK::CompleteCinematic}}}},
        {"two shots",
         {1000, 500},
         {{5, {CK::NextCinematicCamera}}, {24, {CK::NextCinematicCamera}}, {32, {CK::CompleteCinematic}}}},
        {"a short middle shot passes while the screen darkens",
         {1000, 200, 500},
         {{5, {CK::NextCinematicCamera}}, {24, {CK::NextCinematicCamera, CK::NextCinematicCamera}}, {36, {CK::CompleteCinematic}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        std::vector<uint32_t> cams;
        for (size_t i = 0; i < k.lengths.size(); ++i) {
            cams.push_back(uint32_t(i + 1));
            r.lengths[uint32_t(i + 1)] = k.lengths[i];
        }
        r.catalog = catalog_of({{5, cams}});
        r.trigger(5);
        std::vector<Seen> seen;
        for (int f = 1; f <= 80; ++f) {
            const Phase before = r.fade.phase;
            r.frame();
            if (auto s = r.sent(); !s.empty()) {
                seen.push_back({f, s});
                EXPECT_EQ(before, Phase::Black) << "frame " << f << ": every cut happens behind a black screen";
            }
            if (r.c.playing) {
                EXPECT_EQ(r.c.playing->sequence, 5u);
            }
        }
        EXPECT_EQ(seen, k.seen);
        EXPECT_FALSE(r.c.playing);
        EXPECT_FALSE(r.c.settle) << "the world was presentable: the settle ends at once";
        EXPECT_EQ(r.fade.phase, Phase::Clear);
    }
}

TEST(CinematicMachine, ElapsedCarriesAndTheCameraHoldsTheShotsEnd) {
    Elapsed e;
    e.add(600ms);
    e.add(600ms);
    EXPECT_EQ(e, (Elapsed{1, 200'000'000}));
    EXPECT_EQ(e.millis(), 1200u);
    e.sub_ms(1100);
    EXPECT_EQ(e, (Elapsed{0, 100'000'000}));
    e.add(engine::Duration(-5));
    EXPECT_EQ(e.millis(), 100u) << "a negative step counts as none";

    Rig r;
    r.lengths[1] = 300;
    r.catalog = catalog_of({{5, {1}}});
    r.trigger(5);
    r.frames(6);
    ASSERT_TRUE(r.c.playing);
    EXPECT_NE(r.c.playing->serial, 0u);
    EXPECT_EQ(r.c.playing->paths[0].sound_id, 10u);
    EXPECT_TRUE(r.pose);
    r.frames(4);  // past the shot's end while the screen darkens
    ASSERT_TRUE(r.c.playing);
    EXPECT_GT(r.c.playing->elapsed.millis(), 300u);
    EXPECT_TRUE(r.pose) << "the camera holds the end of the shot";
    const uint64_t serial = r.c.playing->serial;
    r.frames(10);
    r.trigger(5);
    r.frames(6);
    ASSERT_TRUE(r.c.playing);
    EXPECT_GT(r.c.playing->serial, serial) << "each start draws a new serial";
}

TEST(CinematicMachine, CamerasThatFailAreLeftOut) {
    struct Case {
        const char* name;
        std::vector<std::optional<uint32_t>> lengths;
        size_t shots;  // 0: nothing plays
        Kinds at_start;
    };
    const Case cases[] = {
        {"one of two fails", {std::nullopt, 400}, 1, {CK::NextCinematicCamera}},
        {"every one fails", {std::nullopt, std::nullopt}, 0, {CK::CompleteCinematic}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.lengths = {{1, k.lengths[0]}, {2, k.lengths[1]}};
        r.catalog = catalog_of({{5, {1, 2}}});
        r.trigger(5);
        r.frames(6);
        EXPECT_EQ(r.sent(), k.at_start);
        EXPECT_EQ(r.c.playing ? r.c.playing->paths.size() : 0u, k.shots);
        EXPECT_FALSE(r.c.pending);
        EXPECT_EQ(r.fade.phase, Phase::In) << "the screen clears again either way";
    }
}

TEST(CinematicMachine, APendingOneReplacesAPlayingOne) {
    Rig r;
    r.lengths = {{1, 5000}, {2, 5000}};
    r.catalog = catalog_of({{5, {1}}, {6, {2}}});
    r.trigger(5);
    r.frames(12);
    ASSERT_TRUE(r.c.playing);
    EXPECT_EQ(r.sent(), Kinds{CK::NextCinematicCamera});
    r.trigger(6);
    r.frames(12);
    ASSERT_TRUE(r.c.playing);
    EXPECT_EQ(r.c.playing->sequence, 6u);
    EXPECT_EQ(r.sent(), (Kinds{CK::CompleteCinematic, CK::NextCinematicCamera}));
}

// The interface's stop: while playing it fades out and then ends with one acknowledgement; while
// only pending it acknowledges at once, and a screen already darkening for the start clears.
TEST(CinematicMachine, StopFadesOutOrDropsTheWaitingOne) {
    {
        Rig r;
        r.lengths[1] = 5000;
        r.catalog = catalog_of({{5, {1}}});
        r.trigger(5);
        r.frames(12);
        (void)r.sent();
        stop(r.c, &r.commands, &r.fade);
        EXPECT_TRUE(r.c.stopping);
        EXPECT_TRUE(r.c.playing) << "it plays on while the screen darkens";
        r.frames(4);
        EXPECT_EQ(r.sent(), Kinds{});
        EXPECT_NE(r.fade.phase, Phase::Clear);
        r.frames(3);
        EXPECT_EQ(r.sent(), Kinds{CK::CompleteCinematic});
        EXPECT_FALSE(r.c.playing);
        EXPECT_FALSE(r.c.stopping);
        r.frames(10);
        EXPECT_EQ(r.fade.phase, Phase::Clear);
        EXPECT_EQ(r.sent(), Kinds{});
    }
    {
        Rig r;
        r.lengths[1] = 5000;
        r.catalog = catalog_of({{5, {1}}});
        r.trigger(5);
        r.frames(2);
        ASSERT_EQ(r.fade.phase, Phase::Out);
        stop(r.c, &r.commands, &r.fade);
        EXPECT_EQ(r.sent(), Kinds{CK::CompleteCinematic});
        EXPECT_FALSE(r.c.pending);
        r.frames(10);
        EXPECT_EQ(r.fade.phase, Phase::Clear) << "the darkening for a start that never came is undone";
        EXPECT_FALSE(r.c.playing);
    }
    {
        Rig r;
        stop(r.c, &r.commands, &r.fade);
        EXPECT_EQ(r.sent(), Kinds{}) << "nothing to stop";
        stop(r.c, nullptr, nullptr);
    }
}

// After the end the screen stays black until the world is presentable, for at most 8 s.
TEST(CinematicMachine, TheSettleHoldsTheScreenBlackForAtMostEightSeconds) {
    struct Case {
        const char* name;
        int presentable_after;  // frames after the end; -1: never
        int cleared_by;         // frames after the end at which the fade-in has begun
    };
    const Case cases[] = {
        {"the world is there at once", 0, 1},
        {"the world comes back after 2 s", 40, 41},
        {"the world never comes back", -1, 128},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.lengths[1] = 100;
        r.catalog = catalog_of({{5, {1}}});
        r.presentable = false;
        r.trigger(5);
        int f = 0;
        while (!r.c.settle && f++ < 100) r.frame();
        ASSERT_TRUE(r.c.settle);
        EXPECT_FLOAT_EQ(*r.c.settle, kSettleSeconds);
        int after = 0;
        while (r.fade.phase == Phase::Black && after < 300) {
            r.presentable = k.presentable_after >= 0 && after >= k.presentable_after;
            r.frame();
            ++after;
        }
        EXPECT_EQ(after, k.cleared_by);
        EXPECT_FALSE(r.c.settle);
        r.frames(6);
        EXPECT_EQ(r.fade.phase, Phase::Clear);
        EXPECT_EQ(r.sent(), (Kinds{CK::NextCinematicCamera, CK::CompleteCinematic}));
    }
}

TEST(CinematicMachine, LeavingTheWorldClearsEverythingSilently) {
    Rig r;
    r.lengths = {{1, 5000}, {2, 5000}};
    r.catalog = catalog_of({{5, {1}}, {6, {2}}});
    r.trigger(5);
    r.frames(8);
    r.trigger(6);
    r.frames(1);
    (void)r.sent();
    ASSERT_TRUE(r.c.playing && r.c.pending);
    r.c.stopping = true;
    abandon(r.c, r.fade);
    EXPECT_FALSE(r.c.playing || r.c.pending || r.c.settle || r.c.stopping);
    EXPECT_EQ(r.fade.phase, Phase::Clear);
    EXPECT_EQ(r.fade.alpha, 0.0f);
    EXPECT_EQ(r.sent(), Kinds{});
}

TEST(CinematicLetterbox, BarsFrameATwoToOnePictureUpToASixth) {
    struct Case {
        float w, h, scale, bar;
    };
    const Case cases[] = {
        {1920, 1080, 1, 60},          // picture 960 high
        {1000, 1000, 1, 1000.0f / 6},  // capped, not 250
        {3840, 2160, 2, 60},           // logical pixels
        {2000, 800, 1, 0},             // wider than 2:1
        {640, 0, 1, 0},                // no height
        {1920, 1080, 0, 0},            // a broken scale
    };
    for (const Case& k : cases) EXPECT_NEAR(letterbox_bar(k.w, k.h, k.scale), k.bar, 1e-3) << k.w << "x" << k.h << "@" << k.scale;
}

TEST(CinematicCamera, PoseInEngineAxesWithRoll) {
    const auto forward_of = [](const CameraPose& p) {
        const auto& r = *p.rotation;
        return glm::quat(r[0], r[1], r[2], r[3]) * glm::vec3(0, 0, -1);
    };
    const auto up_of = [](const CameraPose& p) {
        const auto& r = *p.rotation;
        return glm::quat(r[0], r[1], r[2], r[3]) * glm::vec3(0, 1, 0);
    };
    struct Case {
        const char* name;
        cin::CinematicPose sample;
        glm::vec3 translation, forward, up;
    };
    const float half_pi = float(M_PI / 2);
    const Case cases[] = {
        // served +x is engine -z; served +z is engine +y
        {"level, looking along served +x", {{1, 2, 3}, {11, 2, 3}, 0}, {-2, 3, -1}, {0, 0, -1}, {0, 1, 0}},
        {"rolled a quarter", {{0, 0, 0}, {10, 0, 0}, half_pi}, {0, 0, 0}, {0, 0, -1}, glm::angleAxis(half_pi, glm::vec3(0, 0, -1)) * glm::vec3(0, 1, 0)},
        {"straight down", {{0, 0, 10}, {0, 0, 0}, 0}, {0, 10, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CameraPose p = camera_pose(k.sample);
        EXPECT_EQ(glm::vec3(p.translation[0], p.translation[1], p.translation[2]), k.translation);
        ASSERT_TRUE(p.rotation);
        EXPECT_NEAR(glm::distance(forward_of(p), k.forward), 0, 1e-4);
        EXPECT_NEAR(glm::distance(up_of(p), k.up), 0, 1e-4);
    }
    EXPECT_FALSE(camera_pose({{4, 5, 6}, {4, 5, 6}, 1}).rotation) << "eye on the target: the place only";
}

}  // namespace
}  // namespace quarnel_app::cinematic
