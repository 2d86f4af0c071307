// From the setting to the lanes: the "gamma" text read as a clamped display gamma (NaN and other
// unreadable text count as 0, out-of-range numbers as infinite or zero), the observer that matches the name in any ASCII case and marks a
// change even for the same number, and the stamp that follows only changes.
#include "quarnel_app/render2d/ui_gamma/gamma.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"

namespace render2d_ui_gamma_gamma_test_file {

namespace {

using quarnel_app::cvars::CvarChanged;
namespace ug = quarnel_app::ui_gamma;

TEST(UiGammaSetting, TextBecomesAClampedGamma) {
    struct Case {
        const char* text;
        float want;
    };
    const Case cases[] = {
        {"1.000000", 1.0f}, {" 2.2 ", 2.2f},    {"\t0.5\n", 0.5f}, {"+2", 2.0f},   {"4", 4.0f},
        {"10", 4.0f},       {"0.1", 0.25f},     {"0", 0.25f},      {"-3", 0.25f},  {"", 0.25f},
        {"bright", 0.25f},  {"2.2x", 0.25f},    {"2 2", 0.25f},    {"nan", 0.25f}, {"-NaN", 0.25f},
        {"inf", 4.0f},      {"-infinity", 0.25f}, {"1e0", 1.0f},   {".5", 0.5f},   {"+-1", 0.25f},
        // Too large for a float reads as infinite, too small as zero: both are numbers, then clamped.
        {"1e39", 4.0f},     {"-1e39", 0.25f},   {"1e-50", 0.25f},  {"0.00001e50", 4.0f},
        {" 2 ", 2.0f},      {"x", 0.25f},
        // White space is Unicode's: a no-break space before, an ideographic space after.
        {"\xc2\xa0" "2" "\xe3\x80\x80", 2.0f}, {"\xe2\x80\x83" "0.5", 0.5f},
    };
    for (const auto& c : cases) EXPECT_EQ(ug::parse_gamma(c.text), c.want) << '"' << c.text << '"';
}

class UiGammaApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugin(ug::UiGammaPlugin{});
        lane = app.world().spawn(ug::UiGammaLane{1.0f});
        app.update();
    }
    void change(const char* name, const char* value) {
        app.world().trigger(CvarChanged{name, "", value});
        app.update();
    }
    float display() { return app.world().res<ug::DisplayGamma>()->value; }
    float lane_gamma(engine::Entity e) { return app.world().get<ug::UiGammaLane>(e)->gamma; }

    engine::App app;
    engine::Entity lane;
};

TEST_F(UiGammaApp, NameMatchesInAnyCaseAndOtherVariablesLeaveTheGammaAlone) {
    EXPECT_EQ(display(), 1.0f);
    change("GAMMA", "2");
    EXPECT_EQ(display(), 2.0f);
    EXPECT_EQ(lane_gamma(lane), 2.0f);
    change("Gamma", "0.5");
    EXPECT_EQ(lane_gamma(lane), 0.5f);
    change("gammas", "3");
    change("farclip", "3");
    EXPECT_EQ(display(), 0.5f);
    EXPECT_EQ(lane_gamma(lane), 0.5f);
    change("gamma", "nan");
    EXPECT_EQ(lane_gamma(lane), 0.25f);
}

TEST_F(UiGammaApp, TheSameValueStampsTheLanesAgainAndLateLanesWaitForTheNextChange) {
    change("gamma", "2");
    // A lane written behind the pass's back, and one spawned after the change.
    app.world().get_mut<ug::UiGammaLane>(lane)->gamma = 3.0f;
    const engine::Entity late = app.world().spawn(ug::UiGammaLane{1.5f});
    app.update();
    EXPECT_EQ(lane_gamma(lane), 3.0f) << "no change, no stamp";
    EXPECT_EQ(lane_gamma(late), 1.5f);
    change("gamma", "2");
    EXPECT_EQ(lane_gamma(lane), 2.0f);
    EXPECT_EQ(lane_gamma(late), 2.0f);
}

}  // namespace
}  // namespace render2d_ui_gamma_gamma_test_file
