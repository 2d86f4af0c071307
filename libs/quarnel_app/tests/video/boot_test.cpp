// How the primary window opens: the environment and the stored settings against the window the
// start-up sequence composes (beside the launch tests' common cases: the refusals, the words that
// are and are not numbers, presence without a value), and the number readers on their own.
#include "quarnel_app/session/video.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/lib.hpp"

namespace video_boot_test_file {

namespace {

namespace video = quarnel_app::video;
using engine::platform::PresentMode;
using engine::platform::WindowMode;
using Vars = std::vector<std::pair<std::string, std::string>>;

// A per-user folder holding a settings file with the given entries, and exactly the given
// environment besides.
struct Boot {
    // Members are built in declaration order, and the environment's initialiser reads the folder's
    // path, so the folder must stay declared first. It also outlives the environment that points
    // to it.
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env;
    // The variables are taken by value because the home folder's entry is added to them; the
    // lambda does this inside the initialiser, since the environment needs the complete list when
    // it is built.
    Boot(Vars vars, const Vars& stored)
        : env([&] {
              vars.emplace_back("QUARNEL_HOME", home.str());
              return vars;
          }()) {
        // The stream closes at the end of the constructor, so the settings are on disk before a
        // test asks for the window.
        std::ofstream file(home.path() / "config.toml");
        file << "[cvars]\n";
        // Values are written between quotes without escaping, so a case must not store a quote or
        // a backslash.
        for (const auto& [k, v] : stored) file << k << " = \"" << v << "\"\n";
    }
};

TEST(StartUpWindow, TheEnvironmentAndTheStoredSettingsComposeTheWindow) {
    struct Case {
        const char* what;
        Vars env, stored;
        WindowMode mode;
        glm::uvec2 size;
    };
    // QUARNEL_WIN makes a window by being present, even when empty or unreadable; a value that is
    // no size leaves the stored resolution or 1600 by 900. The stored switches are read as
    // numbers: -0 is off, 0.5 and NaN are on because they are not zero, and "yes" is no number and
    // leaves the default. With gxWindow on, gxMaximize turns the result back into the borderless
    // mode, but not when the environment asks for a window or a capture.
    const Case cases[] = {
        {"defaults", {}, {}, WindowMode::BorderlessPrimary, {1600, 900}},
        {"QUARNEL_WIN=1", {{"QUARNEL_WIN", "1"}}, {{"gxResolution", "1024x768"}}, WindowMode::Windowed, {1024, 768}},
        {"QUARNEL_WIN empty", {{"QUARNEL_WIN", ""}}, {{"gxMaximize", "1"}}, WindowMode::Windowed, {1600, 900}},
        {"QUARNEL_WIN not UTF-8", {{"QUARNEL_WIN", "\xff"}}, {}, WindowMode::Windowed, {1600, 900}},
        {"QUARNEL_WIN blanks", {{"QUARNEL_WIN", "1280 x720"}}, {}, WindowMode::Windowed, {1600, 900}},
        {"QUARNEL_WIN zero", {{"QUARNEL_WIN", "0x0"}}, {}, WindowMode::Windowed, {0, 0}},
        {"stored zero refused", {}, {{"gxResolution", "0x600"}}, WindowMode::BorderlessPrimary, {1600, 900}},
        {"gxWindow alone", {}, {{"gxWindow", "1"}}, WindowMode::Windowed, {1600, 900}},
        {"gxWindow, gxMaximize 0", {}, {{"gxWindow", "1"}, {"gxMaximize", "0"}}, WindowMode::Windowed, {1600, 900}},
        {"gxMaximize -0", {}, {{"gxWindow", "1"}, {"gxMaximize", "-0"}}, WindowMode::Windowed, {1600, 900}},
        {"gxWindow not a number", {}, {{"gxWindow", "yes"}}, WindowMode::BorderlessPrimary, {1600, 900}},
        {"gxWindow nan", {}, {{"gxWindow", "nan"}}, WindowMode::Windowed, {1600, 900}},
        {"gxMaximize NaN", {}, {{"gxWindow", "1"}, {"gxMaximize", "NaN"}}, WindowMode::BorderlessPrimary, {1600, 900}},
        {"gxWindow 0.5", {}, {{"gxWindow", " 0.5 "}}, WindowMode::Windowed, {1600, 900}},
        {"capture beats gxMaximize", {{"QUARNEL_CAPTURE", "scene"}}, {{"gxMaximize", "1"}}, WindowMode::Windowed, {1600, 900}},
        {"interface capture", {{"QUARNEL_CAPTURE_UI", ""}}, {}, WindowMode::Windowed, {1600, 900}},
    };
    for (const Case& c : cases) {
        // The object has to live until the window is composed, and it ends with each round so that
        // no case sees the variables of the one before.
        Boot boot(c.env, c.stored);
        const engine::platform::Window w = quarnel_app::primary_window(false, false);
        EXPECT_EQ(w.mode, c.mode) << c.what;
        EXPECT_EQ(w.physical, c.size) << c.what;
        EXPECT_EQ(w.scale_factor, 1.0f) << c.what;
    }
}

TEST(StartUpWindow, DensityAndVerticalSyncComeFromTheEnvironmentAlone) {
    struct Case {
        Vars env;
        std::optional<float> dpi;
        PresentMode present;
    };
    // A density must be finite and above zero; 1e39 is a well-formed number but exceeds the
    // largest float, about 3.4e38, and is refused too. QUARNEL_NOVSYNC counts only as exactly "1":
    // "01" and "1 " leave vertical sync on.
    const Case cases[] = {
        {{}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "1.5"}}, 1.5f, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "0"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "-2"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "inf"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "NaN"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "abc"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_DPI", "1e39"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_NOVSYNC", "1"}}, std::nullopt, PresentMode::AutoNoVsync},
        {{{"QUARNEL_NOVSYNC", "true"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_NOVSYNC", "yes"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_NOVSYNC", "01"}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_NOVSYNC", "1 "}}, std::nullopt, PresentMode::Fifo},
        {{{"QUARNEL_NOVSYNC", "\xff"}}, std::nullopt, PresentMode::Fifo},
    };
    for (const Case& c : cases) {
        // The stored size differs from the default, which shows that it was read; at a density of
        // 1.5 a scaled width would be 1536 instead of 1024.
        Boot boot(c.env, {{"gxResolution", "1024x768"}});
        const std::string what = c.env.empty() ? "none" : c.env[0].first + "=" + c.env[0].second;
        EXPECT_EQ(video::requested_dpi(), c.dpi) << what;
        const engine::platform::Window w = quarnel_app::primary_window(false, false);
        EXPECT_EQ(w.scale_override, c.dpi) << what;
        EXPECT_EQ(w.physical, glm::uvec2(1024, 768)) << what << ": the size is not scaled by the density";
        EXPECT_EQ(w.present, c.present) << what;
    }
}

TEST(StartUpWindow, AtRequestedDpiKeepsAnOverrideWhenNoneIsAsked) {
    engine::platform::Window w;
    w.scale_override = 2.0f;
    {
        // The inner block puts the empty environment away before the second one is set, so the two
        // never overlap.
        engine::env::ScopedEnv env({});
        EXPECT_EQ(video::at_requested_dpi(w).scale_override, 2.0f);
    }
    // The leading blank is part of the case: the density is still read as 1.25 and replaces the
    // 2.0 already there.
    engine::env::ScopedEnv env({{"QUARNEL_DPI", " 1.25"}});
    const auto got = video::at_requested_dpi(w);
    EXPECT_EQ(got.scale_override, 1.25f);
    EXPECT_EQ(got.physical, w.physical);
}

TEST(StartUpWindow, ParseResolutionTakesOneSeparatorAndPlainNumbers) {
    using Size = video::Size;
    struct Case {
        const char* text;
        std::optional<Size> want;
    };
    const Case cases[] = {
        {"1600x900", Size{1600, 900}},
        {" 1280 X 1024 ", Size{1280, 1024}},
        {"\t1280\u00a0x\u30001024\u2028", Size{1280, 1024}},
        {"+800x+600", Size{800, 600}},
        {"4294967295x1", Size{4294967295u, 1}},
        {"4294967296x1", std::nullopt},
        {"1600x900x2", std::nullopt},
        {"-800x600", std::nullopt},
        {"x600", std::nullopt},
        {"800x", std::nullopt},
        {"+x600", std::nullopt},
        {"1600*900", std::nullopt},
        {"0x600", std::nullopt},
        {"800x0", std::nullopt},
        {"8 00x600", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(video::parse_resolution(c.text), c.want) << "'" << c.text << "'";
}

TEST(StartUpWindow, TheWindowedEnvironmentFollowsThePresenceOfItsVariables) {
    struct Case {
        Vars env;
        bool windowed;
    };
    // For QUARNEL_WIN, QUARNEL_CAPTURE and QUARNEL_CAPTURE_UI presence is enough, so "0", an empty
    // value and bytes that are not UTF-8 all count. QUARNEL_BG goes by its value: "1" asks for a
    // window and "0" does not.
    const Case cases[] = {
        {{}, false},
        {{{"QUARNEL_WIN", ""}}, true},
        {{{"QUARNEL_CAPTURE", "\xfe"}}, true},
        {{{"QUARNEL_CAPTURE_UI", "0"}}, true},
        {{{"QUARNEL_BG", "1"}}, true},
        {{{"QUARNEL_BG", "0"}, {"QUARNEL_PROBE", "x"}}, false},
        {{{"QUARNEL_NOVSYNC", "1"}}, false},
    };
    for (const Case& c : cases) {
        // Only variables are set here, with no home folder or settings file, because the answer is
        // expected from the environment alone.
        engine::env::ScopedEnv env(c.env);
        EXPECT_EQ(video::windowed_env(), c.windowed) << (c.env.empty() ? "none" : c.env[0].first);
    }
}

}  // namespace
}  // namespace video_boot_test_file
