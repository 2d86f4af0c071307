// The viewer as CI runs it, headless through SDL's offscreen driver: check runs with no
// installation and over the generated fixture installation; a check run that flies across the
// fixture's tiles; and check runs with a screenshot over it (from the default view, at two times of
// day, in rain and at close anchors), whose pictures must stay within a small distance of the
// stored golden ones. The flight and the shots that must not depend on how fast this machine
// streams run the viewer through the test harness (harness/), which adds its own plug-ins to the
// viewer's start-up; everything else runs the viewer program itself.
//
// The pictures change whenever a world feature draws something new. To take the new pictures as
// the golden ones, run this test with QUARNEL_UPDATE_GOLDEN=1 (`make worldview-golden`), look at
// tests/worldview/golden/*.png and commit them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/golden_png.hpp"

namespace {

namespace fs = std::filesystem;

struct ViewerRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the viewer with these variables added to the environment; its status and both streams. With
// harness arguments it is the harness that runs, with them.
ViewerRun run_viewer(const std::vector<std::pair<std::string, std::string>>& vars, const std::string& name,
                     const std::vector<std::string>& harness_args = {}) {
    const fs::path dir = fs::path(QUARNEL_WORLDVIEW_OUT) / name;
    fs::create_directories(dir);
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        for (const auto& [k, v] : vars) ::setenv(k.c_str(), v.c_str(), 1);
        const char* exe = harness_args.empty() ? QUARNEL_WORLDVIEW_EXE : QUARNEL_WORLDVIEW_HARNESS_EXE;
        std::vector<char*> argv{const_cast<char*>(exe)};
        for (const auto& a : harness_args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe, argv.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), slurp(out), slurp(err)};
}

using quarnel_fixtures::golden::distance;
using quarnel_fixtures::golden::Picture;
using quarnel_fixtures::golden::read_png;

const char* kOk = "WORLDVIEW_CHECK ok \u2014 the engine booted and ran with no game attached\n";

TEST(WorldviewRuns, CheckWithoutAnInstallation) {
    const ViewerRun r = run_viewer({{"QUARNEL_DATA", ""}, {"QUARNEL_WORLDVIEW_CHECK", "2"}}, "no_install");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << r.err;
    EXPECT_NE(r.err.find("quarnel-worldview: no game install found \u2014 looked in []\n"), std::string::npos) << r.err;
}

// The error lines a run logged.
std::string errors_in(const std::string& err) {
    std::string out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.find(" ERROR ") != std::string::npos) out += line + "\n";
    return out;
}

// The viewer's own check run over the fixture installation: no system faults, nothing logs an
// error, and the run is only the check (no flight of its own, so nothing reports one).
TEST(WorldviewRuns, CheckOverTheFixtureInstallation) {
    const ViewerRun r = run_viewer({{"QUARNEL_DATA", QUARNEL_FIXTURE_DATA_DIR},
                                    {"QUARNEL_WORLDVIEW_CHECK", "3"},
                                    {"QUARNEL_WIN", "160x90"},
                                    {"QUARNEL_WORLDVIEW_AT", "-533,-533,40"}},
                                   "fixture_check");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << "the check reports no faults\n" << r.err;
    EXPECT_EQ(errors_in(r.err), "");
    EXPECT_EQ(r.err.find("flight"), std::string::npos) << r.err;
}

// A check run whose camera the harness flies across the fixture tiles: every tile leaves the
// stream window and comes back, and no system faults on the way.
TEST(WorldviewRuns, CheckFlightStreamsTheFixtureTilesOutAndIn) {
    // With a fixed 100 ms step the ten seconds are a hundred frames, and the flight's six-second
    // circuit is done once whatever the machine's speed.
    const ViewerRun r = run_viewer({{"QUARNEL_DATA", QUARNEL_FIXTURE_DATA_DIR},
                                    {"QUARNEL_WORLDVIEW_CHECK", "10"},
                                    {"QUARNEL_FIXED_DT", "100,0"},
                                    {"QUARNEL_WIN", "160x90"},
                                    {"QUARNEL_WORLDVIEW_AT", "-533,-533,40"}},
                                   "flight", {"--fly-check-path"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << "the check reports no faults\n" << r.err;
    EXPECT_EQ(errors_in(r.err), "");
    const std::string tag = "harness: check flight \u2014 ";
    const size_t at = r.err.find(tag);
    ASSERT_NE(at, std::string::npos) << r.err;
    unsigned requested = 0, built = 0, dropped = 0;
    ASSERT_EQ(std::sscanf(r.err.c_str() + at + tag.size(), "%u tiles requested, %u made resident, %u dropped", &requested, &built,
                          &dropped),
              3)
        << r.err.substr(at, 200);
    // Out to one side (the far column leaves), across (it comes back, the near one leaves) and home
    // (that one comes back): the four tiles, then two and two again, and four dropped.
    EXPECT_GE(requested, 8u);
    EXPECT_GE(built, 4u);
    EXPECT_GE(dropped, 4u);
}

std::array<double, 3> channel_means(const Picture& p) {
    std::array<double, 3> m{};
    const size_t pixels = size_t(p.w) * p.h;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < 3; ++k) m[k] += p.rgb[i * 3 + k];
    for (double& v : m) v /= double(pixels);
    return m;
}

// How far the pixels stray from the picture's mean on average: a flat picture is its own mean
// everywhere, and the terrain makes the pixels stray from it.
double mean_deviation(const Picture& p) {
    const auto m = channel_means(p);
    double dev = 0;
    const size_t pixels = size_t(p.w) * p.h;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < 3; ++k) dev += std::abs(double(p.rgb[i * 3 + k]) - m[k]);
    return dev / double(pixels * 3);
}

// QUARNEL_UPDATE_GOLDEN=1 rewrites the golden pictures instead of comparing with them; never under
// CI, where a rewrite would pass whatever the viewer drew.
bool update_goldens() {
    const auto asked = quarnel_fixtures::golden::golden_update();
    if (!asked.refusal.empty()) ADD_FAILURE() << asked.refusal;
    return asked.rewrite;
}

using Vars = std::vector<std::pair<std::string, std::string>>;

// A check run with a screenshot over the fixture installation at a fixed time of day; the shot and
// where it was written.
// A capture run holds what moves still (the liquids at their first frame) and goes through the
// harness, which holds the frame clock until the world has loaded; without it the viewer itself
// takes the shot at its time on the fixed frame clock, everything moving.
// `unset` names variables of the usual set that this run goes without.
std::optional<std::pair<Picture, fs::path>> viewer_shot(const std::string& clock, const Vars& extra, const std::string& tag,
                                                        bool capture = true, const std::vector<std::string>& unset = {}) {
    const std::string name = clock + tag;
    const fs::path shot = fs::path(QUARNEL_WORLDVIEW_OUT) / ("fixture_shot_" + name + ".png");
    fs::remove(shot);
    // A fixed frame step and a capture run make the shot the same in every run: the frame clock
    // starts once the world around the camera has loaded, and what moves is held still. The
    // deadline only guards against a hang. The camera looks over the first tile's pond towards its
    // building.
    std::vector<std::pair<std::string, std::string>> vars{{"QUARNEL_DATA", QUARNEL_FIXTURE_DATA_DIR},
                                                          {"QUARNEL_WORLDVIEW_CHECK", "120"},
                                                          {"QUARNEL_WORLDVIEW_SHOT", shot.string()},
                                                          {"QUARNEL_WORLDVIEW_SHOT_AT", "3"},
                                                          {"QUARNEL_FIXED_DT", "50,0"},
                                                          {"QUARNEL_CAPTURE", "1"},
                                                          {"QUARNEL_CLOCK", clock},
                                                          {"QUARNEL_WIN", "320x180"},
                                                          {"QUARNEL_WORLDVIEW_AT", "-266,-300,40"}};
    for (const auto& [k, v] : extra) {
        auto at = std::find_if(vars.begin(), vars.end(), [&](const auto& kv) { return kv.first == k; });
        if (at != vars.end())
            at->second = v;
        else
            vars.emplace_back(k, v);
    }
    std::erase_if(vars, [&](const auto& kv) {
        return (!capture && kv.first == "QUARNEL_CAPTURE") || std::find(unset.begin(), unset.end(), kv.first) != unset.end();
    });
    const ViewerRun r = run_viewer(vars, "fixture_" + name, capture ? std::vector<std::string>{"--hold-clock"} : std::vector<std::string>{});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << "the check reports no faults\n" << r.err;
    EXPECT_EQ(r.err.find("no game install found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("OFF map"), std::string::npos) << "the camera stands over the fixture's tiles\n" << r.err;
    EXPECT_EQ(errors_in(r.err), "");
    auto got = read_png(shot);
    if (!got) {
        ADD_FAILURE() << "no screenshot at " << shot << "\n" << r.err;
        return std::nullopt;
    }
    EXPECT_EQ(got->w, 320u);
    EXPECT_EQ(got->h, 180u);
    return std::pair(std::move(*got), shot);
}

// A check run with a screenshot over the fixture installation at a fixed time of day, compared
// with its golden picture; returns the shot.
std::optional<Picture> shot_at_clock(const std::string& clock, const fs::path& golden, const Vars& extra = {},
                                    const std::string& tag = "", size_t off_per_mille = 5,
                                    const std::vector<std::string>& unset = {}) {
    auto taken = viewer_shot(clock, extra, tag, true, unset);
    if (!taken) return std::nullopt;
    auto& [picture, shot] = *taken;
    auto* got = &picture;
    if (update_goldens()) {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        return picture;
    }
    // 0.5 % of the pixels off unless asked.
    const std::string mismatch = quarnel_fixtures::golden::golden_mismatch(*got, golden, shot, off_per_mille);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    return picture;
}

// Noon and five in the morning: each picture matches its golden one, the terrain shows (the
// picture is no flat colour), and dawn is darker in every channel, as the fixture's day curves
// (midnight colours below noon's in every channel, blended by the time of day) say.
TEST(WorldviewRuns, ScreenshotsOverTheFixtureInstallationAtTwoTimesOfDay) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    const auto noon = shot_at_clock("720", golden_dir / "fixture_320x180.png");
    const auto dawn = shot_at_clock("300", golden_dir / "fixture_dawn_320x180.png");
    ASSERT_TRUE(noon && dawn);
    for (const Picture* p : {&*noon, &*dawn}) EXPECT_GT(mean_deviation(*p), 4.0) << "the picture is (nearly) one flat colour";
    const auto n = channel_means(*noon), d = channel_means(*dawn);
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(d[k] + 10, n[k]) << "channel " << k;
    if (update_goldens()) GTEST_SKIP() << "golden pictures rewritten in " << golden_dir;
}

// Started without an anchor, as a new user starts it: the default view looks over the fixture's home
// block (its ground, building, full-size props and pond, and the sky above the horizon), matches
// its golden picture and is no flat colour; no shot's camera stands off the map (viewer_shot).
TEST(WorldviewRuns, DefaultViewOpensOnTheHomeBlock) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    const auto first = shot_at_clock("720", golden_dir / "fixture_default_320x180.png", {}, "_default", 5,
                                     {"QUARNEL_WORLDVIEW_AT"});
    ASSERT_TRUE(first);
    EXPECT_GT(mean_deviation(*first), 4.0) << "the picture is (nearly) one flat colour";
    if (update_goldens()) GTEST_SKIP() << "golden pictures rewritten in " << golden_dir;
}

// A weather script makes it rain over the fixture world: the picture matches its golden one and
// differs from the dry noon picture by the streaks and the overcast light.
TEST(WorldviewRuns, RainOverTheFixtureInstallation) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    const auto rain = shot_at_clock("720", golden_dir / "fixture_rain_320x180.png",
                                    {{"QUARNEL_WEATHER", "1,0.6"}, {"QUARNEL_WORLDVIEW_SHOT_AT", "4"}}, "_rain",
                                    // Drops that fall while the ground's colliders are still being
                                    // built splash elsewhere: a few more streak pixels may differ.
                                    40);
    const auto dry = read_png(golden_dir / "fixture_320x180.png");
    ASSERT_TRUE(rain && dry);
    const auto [mean, off] = distance(*rain, *dry, 8);
    EXPECT_GT(off, size_t(50)) << "rain changes the picture (mean difference " << mean << ")";
}

// Still doodads near the camera are drawn by the static-geometry pass (the default) and, with the
// pass switched off, as entities: both pictures show the same crate, pixel for pixel within a step
// or two. A pass that drew nothing would leave the crate out, a few pixels far off.
TEST(WorldviewRuns, StaticDoodadsThroughThePassMatchTheEntityPath) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    // The torches' flames in the distance move from run to run: the comparison is of still geometry.
    const Vars near_crate{{"QUARNEL_WORLDVIEW_AT", "-315,-354,33"}, {"QUARNEL_NO_PARTICLES", "1"}};
    auto with_pass = near_crate, without = near_crate;
    with_pass.emplace_back("QUARNEL_STATIC_GX", "1");
    without.emplace_back("QUARNEL_STATIC_GX", "0");
    const auto on = shot_at_clock("720", golden_dir / "fixture_statics_320x180.png", with_pass, "_statics");
    const auto off = shot_at_clock("720", golden_dir / "fixture_statics_320x180.png", without, "_statics_off");
    ASSERT_TRUE(on && off);
    const auto [mean, far_off] = distance(*on, *off, 24);
    EXPECT_EQ(far_off, 0u) << "the pass and the entity path differ (mean difference " << mean << ")";
    if (update_goldens()) GTEST_SKIP() << "golden pictures rewritten in " << golden_dir;
}

// Pixels of a flame's colour (strong red, little blue) inside a box of the picture: the fixture's
// sky, ground, water and walls have none.
size_t flame_pixels(const Picture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    size_t n = 0;
    for (uint32_t y = y0; y < std::min(y1, p.h); ++y)
        for (uint32_t x = x0; x < std::min(x1, p.w); ++x) {
            const uint8_t* c = &p.rgb[(size_t(y) * p.w + x) * 3];
            if (c[0] >= 200 && c[0] - c[2] >= 80) ++n;
        }
    return n;
}

// The first tile's first torch, 2.5 yd in front of the camera: its flame rises from the post as
// particles, bright above the quad in the middle of the picture. With the particles switched off
// the same picture has no flame-coloured pixel.
TEST(WorldviewRuns, FixtureTorchBurnsWithItsEmitter) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    const Vars at_torch{{"QUARNEL_WORLDVIEW_AT", "-330.1,-82.63,-28.8"}, {"QUARNEL_WORLDVIEW_SHOT_AT", "4"}};
    auto unlit = at_torch;
    unlit.emplace_back("QUARNEL_NO_PARTICLES", "1");
    // The flame's particles are the one thing here that a capture run does not hold still, and
    // the least repeatable part of the picture: allow them to differ, the flame check below still
    // wants them there.
    const auto burning = shot_at_clock("720", golden_dir / "fixture_torch_320x180.png", at_torch, "_torch", 10);
    const auto out = viewer_shot("720", unlit, "_torch_off");
    ASSERT_TRUE(burning && out);
    EXPECT_GE(flame_pixels(*burning, 100, 40, 220, 150), 60u) << "the flame shows above the torch";
    EXPECT_EQ(flame_pixels(out->first, 0, 0, 320, 180), 0u) << "nothing but the particles is flame-coloured";
    if (update_goldens()) GTEST_SKIP() << "golden pictures rewritten in " << golden_dir;
}

// Pixels of the hut pool's colour inside a box: its frames' pale lilac bands, blue the strongest,
// red and green alike.
bool pool_coloured(const uint8_t* c) { return c[2] >= 200 && c[2] >= c[0] && std::abs(int(c[0]) - int(c[1])) <= 12 && c[0] >= 150; }

// From the far corner of the hut's second room, looking across its pool towards the room's crate
// (the first room's torch flame shows at the left edge): the pool fills the lower right of the
// picture. Glow is off, or the lit pool blooms to plain white and its bands do not show. The
// capture run holds the surface at its first frame; two runs on the moving frame clock, a tenth of
// a second apart, show the pool at two other frames: water-coloured in both, and different.
TEST(WorldviewRuns, HutPoolDrawsWithItsAnimatedFrames) {
    const fs::path golden_dir = QUARNEL_WORLDVIEW_GOLDEN_DIR;
    const Vars in_hut{{"QUARNEL_WORLDVIEW_AT", "-217.98,-282.23,-28.9"}, {"QUARNEL_NO_FFX", "1"}};
    auto later = in_hut, later_still = in_hut;
    later.emplace_back("QUARNEL_WORLDVIEW_SHOT_AT", "4");
    later_still.emplace_back("QUARNEL_WORLDVIEW_SHOT_AT", "4.1");
    const auto held = shot_at_clock("720", golden_dir / "fixture_hut_pool_320x180.png", in_hut, "_pool");
    const auto a = viewer_shot("720", later, "_pool_4", false);
    const auto b = viewer_shot("720", later_still, "_pool_4.1", false);
    ASSERT_TRUE(held && a && b);
    size_t region = 0, water = 0, moved = 0;
    for (uint32_t y = 100; y < 180; ++y)
        for (uint32_t x = 100; x < 320; ++x) {
            const size_t at = (size_t(y) * 320 + x) * 3;
            const uint8_t *h = &held->rgb[at], *pa = &a->first.rgb[at], *pb = &b->first.rgb[at];
            ++region;
            if (pool_coloured(h)) ++water;
            if (pool_coloured(pa) && pool_coloured(pb) &&
                std::max({std::abs(pa[0] - pb[0]), std::abs(pa[1] - pb[1]), std::abs(pa[2] - pb[2])}) > 8)
                ++moved;
        }
    EXPECT_GT(water, region * 9 / 10) << "the pool fills the lower right of the held picture";
    EXPECT_GT(moved, region / 4) << "the pool's frames move on between the two later pictures";
    if (update_goldens()) GTEST_SKIP() << "golden pictures rewritten in " << golden_dir;
}

}  // namespace
