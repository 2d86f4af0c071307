// The viewer as CI runs it, headless through SDL's offscreen driver: a check run with no
// installation, and a check run with a screenshot over the generated fixture installation whose
// picture must stay within a small distance of the stored golden one.
//
// The picture changes whenever a world feature draws something new. To take the new picture as
// the golden one, run this test with QUARNEL_UPDATE_GOLDEN=1 (`make worldview-golden`), look at
// tests/worldview/golden/fixture_320x180.png and commit it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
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

// Runs the viewer with these variables added to the environment; its status and both streams.
ViewerRun run_viewer(const std::vector<std::pair<std::string, std::string>>& vars, const std::string& name) {
    const fs::path dir = fs::path(QUARNEL_WORLDVIEW_OUT) / name;
    fs::create_directories(dir);
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        for (const auto& [k, v] : vars) ::setenv(k.c_str(), v.c_str(), 1);
        ::execl(QUARNEL_WORLDVIEW_EXE, QUARNEL_WORLDVIEW_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), slurp(out), slurp(err)};
}

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

std::optional<Picture> read_png(const fs::path& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return std::nullopt;
    img.format = PNG_FORMAT_RGB;
    Picture pic;
    pic.w = img.width;
    pic.h = img.height;
    pic.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr)) return std::nullopt;
    return pic;
}

const char* kOk = "WORLDVIEW_CHECK ok \u2014 the engine booted and ran with no game attached\n";

TEST(WorldviewRuns, CheckWithoutAnInstallation) {
    const ViewerRun r = run_viewer({{"WOW_DATA", ""}, {"WOW_WORLDVIEW_CHECK", "2"}}, "no_install");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << r.err;
    EXPECT_NE(r.err.find("quarnel-worldview: no WoW install found \u2014 looked in []\n"), std::string::npos) << r.err;
}

TEST(WorldviewRuns, CheckAndScreenshotOverTheFixtureInstallation) {
    const fs::path shot = fs::path(QUARNEL_WORLDVIEW_OUT) / "fixture_shot.png";
    fs::remove(shot);
    // A fixed frame step makes the shot's moment (and whatever moves in the world) the same in
    // every run; the deadline only guards against a hang.
    const ViewerRun r = run_viewer({{"WOW_DATA", QUARNEL_FIXTURE_DATA_DIR},
                              {"WOW_WORLDVIEW_CHECK", "120"},
                              {"WOW_WORLDVIEW_SHOT", shot.string()},
                              {"WOW_WORLDVIEW_SHOT_AT", "2"},
                              {"WOW_FIXED_DT", "50,0"},
                              {"WOW_WIN", "320x180"},
                              {"WOW_WORLDVIEW_AT", "-533,-533,40"}},
                             "fixture");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kOk) << "the check reports no faults\n" << r.err;
    EXPECT_EQ(r.err.find("no WoW install found"), std::string::npos) << r.err;
    auto got = read_png(shot);
    ASSERT_TRUE(got) << "no screenshot at " << shot << "\n" << r.err;
    EXPECT_EQ(got->w, 320u);
    EXPECT_EQ(got->h, 180u);

    const fs::path golden = QUARNEL_WORLDVIEW_GOLDEN;
    const char* update = std::getenv("QUARNEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "golden picture rewritten: " << golden;
    }
    auto want = read_png(golden);
    ASSERT_TRUE(want) << "no golden picture at " << golden << " (QUARNEL_UPDATE_GOLDEN=1 makes one)";
    ASSERT_EQ(std::pair(got->w, got->h), std::pair(want->w, want->h));
    // Software rasterisers differ by a step or two at edges and in blends: allow a small mean and
    // a few pixels further off, and say both figures when it fails.
    constexpr int kStep = 8;
    double sum = 0;
    size_t off = 0;
    const size_t pixels = size_t(got->w) * got->h;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) {
            const int d = std::abs(int(got->rgb[i * 3 + k]) - int(want->rgb[i * 3 + k]));
            sum += d;
            worst = std::max(worst, d);
        }
        off += worst > kStep;
    }
    const double mean = sum / double(pixels * 3);
    const size_t max_off = pixels / 200;  // 0.5 %
    EXPECT_TRUE(mean <= 1.0 && off <= max_off)
        << "screenshot " << shot << " against " << golden << ": mean absolute difference " << mean << " (at most 1.0), "
        << off << " pixels off by more than " << kStep << " steps (at most " << max_off << ")";
}

}  // namespace
