// Video and world-detail functions: the resolution list and its selection, multisample formats,
// video caps, gamma, world detail and the restart requests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"

#include "eval_host_fixture.hpp"

namespace {

namespace cvars = quarnel_ui::script::cvars;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives every test the same starting values, so the expected changes can be written out in full.
struct VideoHost : quarnel_ui::script::testing::EvalHost {
    VideoHost() {
        // Each entry has a name, a current value and a default. The resolution, the colour bits,
        // the multisample count and farclip differ from their defaults, and these four are what
        // restoring the defaults has to report. The capital X in the resolution is there for the
        // comparison that ignores case.
        const std::vector<cvars::SeededCvar> seed = {
            {"gxResolution", "1920X1080", "1024x768", true}, {"gxColorBits", "32", "24", true},
            {"gxDepthBits", "24", "24", true},              {"gxMultisample", "4", "1", true},
            {"gamma", "1.000000", "1.000000", false},       {"frillDensity", "24", "24", false},
            {"SmallCull", "0.040000", "0.040000", false},   {"WorldDetail", "1", "1", false},
            {"farclip", "500", "350", false},
        };
        host.seed_cvars(seed);
    }
    // Seeds a single variable again with an empty default. Seeding is not reported as a change, so
    // a test can set a value this way and still compare the full list of changes afterwards.
    void set(std::string_view name, std::string_view value) {
        const std::vector<cvars::SeededCvar> seed = {{std::string(name), std::string(value), "", false}};
        host.seed_cvars(seed);
    }
};

TEST(Video, ResolutionListSortsDedupsAndPlacesTheCurrentOne) {
    VideoHost h;
    // Without a list the function returns no values at all, while the current index already
    // answers 1.
    EXPECT_EQ(h.host.arity("GetScreenResolutions()"), 0u);
    EXPECT_EQ(h.eval("return GetCurrentResolution()"), "1");
    // 1920x1080 appears twice and must be listed once. The current 1366x768 is not among the
    // modes, so it is inserted. The order goes by area: 1366x768 has 1049088 pixels and comes
    // before 1280x1024 with 1310720, although it is wider.
    const std::vector<cvars::ScreenResolution> modes = {{1920, 1080}, {800, 600}, {1920, 1080}, {1280, 1024}, {1600, 900}};
    h.host.set_screen_resolutions(modes, cvars::ScreenResolution{1366, 768});
    EXPECT_EQ(h.eval("return GetScreenResolutions()"), "800x600,1366x768,1280x1024,1600x900,1920x1080");
    EXPECT_EQ(h.eval("return GetCurrentResolution()"), "2");
    // Both modes have 1048576 pixels. The narrower 1024x1024 comes first although it was passed
    // second, so the order of equal areas does not depend on the input.
    const std::vector<cvars::ScreenResolution> square = {{2048, 512}, {1024, 1024}};
    h.host.set_screen_resolutions(square, cvars::ScreenResolution{2048, 512});
    EXPECT_EQ(h.eval("return GetScreenResolutions()"), "1024x1024,2048x512");
    EXPECT_EQ(h.eval("return GetCurrentResolution()"), "2");
    // With no current mode given the index falls back to 1.
    h.host.set_screen_resolutions(square, std::nullopt);
    EXPECT_EQ(h.eval("return GetCurrentResolution()"), "1");
}

TEST(Video, SetScreenResolutionClampsTheIndexAndAsksForARestart) {
    VideoHost h;
    const std::vector<cvars::ScreenResolution> modes = {{800, 600}, {1600, 900}, {1920, 1080}};
    h.host.set_screen_resolutions(modes, std::nullopt);
    // A missing argument, 0, a negative number and NaN all select the first entry. A fraction is
    // cut off, so 2.7 selects entry 2, and a numeric string works like a number.
    const std::pair<const char*, const char*> cases[] = {
        {"SetScreenResolution()", "800x600"},  {"SetScreenResolution(0)", "800x600"},
        {"SetScreenResolution(-3)", "800x600"}, {"SetScreenResolution(2.7)", "1600x900"},
        {"SetScreenResolution(0/0)", "800x600"}, {"SetScreenResolution('2')", "1600x900"},
    };
    for (const auto& [source, want] : cases) {
        ASSERT_TRUE(h.host.run(source)) << source;
        EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gxResolution", want}})) << source;
        // Taking the count also resets it, so every case sees just its own request.
        EXPECT_EQ(h.host.take_restart_gx_asks(), 1u) << source;
        // Several cases ask for 800x600 in a row. Without this reset the second of them would
        // match the value in force and report neither a change nor a restart. A value set by the
        // host is not reported as a change itself.
        h.host.set_cvar_host("gxResolution", "1920X1080");  // back to the value in force
    }
    // The last entry, equal to the value in force but for case: nothing at all.
    ASSERT_TRUE(h.host.run("SetScreenResolution(99)"));
    // Index 99 is clamped to the third entry, 1920x1080, which equals "1920X1080" when case is
    // ignored.
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    EXPECT_EQ(h.host.take_restart_gx_asks(), 0u);
    EXPECT_EQ(h.eval("return GetCVar('gxResolution')"), "1920X1080");
    // A missing argument is accepted, but a value that cannot be read as a number is an error.
    EXPECT_FALSE(h.host.run("SetScreenResolution({})"));
}

TEST(Video, MultisampleFormats) {
    VideoHost h;
    // A format is the colour bits, the depth bits and the sample count. The seeded values 32, 24
    // and 4 match the second one.
    const std::vector<cvars::MultisampleFormat> formats = {{32, 24, 1}, {32, 24, 4}};
    h.host.set_multisample_formats(formats);
    EXPECT_EQ(h.eval("return GetMultisampleFormats()"), "32,24,1,32,24,4");
    EXPECT_EQ(h.eval("return GetCurrentMultisampleFormat()"), "2");
    // Leading white space keeps the value from matching and the answer falls back to 1, whereas
    // the plus sign below is read as part of the number.
    h.set("gxMultisample", " 4");
    EXPECT_EQ(h.eval("return GetCurrentMultisampleFormat()"), "1");
    h.set("gxMultisample", "+4");
    EXPECT_EQ(h.eval("return GetCurrentMultisampleFormat()"), "2");
    // An index outside the list is ignored without an error, unlike SetScreenResolution, which
    // clamps it.
    ASSERT_TRUE(h.host.run("SetMultisampleFormat(0) SetMultisampleFormat(3) SetMultisampleFormat(0/0)"));
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // 1.9 is cut to 1. Variables that already hold the chosen value are not reported, and the
    // function does not ask for a restart by itself.
    ASSERT_TRUE(h.host.run("SetMultisampleFormat(1.9)"));
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gxMultisample", "1"}}));  // the colour and depth bits match
    EXPECT_EQ(h.host.take_restart_gx_asks(), 0u);
}

TEST(Video, CapsRestartsAndDefaults) {
    VideoHost h;
    // The fifth result is a number, 0 when its field is false. With default caps the first, sixth
    // and seventh come back as nil instead, which is why they go through tostring below.
    h.host.set_video_caps(cvars::VideoCaps{true, true, true, true, false, 16, true});
    EXPECT_EQ(h.eval("return GetVideoCaps()"), "1,1,1,1,0,16,1");
    h.host.set_video_caps(cvars::VideoCaps{});
    EXPECT_EQ(h.eval("local a, b, c, d, e, f, g = GetVideoCaps() return tostring(a), e, tostring(f), tostring(g)"),
              "nil,0,nil,nil");
    EXPECT_EQ(h.host.arity("GetRefreshRates(1)"), 0u);
    // Requests are counted rather than merged, so two calls give 2, and taking them brings the
    // count back to 0.
    ASSERT_TRUE(h.host.run("RestartGx() RestartGx()"));
    EXPECT_EQ(h.host.take_restart_gx_asks(), 2u);
    EXPECT_EQ(h.host.take_restart_gx_asks(), 0u);
    ASSERT_TRUE(h.host.run("RestoreVideoDefaults()"));
    // gxDepthBits already has its default and is missing from the list, so restoring writes
    // nothing that would not change.
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gxResolution", "1024x768"},
                                                 {"gxColorBits", "24"},
                                                 {"gxMultisample", "1"},
                                                 {"farclip", "350"}}));
    EXPECT_EQ(h.host.take_restart_gx_asks(), 1u);
    ASSERT_TRUE(h.host.run("RestoreVideoDefaults()"));  // nothing left to restore: still one restart
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{}));
    EXPECT_EQ(h.host.take_restart_gx_asks(), 1u);
}

TEST(Video, GammaAndWorldDetail) {
    VideoHost h;
    // The script sees one minus the stored gamma, so the stored 1.0 reads as 0.
    EXPECT_EQ(h.eval("return GetGamma()"), "0");
    h.set("gamma", "0.8");
    // The comparison is made inside Lua because 1 - 0.8 is not exactly 0.2 in binary floating
    // point.
    EXPECT_EQ(h.eval("return tostring(GetGamma() == 1 - 0.8)"), "true");
    // Text that is not a number reads like the neutral value 1.0 and gives 0 instead of an error.
    h.set("gamma", "bright");
    EXPECT_EQ(h.eval("return GetGamma()"), "0");
    // Setting turns the value round in the same way and stores six decimals: 0.25 becomes
    // 0.750000. A numeric string with blanks around it is accepted.
    ASSERT_TRUE(h.host.run("SetGamma(0.25) SetGamma(' 0 ')"));
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gamma", "0.750000"}, {"gamma", "1.000000"}}));
    EXPECT_FALSE(h.host.run("SetGamma({})"));

    // One level sets three variables, with WorldDetail written last. The argument is cut to an
    // integer, so 0.5 selects level 0 with a density of 16.
    ASSERT_TRUE(h.host.run("SetWorldDetail('2') SetWorldDetail(0.5)"));
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"frillDensity", "48"},
                                                 {"SmallCull", "0.010000"},
                                                 {"WorldDetail", "2"},
                                                 {"frillDensity", "16"},
                                                 {"SmallCull", "0.070000"},
                                                 {"WorldDetail", "0"}}));
    // A number outside 0 to 2 gets the range message, and so does NaN, since it is still a number.
    // A table or a missing argument gets the usage text.
    const std::pair<const char*, const char*> errors[] = {
        {"SetWorldDetail(3)", "value must be in the range 0, 2"},
        {"SetWorldDetail(-1)", "value must be in the range 0, 2"},
        {"SetWorldDetail(0/0)", "value must be in the range 0, 2"},
        {"SetWorldDetail({})", "Usage: SetWorldDetail(value)"},
        {"SetWorldDetail()", "Usage: SetWorldDetail(value)"},
    };
    for (const auto& [source, want] : errors) {
        auto ran = h.host.run(source);
        ASSERT_FALSE(ran) << source;
        // The expected text is searched for inside the message, so whatever the host puts around
        // it does not matter.
        EXPECT_NE(ran.error().message.find(want), std::string::npos) << ran.error().message;
    }
    // The refused calls must not have written any of the three variables.
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // Reading rounds and clamps instead of cutting: 1.5 reads as 2 and 0.4 as 0, 7 is held at 2
    // and -3 at 0, and text that is not a number reads as 0.
    const std::pair<const char*, const char*> details[] = {{"1.5", "2"}, {"7", "2"}, {"-3", "0"}, {"abc", "0"}, {"0.4", "0"}};
    for (const auto& [value, want] : details) {
        h.set("WorldDetail", value);
        EXPECT_EQ(h.eval("return GetWorldDetail()"), want) << value;
    }
}

}  // namespace
